#include "pdf/pdfTypesetter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

extern char** environ;

namespace quirn {

const char* const pdflatexMissingMessage =
    "pdflatex is not installed: to write PDF, install the Debian packages texlive-latex-base, "
    "texlive-latex-recommended and texlive-fonts-recommended (and texlive-lang-* for a --babel language).";

namespace {

// The signals that end a run from outside. While a folder lives they are
// caught here, so that it is removed first.
const int endingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr int endingSignalCount = sizeof endingSignals / sizeof endingSignals[0];
struct sigaction formerActions[endingSignalCount];
volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void holdSignal(int number)
{
    caughtSignal = number;
}

void catchEndingSignals()
{
    caughtSignal = 0;
    struct sigaction action {};
    action.sa_handler = holdSignal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < endingSignalCount; i++) sigaction(endingSignals[i], &action, &formerActions[i]);
}

void releaseEndingSignals()
{
    for (int i = 0; i < endingSignalCount; i++) sigaction(endingSignals[i], &formerActions[i], nullptr);
    // A signal held back now takes the effect it had before.
    if (caughtSignal != 0) std::raise(caughtSignal);
}

std::string readWhole(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) return std::string();
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// What pdflatex reads back on its next run and may change on this one: the
// contents and the auxiliary file, without the page count LaTeX notes on
// every run, which nothing in the book reads.
std::string crossReferences(const typesetFolder& folder)
{
    std::string aux = readWhole(folder.path() + "/book.aux");
    std::string kept;
    std::istringstream lines(aux);
    std::string line;
    while (std::getline(lines, line))
        if (line != "\\relax " && line != "\\relax" && line.rfind("\\gdef \\@abspage@last{", 0) != 0)
            kept += line + '\n';
    return kept + '\f' + readWhole(folder.path() + "/book.toc");
}

enum class runEnd { Finished, TimedOut, Interrupted, NotStarted };

struct runOutcome {
    runEnd end = runEnd::NotStarted;
    int status = 0;  // pdflatex's exit status when it finished; its signal as 128 + N when killed by one
    int error = 0;   // errno when it could not be started
};

// The environment for pdflatex: the run's own, with file access held to the
// folder, shell escape off, and log lines long enough that an error's line
// is not broken up.
std::vector<std::string> childEnvironment(const std::string& folder)
{
    const std::vector<std::pair<std::string, std::string>> settings = {
        {"openin_any", "p"},         {"openout_any", "p"},  {"TEXMFOUTPUT", folder},    {"shell_escape", "f"},
        {"max_print_line", "10000"}, {"error_line", "254"}, {"half_error_line", "238"},
    };
    std::vector<std::string> result;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& setting : settings)
            if (setting.first == name) replaced = true;
        if (!replaced) result.push_back(text);
    }
    for (const auto& setting : settings) result.push_back(setting.first + "=" + setting.second);
    return result;
}

// The child's side of a run: it stands in a process group of its own,
// with the standard signal actions, in FOLDER, with nothing to read or
// write, and tells the parent through REPORT why it could not start.
[[noreturn]] void startChild(const std::string& program, const std::string& folder, std::vector<char*>& argv,
                             std::vector<char*>& envp, int report)
{
    ::setpgid(0, 0);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int number : endingSignals) ::sigaction(number, &standard, nullptr);
    int failure = 0;
    const int nothing = ::open("/dev/null", O_RDWR);
    if (::chdir(folder.c_str()) != 0 || nothing < 0 || ::dup2(nothing, 0) < 0 || ::dup2(nothing, 1) < 0 ||
        ::dup2(nothing, 2) < 0) {
        failure = errno;
    } else {
        ::execve(program.c_str(), argv.data(), envp.data());
        failure = errno;
    }
    if (::write(report, &failure, sizeof failure) < 0) {
        // Nothing more can be said from here.
    }
    ::_exit(127);
}

// The ended CHILD's status, once it is reaped.
int reapChild(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    return status;
}

// Waits for the run of CHILD to end, or stops its whole process group at
// DEADLINE or when quirn is asked to stop.
runOutcome awaitChild(pid_t child, std::chrono::steady_clock::time_point deadline)
{
    runOutcome outcome;
    auto stopGroup = [&]() {
        ::kill(-child, SIGKILL);
        reapChild(child);
    };
    for (;;) {
        siginfo_t info{};
        // Seen without reaping, so that the group is still ours to kill.
        if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == child) {
            ::kill(-child, SIGKILL);  // anything pdflatex left running
            const int status = reapChild(child);
            outcome.end = runEnd::Finished;
            outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return outcome;
        }
        if (caughtSignal != 0) {
            stopGroup();
            outcome.end = runEnd::Interrupted;
            return outcome;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            stopGroup();
            outcome.end = runEnd::TimedOut;
            return outcome;
        }
        struct timespec pause {
            0, 20 * 1000 * 1000
        };
        ::nanosleep(&pause, nullptr);
    }
}

// One run of pdflatex on the book in FOLDER, ended at DEADLINE.
runOutcome runPdflatex(const std::string& program, const std::string& folder,
                       std::chrono::steady_clock::time_point deadline)
{
    runOutcome outcome;
    // Everything the child needs is made before the fork: after it, the
    // child only calls what is safe there.
    std::vector<std::string> arguments = {"pdflatex", "-no-shell-escape", "-interaction=nonstopmode", "-halt-on-error",
                                          "book.tex"};
    std::vector<std::string> environment = childEnvironment(folder);
    std::vector<char*> argv, envp;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        outcome.error = errno;
        return outcome;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        outcome.error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return outcome;
    }
    if (child == 0) startChild(program, folder, argv, envp, report[1]);
    ::setpgid(child, child);  // also here, so that the group exists before any kill
    ::close(report[1]);
    int failure = 0;
    ssize_t got;
    do got = ::read(report[0], &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    ::close(report[0]);

    if (got == static_cast<ssize_t>(sizeof failure)) {
        reapChild(child);
        outcome.error = failure;
        return outcome;
    }
    return awaitChild(child, deadline);
}

// Line NUMBER (from 1) of the file NAME, without its line end.
std::string lineOfFile(const std::string& name, long number)
{
    std::ifstream in(name, std::ios::binary);
    std::string line;
    for (long i = 0; i < number && std::getline(in, line); i++) {}
    return in ? line : std::string();
}

// The input line the LaTeX line NUMBER was written at; 0 when unknown.
long long inputLineOf(const typesetFolder& folder, long number)
{
    const int descriptor = ::open(folder.lineMapFile().c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return 0;
    std::int32_t line = 0;
    const off_t offset = static_cast<off_t>(number - 1) * static_cast<off_t>(sizeof line);
    const bool read = ::pread(descriptor, &line, sizeof line, offset) == static_cast<ssize_t>(sizeof line);
    ::close(descriptor);
    return read && line > 0 ? line : 0;
}

// Says what stopped pdflatex, by the book's LaTeX line and, where it lies in
// the book itself, the input line it came from.
void reportLatexError(const typesetFolder& folder, const typesetSettings& settings, int status, diagnostics& log)
{
    const latexError error = firstLatexError(readWhole(folder.path() + "/book.log"));
    if (error.message.empty()) {
        log.message("pdflatex stopped with status " + std::to_string(status) + " without naming an error.");
        return;
    }
    long long inputLine = 0;
    if (error.latexLine > 0) {
        // The line is the book's only when it shows what the error line shows:
        // an error inside a package names a line of the package.
        std::string shown = error.context;
        if (shown.rfind("...", 0) == 0) shown.erase(0, 3);
        const std::string latexText = lineOfFile(folder.texFile(), error.latexLine);
        if (!shown.empty() && latexText.find(shown) != std::string::npos)
            inputLine = inputLineOf(folder, error.latexLine);
    }
    if (inputLine > 0)
        log.lineMessage(inputLine, "pdflatex: " + error.message);
    else
        log.message("pdflatex: " + error.message);
    if (error.latexLine > 0) log.message("pdflatex: l." + std::to_string(error.latexLine) + " " + error.context);
    if (settings.babel && error.message.find("babel") != std::string::npos)
        log.message("Babel's languages come in the Debian packages texlive-lang-*.");
}

// Copies FROM to a new file beside TARGET and gives it TARGET's name once
// it is whole and on disk.
void placeFile(const std::string& from, const std::string& target)
{
    std::string temporary = target + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0) throw runFailure(2, "Cannot open output file \"" + target + "\".");
    bool written = true;
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) written = false;
    std::vector<char> block(1 << 16);
    while (written) {
        const ssize_t got = ::read(source, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            written = got == 0;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(descriptor, block.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                written = false;
                break;
            }
            done += put;
        }
    }
    if (source >= 0) ::close(source);
    // The mode a file made the usual way would have.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (written) written = ::fchmod(descriptor, 0666 & ~mask) == 0 && ::fsync(descriptor) == 0;
    if (::close(descriptor) != 0) written = false;
    if (written && ::rename(temporary.c_str(), target.c_str()) == 0) return;
    ::unlink(temporary.c_str());
    throw runFailure(2, "Cannot write output file \"" + target + "\".");
}

}  // namespace

typesetFolder::typesetFolder()
{
    std::string base = "/tmp";
    if (const char* temporary = std::getenv("TMPDIR"); temporary != nullptr && temporary[0] != '\0') base = temporary;
    std::string name = base + "/quirn-XXXXXX";
    if (::mkdtemp(name.data()) == nullptr)
        throw runFailure(2, "Cannot make a temporary folder for pdflatex in \"" + base + "\".");
    folder = name;
    catchEndingSignals();
}

typesetFolder::~typesetFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    releaseEndingSignals();
}

latexLineRecorder::latexLineRecorder(const std::string& mapFile)
{
    descriptor = ::open(mapFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pending.reserve(1 << 14);
}

latexLineRecorder::~latexLineRecorder()
{
    if (descriptor >= 0) ::close(descriptor);
}

void latexLineRecorder::put(std::string line)
{
    pending.push_back(static_cast<std::int32_t>(getSourceLineNumber()));
    if (pending.size() == pending.capacity()) flush();
    emit(std::move(line));
}

void latexLineRecorder::eof()
{
    flush();
    output->eof();
}

void latexLineRecorder::flush()
{
    // The map only helps to name a line; a map that cannot be written
    // leaves the lines unnamed.
    const char* bytes = reinterpret_cast<const char*>(pending.data());
    std::size_t left = pending.size() * sizeof(std::int32_t);
    while (descriptor >= 0 && left > 0) {
        const ssize_t put = ::write(descriptor, bytes, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            ::close(descriptor);
            descriptor = -1;
            break;
        }
        bytes += put;
        left -= static_cast<std::size_t>(put);
    }
    pending.clear();
}

latexError firstLatexError(const std::string& logText)
{
    latexError error;
    std::size_t start = 0;
    int linesAfter = -1;  // counted from the error line while its "l.NNN" is looked for
    int continuations = 0;
    while (start < logText.size()) {
        std::size_t end = logText.find('\n', start);
        if (end == std::string::npos) end = logText.size();
        std::string line = logText.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (linesAfter < 0) {
            if (line.rfind("! ", 0) == 0 || line == "!") {
                error.message = line;
                linesAfter = 0;
            }
            continue;
        }
        if (++linesAfter > 40) break;
        // A package's error goes on over lines headed by its name in
        // parentheses: they belong to the message.
        if (linesAfter == 1 + continuations && line.size() > 1 && line[0] == '(' &&
            line.find(')') != std::string::npos) {
            std::size_t text = line.find(')') + 1;
            while (text < line.size() && line[text] == ' ') text++;
            error.message += ' ' + line.substr(text);
            continuations++;
            continue;
        }
        if (line.rfind("l.", 0) == 0 && line.size() > 2 && line[2] >= '0' && line[2] <= '9') {
            std::size_t digits = 2;
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') digits++;
            error.latexLine = std::strtol(line.substr(2, digits - 2).c_str(), nullptr, 10);
            error.context = digits < line.size() ? line.substr(digits + 1) : std::string();
            break;
        }
    }
    return error;
}

std::string findOnPath(const std::string& program, const std::string& path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string folder = path.substr(start, end - start);
        if (folder.empty()) folder = ".";
        const std::string candidate = folder + "/" + program;
        struct stat info;
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::string();
}

void typesetBook(const typesetFolder& folder, const std::string& target, const typesetSettings& settings,
                 diagnostics& log)
{
    // The book's contents need a second run, and a contents that moves
    // pages on may need a third; more means it never settles.
    constexpr int mostRuns = 5;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(settings.timeLimit);
    if (caughtSignal != 0) throw runFailure(2, "");
    int run = 1;
    for (;; run++) {
        const std::string before = crossReferences(folder);
        const runOutcome outcome = runPdflatex(settings.pdflatex, folder.path(), deadline);
        switch (outcome.end) {
        case runEnd::NotStarted:
            if (outcome.error == ENOENT) throw runFailure(2, pdflatexMissingMessage);
            throw runFailure(2, "Cannot run pdflatex: " + std::string(std::strerror(outcome.error)) + ".");
        case runEnd::Interrupted: throw runFailure(2, "");
        case runEnd::TimedOut:
            throw runFailure(2, "pdflatex did not finish within " + std::to_string(settings.timeLimit) +
                                    " seconds and was stopped; no PDF written.");
        case runEnd::Finished: break;
        }
        if (outcome.status != 0) {
            reportLatexError(folder, settings, outcome.status, log);
            throw runFailure(2, "pdflatex could not typeset the book; no PDF written.");
        }
        if (run == mostRuns || crossReferences(folder) == before) break;
    }
    const std::string pdf = folder.path() + "/book.pdf";
    struct stat info;
    if (::stat(pdf.c_str(), &info) != 0)
        throw runFailure(2, "pdflatex wrote no pages: the book has no text to typeset; no PDF written.");
    placeFile(pdf, target);
    if (settings.verbose) {
        // pdflatex's own count: "Output written on book.pdf (N pages, M bytes)."
        const std::string logText = readWhole(folder.path() + "/book.log");
        const std::size_t open = logText.find("Output written on book.pdf (");
        const std::size_t pages = open == std::string::npos ? open : open + 28;
        const std::size_t comma = pages == std::string::npos ? pages : logText.find(',', pages);
        std::string count = comma == std::string::npos ? std::string() : logText.substr(pages, comma - pages) + ", ";
        log.message(target + ": " + count + "typeset in " + std::to_string(run) + (run == 1 ? " run" : " runs") +
                    " of pdflatex.");
    }
}

}  // namespace quirn
