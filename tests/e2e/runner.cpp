// Runs the built program on one end-to-end case and compares every result
// byte for byte: standard output, standard error, exit status and every file
// the run left in its working directory.
//
// A case is a directory:
//   args             the command line after the program name, one argument a line
//   in/              files copied into a fresh working directory first
//   stdin            standard input (otherwise the input is empty)
//   links            lines "NAME TARGET": symbolic links made in the working directory
//   dirs             lines NAME: empty directories made in the working directory
//   env              lines "NAME=VALUE": set for the run (SOURCE_DATE_EPOCH is
//                    otherwise unset, so that every case runs alike)
//   stdout-device    a device to give the program as its standard output
//                    instead of a file (e.g. /dev/full); stdout is then not compared
//   expected/status  the exit status
//   expected/stdout, expected/stderr   (absent means empty)
//   expected/files/  every file the run created or changed, and nothing else
//
// An EPUB book (a file named *.epub that is a ZIP archive) is compared
// unpacked: each entry as a file under expected/files/NAME.epub/, and the
// list of its entries, in order and with their compression, as
// expected/files/NAME.epub.entries.
//
// The date in the comment that heads every generated document, and the
// modification date of an EPUB book, are the fields masked. With
// QUIRN_UPDATE=1 in the environment the expected results are written from
// the actual ones instead of compared.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::vector<std::string> readLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The generated comment carries the time of the run: 24 characters after this text.
std::string maskDate(std::string text)
{
    const std::string marker = "Translated by quirn 3.0.1 (2001-09-28) on ";
    const std::string mask = "<date>";
    std::size_t p = 0;
    while ((p = text.find(marker, p)) != std::string::npos) {
        p += marker.size();
        if (text.compare(p, mask.size(), mask) == 0) continue;
        text.replace(p, std::min<std::size_t>(24, text.size() - p), mask);
    }
    const std::string modified = "<meta property=\"dcterms:modified\">";
    p = 0;
    while ((p = text.find(modified, p)) != std::string::npos) {
        p += modified.size();
        if (text.compare(p, mask.size(), mask) == 0) continue;
        const std::size_t end = text.find('<', p);
        if (end == std::string::npos) break;
        text.replace(p, end - p, mask);
    }
    return text;
}

// The entries of the archive CONTENT as files under PREFIX, and their list
// under PREFIX ".entries"; false when it is no ZIP archive.
bool unpack(const std::string& content, const std::string& prefix, std::map<std::string, std::string>& files)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(content.data(), content.size(), 0, &error);
    zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (archive == nullptr) {
        if (source != nullptr) zip_source_free(source);
        return false;
    }
    std::string list;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; i++) {
        zip_stat_t stat;
        zip_file_t* file = nullptr;
        if (zip_stat_index(archive, i, 0, &stat) != 0 || (file = zip_fopen_index(archive, i, 0)) == nullptr) {
            zip_discard(archive);
            return false;
        }
        std::string entry(stat.size, '\0');
        const zip_int64_t got = zip_fread(file, entry.data(), entry.size());
        zip_fclose(file);
        if (got != static_cast<zip_int64_t>(entry.size())) {
            zip_discard(archive);
            return false;
        }
        list += std::string(stat.name) + (stat.comp_method == ZIP_CM_STORE ? " stored\n" : " compressed\n");
        files[prefix + "/" + stat.name] = maskDate(entry);
    }
    zip_discard(archive);
    files[prefix + ".entries"] = list;
    return true;
}

bool isBook(const std::string& name)
{
    return name.size() > 5 && name.compare(name.size() - 5, 5, ".epub") == 0;
}

std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_symlink() || !entry.is_regular_file()) continue;
        files[fs::relative(entry.path(), root).string()] = readFile(entry.path());
    }
    return files;
}

// Shows where two texts first differ, a line of each.
std::string firstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream e(expected), a(actual);
    std::string el, al;
    for (int line = 1;; line++) {
        bool he = static_cast<bool>(std::getline(e, el));
        bool ha = static_cast<bool>(std::getline(a, al));
        if (!he && !ha) return "  (the texts differ only in their final line end)\n";
        if (!he || !ha || el != al) {
            std::string report = "  line " + std::to_string(line) + ":\n";
            report += "    expected: " + (he ? el : std::string("<end>")) + "\n";
            report += "    actual:   " + (ha ? al : std::string("<end>")) + "\n";
            return report;
        }
    }
}

int run(const std::string& program, const fs::path& work, const std::vector<std::string>& args,
        const fs::path& stdinPath, const fs::path& outPath, const fs::path& errPath, const std::string& outDevice,
        const std::vector<std::string>& environment)
{
    pid_t child = fork();
    if (child == 0) {
        if (chdir(work.c_str()) != 0) _exit(127);
        unsetenv("SOURCE_DATE_EPOCH");
        for (const std::string& setting : environment) {
            const std::size_t equals = setting.find('=');
            if (equals != std::string::npos)
                setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        int in = open(stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY);
        int out = outDevice.empty() ? open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                    : open(outDevice.c_str(), O_WRONLY);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        std::string name = "quirn";
        argv.push_back(name.data());
        std::vector<std::string> copies = args;
        for (auto& arg : copies) argv.push_back(arg.data());
        argv.push_back(nullptr);
        alarm(120);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: e2e_runner PROGRAM CASE-DIRECTORY\n";
        return 2;
    }
    std::string program = fs::absolute(argv[1]).string();
    fs::path caseDir = fs::absolute(argv[2]);
    bool update = std::getenv("QUIRN_UPDATE") != nullptr && std::string(std::getenv("QUIRN_UPDATE")) == "1";

    char pattern[] = "/tmp/quirn-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    fs::path scratch = pattern;
    fs::path work = scratch / "work";
    fs::create_directories(work);
    if (fs::exists(caseDir / "in")) fs::copy(caseDir / "in", work, fs::copy_options::recursive);
    for (const std::string& name : readLines(caseDir / "dirs"))
        if (!name.empty()) fs::create_directories(work / name);
    for (const std::string& line : readLines(caseDir / "links")) {
        std::istringstream words(line);
        std::string name, target;
        if (words >> name >> target) fs::create_symlink(target, work / name);
    }
    std::map<std::string, std::string> before = snapshot(work);

    std::vector<std::string> args = readLines(caseDir / "args");
    fs::path stdinPath = fs::exists(caseDir / "stdin") ? caseDir / "stdin" : fs::path();
    std::vector<std::string> device = readLines(caseDir / "stdout-device");
    int status = run(program, work, args, stdinPath, scratch / "stdout", scratch / "stderr",
                     device.empty() ? std::string() : device.front(), readLines(caseDir / "env"));

    std::map<std::string, std::string> actual;
    actual["status"] = std::to_string(status) + "\n";
    actual["stdout"] = maskDate(readFile(scratch / "stdout"));
    actual["stderr"] = readFile(scratch / "stderr");
    for (const auto& [name, content] : snapshot(work)) {
        auto old = before.find(name);
        if (old != before.end() && old->second == content) continue;
        if (!isBook(name) || !unpack(content, "files/" + name, actual)) actual["files/" + name] = maskDate(content);
    }

    fs::path expectedDir = caseDir / "expected";
    int failures = 0;
    if (update) {
        fs::remove_all(expectedDir);
        for (const auto& [name, content] : actual) {
            if ((name == "stdout" || name == "stderr") && content.empty()) continue;
            writeFile(expectedDir / name, content);
        }
        std::cout << "updated " << expectedDir << "\n";
    } else {
        std::map<std::string, std::string> expected;
        expected["stdout"] = "";
        expected["stderr"] = "";
        for (const auto& [name, content] : snapshot(expectedDir)) expected[name] = maskDate(content);
        for (const auto& [name, content] : expected) {
            auto found = actual.find(name);
            if (found == actual.end()) {
                std::cout << "MISSING " << name << ": the run did not write it\n";
                failures++;
            } else if (found->second != content) {
                std::cout << "DIFFERS " << name << "\n" << firstDifference(content, found->second);
                failures++;
            }
        }
        for (const auto& [name, content] : actual)
            if (!expected.count(name)) {
                std::cout << "UNEXPECTED " << name << ": the run wrote it\n";
                failures++;
            }
    }
    if (failures == 0)
        fs::remove_all(scratch);
    else
        std::cout << "(results kept in " << scratch << ")\n";
    return failures == 0 ? 0 : 1;
}
