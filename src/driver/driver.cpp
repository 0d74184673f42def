#include "driver/driver.h"

#include <dirent.h>
#include <getopt.h>
#include <sched.h>
#include <sys/stat.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "audit/auditFilter.h"
#include "audit/checkReport.h"
#include "conditioning/characterSets.h"
#include "conditioning/lineCleaning.h"
#include "conditioning/sectionSeparator.h"
#include "driver/texts.h"
#include "epub/epubGenerator.h"
#include "html/htmlGenerator.h"
#include "import/importFilter.h"
#include "latex/latexGenerator.h"
#include "palm/palmGenerator.h"
#include "parser/bodyParser.h"
#include "parser/parserLog.h"
#include "pdf/pdfTypesetter.h"
#include "pipeline/outputFile.h"
#include "pipeline/streamEndpoints.h"
#include "pipeline/threadBoundary.h"
#include "text/bytes.h"
#include "text/cleanLine.h"
#include "text/printable.h"

namespace quirn {

namespace {

const option long_options[] = {{"ascii-only", no_argument, nullptr, 210},
                               {"babel", required_argument, nullptr, 202},
                               {"check", no_argument, nullptr, 209},
                               {"clean", no_argument, nullptr, 208},
                               {"copyright", no_argument, nullptr, 200},
                               {"debug-parser", required_argument, nullptr, 205},
                               {"dos-characters", no_argument, nullptr, 213},
                               {"epub", no_argument, nullptr, 101},
                               {"flatten-iso", no_argument, nullptr, 212},
                               {"french-punctuation", no_argument, nullptr, 203},
                               {"heading", required_argument, nullptr, 215},
                               {"help", no_argument, nullptr, 117},
                               {"html", no_argument, nullptr, 104},
                               {"import", no_argument, nullptr, 216},
                               {"latex", no_argument, nullptr, 108},
                               {"palm", no_argument, nullptr, 112},
                               {"pdf", no_argument, nullptr, 116},
                               {"save-layout", required_argument, nullptr, 217},
                               {"save-epilogue", required_argument, nullptr, 206},
                               {"save-prologue", required_argument, nullptr, 207},
                               {"single-file", no_argument, nullptr, 204},
                               {"special-strip", no_argument, nullptr, 211},
                               {"utf8", no_argument, nullptr, 214},
                               {"verbose", no_argument, nullptr, 118},
                               {"version", no_argument, nullptr, 201},
                               {nullptr, 0, nullptr, 0}};

const char* const sameFileMessage = "Input and output may not be the same file.";

// The mode --import cannot go with: the import cleans the text itself.
bool conflictsWithImport(int code)
{
    return code == 208;
}

// The options that choose what the laid-out text is converted to.
bool choosesFormat(int code)
{
    switch (code) {
    case 101:
    case 104:
    case 108:
    case 112:
    case 116:
    case 209: return true;
    default: return false;
    }
}

// Options that shape a conversion: with --import they need a format to
// shape, since the import alone writes the laid-out text.
bool shapesConversion(int code)
{
    switch (code) {
    case 202:
    case 203:
    case 204:
    case 205:
    case 206:
    case 207:
    case 210:
    case 217: return true;
    default: return false;
    }
}

// The full long name of the option with CODE, however it was written
// (shortened, or as its short form).
std::string optionName(int code)
{
    for (const option* o = long_options; o->name != nullptr; o++)
        if (o->val == code) return std::string("--") + o->name;
    return std::string();
}

bool statFile(const std::string& name, struct stat& info)
{
    return ::stat(name.c_str(), &info) == 0;
}

// Equal names, or two names that reach the same file.
bool sameFile(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    struct stat infoA, infoB;
    return statFile(a, infoA) && statFile(b, infoB) && infoA.st_dev == infoB.st_dev && infoA.st_ino == infoB.st_ino;
}

// Whether NAME is, or reaches, a chapter file of the HTML set BASE: BASE
// "_chap" N ".html" for any N.
bool isChapterFile(const std::string& base, const std::string& name)
{
    const std::string prefix = base + "_chap";
    const std::string suffix = ".html";
    auto matches = [&](const std::string& path) {
        return path.size() > prefix.size() + suffix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
               path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0 &&
               allDigits(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()));
    };
    if (matches(name)) return true;
    struct stat target;
    if (!statFile(name, target)) return false;
    std::size_t slash = base.rfind('/');
    std::string directory = slash == std::string::npos ? "." : base.substr(0, slash + 1);
    if (directory.empty()) directory = "/";
    DIR* folder = ::opendir(directory.c_str());
    if (folder == nullptr) return false;
    bool found = false;
    while (dirent* entry = ::readdir(folder)) {
        std::string path =
            slash == std::string::npos ? std::string(entry->d_name) : base.substr(0, slash + 1) + entry->d_name;
        struct stat info;
        if (matches(path) && statFile(path, info) && info.st_dev == target.st_dev && info.st_ino == target.st_ino) {
            found = true;
            break;
        }
    }
    ::closedir(folder);
    return found;
}

// A file the run will write, and for an HTML set the files named after it.
struct plannedOutput {
    std::string name;
    bool htmlSet;
};

bool outputsMeet(const plannedOutput& output, const std::string& other)
{
    if (!output.htmlSet) return sameFile(output.name, other);
    const std::string& base = output.name;
    for (const char* fixed : {".html", "_foot.html"})
        if (sameFile(base + fixed, other)) return true;
    // The button images lie beside the base file.
    const std::string folder = base.substr(0, base.rfind('/') + 1);
    for (const char* image : {"next.gif", "next_gr.gif", "prev.gif", "prev_gr.gif", "up.gif"})
        if (sameFile(folder + image, other)) return true;
    return isChapterFile(base, other);
}

// Every file this run will write must differ from the input and from each
// other, so that no run destroys its own input or output. The prologue and
// epilogue may be one file when named alike: they then share one sink.
bool outputsCollide(const options& opts, int fileCount, bool importOnly)
{
    std::vector<plannedOutput> outputs;
    auto plan = [&](const std::string& name, bool htmlSet) {
        if (!name.empty() && name != "-") outputs.push_back({name, htmlSet});
    };
    plan(opts.saveLayoutFile, false);
    if (opts.check) {
        // A check run writes nothing but the laid-out text it may keep.
    } else if (opts.clean || importOnly) {
        if (fileCount == 2) plan(opts.output, false);
    } else {
        if (fileCount == 2) plan(opts.output, opts.format == outputFormat::HTML);
        plan(opts.savePrologueFile, false);
        if (opts.saveEpilogueFile != opts.savePrologueFile) plan(opts.saveEpilogueFile, false);
        if (opts.debugParser) plan(opts.debugParserFile, false);
    }
    // Standard input redirected from a file is protected like a named input.
    std::string input = opts.input;
    if (input == "-") {
        struct stat info;
        input = ::fstat(0, &info) == 0 && S_ISREG(info.st_mode) ? "/dev/stdin" : "";
    }
    for (std::size_t i = 0; i < outputs.size(); i++) {
        if (!input.empty() && outputsMeet(outputs[i], input)) return true;
        for (std::size_t j = 0; j < outputs.size(); j++) {
            if (i == j) continue;
            if (outputs[j].htmlSet) continue;  // each pair is tested from its plain side
            if (outputsMeet(outputs[i], outputs[j].name)) return true;
        }
    }
    return false;
}

// What the command line asks for: a run, or a text to print and a status.
struct commandLine {
    options opts;
    int fileCount = 0;
    bool formatGiven = false;  // a format option, or --check: with --import, the laid-out text is converted
    bool done = false;         // nothing to run: print TEXT (if any) and end with STATUS
    int status = 0;
    std::string text;
};

// Options given that only some runs may have: the first of each kind, by
// its full name, for the message that refuses it.
struct givenOptions {
    std::string importConflict;  // the first option given that --import excludes
    std::string shaping;         // the first option given that shapes a conversion
    bool heading = false;
};

// Reads the options of ARGV into RESULT; false where one of them ends the
// run at once (RESULT is then done).
bool readOptions(int argc, char** argv, commandLine& result, givenOptions& given)
{
    options& opts = result.opts;
    auto finish = [&result](int status, std::string text) {
        result.done = true;
        result.status = status;
        result.text = std::move(text);
        return false;
    };
    optind = 0;  // a full reinitialisation of getopt for every run
    for (;;) {
        int code = getopt_long(argc, argv, "ehlptuv", long_options, nullptr);
        if (code == -1) break;
        if (given.importConflict.empty() && conflictsWithImport(code)) given.importConflict = optionName(code);
        if (given.shaping.empty() && shapesConversion(code)) given.shaping = optionName(code);
        if (choosesFormat(code)) result.formatGiven = true;
        switch (code) {
        case 210: opts.asciiOnly = true; break;
        case 202:
            opts.babel = true;
            opts.babelLanguage = optarg;
            break;
        case 209: opts.check = true; break;
        case 208: opts.clean = true; break;
        case 200: return finish(0, copyrightText());
        case 205:
            opts.debugParser = true;
            opts.debugParserFile = optarg;
            break;
        case 213: opts.dosCharacters = true; break;
        case 101: opts.format = outputFormat::EPUB; break;
        case 212: opts.flattenISO = true; break;
        case 203: opts.frenchPunctuation = true; break;
        case 215:
            given.heading = true;
            opts.headingPattern = optarg;
            break;
        case 117: return finish(0, usageText());  // also -u
        case 104: opts.format = outputFormat::HTML; break;
        case 216: opts.import = true; break;
        case 108: opts.format = outputFormat::LaTeX; break;
        case 112: opts.format = outputFormat::Palm; break;
        case 116: opts.format = outputFormat::PDF; break;
        case 217: opts.saveLayoutFile = optarg; break;
        case 206: opts.saveEpilogueFile = optarg; break;
        case 207: opts.savePrologueFile = optarg; break;
        case 204: opts.singleFile = true; break;
        case 211: opts.specialStrip = true; break;
        case 214: opts.utf8 = true; break;
        case 118: opts.verbose = true; break;
        case 201: return finish(0, versionText());
        case '?': return finish(0, usageText());
        default:
            throw runFailure(1, "***Internal error: unhandled case " + std::to_string(code) + " in option processing.");
        }
    }
    return true;
}

// Options that cannot go together, or that need another.
void checkOptions(const commandLine& command, const givenOptions& given)
{
    const options& opts = command.opts;
    // Two character sets for one text: no reading of it could be right.
    if (opts.dosCharacters && opts.utf8)
        throw runFailure(2, "Options --dos-characters and --utf8 may not be used together.");
    if (opts.import && !given.importConflict.empty())
        throw runFailure(2, "Options --import and " + given.importConflict + " may not be used together.");
    if (given.heading && !opts.import) throw runFailure(2, "Option --heading needs --import.");
    if (!opts.saveLayoutFile.empty() && !opts.import) throw runFailure(2, "Option --save-layout needs --import.");
    // The import alone writes the laid-out text; what would shape its
    // conversion needs a conversion.
    if (opts.import && !command.formatGiven && !given.shaping.empty())
        throw runFailure(2, "Option " + given.shaping +
                                " with --import needs one of --latex, --pdf, --html, --palm, --epub or --check.");
    if (given.heading) {
        const std::string problem = headingPatternProblem(opts.headingPattern);
        if (!problem.empty()) throw runFailure(2, "Invalid --heading expression: " + problem + ".");
    }
}

// The input and output names after the options, and the files they reach.
void readFileNames(int argc, char** argv, commandLine& command)
{
    options& opts = command.opts;
    for (int i = optind; i < argc; i++) {
        if (command.fileCount == 2) throw runFailure(2, "Too many file names arguments specified.");
        (command.fileCount == 0 ? opts.input : opts.output) = argv[i];
        command.fileCount++;
    }

    if (opts.format == outputFormat::HTML && (command.fileCount < 2 || opts.output == "-"))
        throw runFailure(2, "Must specify output file name for HTML.");
    if (opts.format == outputFormat::EPUB && (command.fileCount < 2 || opts.output == "-"))
        throw runFailure(2, "Must specify output file name for EPUB.");
    if (opts.format == outputFormat::PDF && (command.fileCount < 2 || opts.output == "-"))
        throw runFailure(2, "Must specify output file name for PDF.");
    if (opts.format != outputFormat::HTML && command.fileCount == 2 && opts.input != "-" && opts.output != "-" &&
        sameFile(opts.input, opts.output))
        throw runFailure(2, sameFileMessage);
    if (outputsCollide(opts, command.fileCount, opts.import && !command.formatGiven))
        throw runFailure(2, sameFileMessage);
}

commandLine parseCommandLine(int argc, char** argv)
{
    commandLine result;
    givenOptions given;
    if (!readOptions(argc, argv, result, given)) return result;
    checkOptions(result, given);
    readFileNames(argc, argv, result);
    return result;
}

// How many processors this process may run on.
int usableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return CPU_COUNT(&set);
}

// Messages written in UTF-8: the import's report, which quotes a text
// read as UTF-8 from its lines in ISO 8859-1, on its way to TARGET.
class utf8Log final : public diagnostics {
public:
    explicit utf8Log(diagnostics& target) : inner(&target) {}
    void lineMessage(long long line, const std::string& text) override
    {
        inner->lineMessage(line, printable::asUTF8(text));
    }
    void lineShown(long long line, const std::string& text) override
    {
        inner->lineShown(line, printable::asUTF8(text));
    }
    void write(const std::string& text) override { inner->write(printable::asUTF8(text)); }

private:
    diagnostics* inner;
};

// Counts the messages about lines that pass through it on their way to
// TARGET, so that the run can say whose lines they number.
class lineCountingLog final : public diagnostics {
public:
    explicit lineCountingLog(diagnostics& target) : inner(&target) {}
    void lineMessage(long long line, const std::string& text) override
    {
        lines++;
        inner->lineMessage(line, text);
    }
    void lineShown(long long line, const std::string& text) override { inner->lineShown(line, text); }
    void write(const std::string& text) override { inner->write(text); }
    long long count() const { return lines; }

private:
    diagnostics* inner;
    long long lines = 0;
};

// Hands the laid-out text on as a text of its own: the stages after it
// number their lines from its first, as a run on the laid-out file would,
// so that one run and two give the same messages about the same lines.
class layoutRelay final : public textFilter {
public:
    std::string componentName() const override { return "layoutRelay"; }
    void setOutput(textComponent& destination) override
    {
        source = this;
        textFilter::setOutput(destination);
    }
    void put(std::string line) override { emit(std::move(line)); }
};

// An optional T, made from ARGS where WANTED: in place, for the stages and
// logs that can be neither copied nor moved.
template <class T, class... Args>
std::optional<T> madeIf(bool wanted, Args&&... args)
{
    if (wanted) return std::optional<T>(std::in_place, std::forward<Args>(args)...);
    return std::nullopt;
}

// The chain one run joins, from the input to the last file written, and
// the logs its stages write to. Stages made while joining live until the
// run is over. Where importOnly, the import writes the laid-out text and
// nothing is converted.
class runChain {
public:
    runChain(const options& settings, bool laidOutOnly, std::istream& in, std::ostream& err, diagnostics& runLog,
             outputFiles& written);
    runChain(const runChain&) = delete;
    runChain& operator=(const runChain&) = delete;

    // The input the options name; a file that cannot be read stops the run.
    void openInput() { source.openFile(opts.input); }
    // What every run does to the lines as read: their character set, their
    // cleaning, and the check's watch over them.
    void attachReading();
    // The import, and for a conversion after it the stages of a run on the
    // laid-out text.
    void attachImport();
    // Where the lines go after reading: the laid-out text as it is, a
    // conversion, or the audit of a cleaning or a check.
    void attachEnd(const typesetFolder* typeset);
    // Sends the input through the chain and says what the run leaves to say.
    void run();

private:
    bool converting() const { return !opts.clean && !opts.check && !importOnly; }
    bool importThenConvert() const { return opts.import && !importOnly; }
    void attachSeparator();
    void attachParser();
    void attachGenerator(const typesetFolder* typeset);
    void attachAudit();
    textComponent& make(textComponent* stage)
    {
        made.emplace_back(stage);
        return *stage;
    }
    void attach(textComponent& stage) { end = &(*end | stage); }
    textComponent& outputSink(const std::string& name) { return make(new streamSink(name, files)); }

    const options& opts;
    const bool importOnly;
    diagnostics& log;
    outputFiles& files;

    // A check run's findings go through its report, which holds them until
    // it knows what to say first and counts them; the advice to read the
    // text as UTF-8 is pointless when the run was told its character set.
    std::optional<checkReport> report;
    diagnostics& findings;

    // Declared before the boundary: its thread stops before they go.
    std::vector<std::unique_ptr<textComponent>> made;
    // Room for lines, reused on each side of the boundary: the source is
    // given the one before it, the boundary the one behind it, and the
    // chain hands them on to the stages of each side as it is joined.
    linePool room, behindRoom;

    // A conversion runs its generator on a second thread, which sees the
    // lines and writes the messages in the order of a run on one: where the
    // run may use two processors (taskset(1) keeps it to one), and nothing
    // before the generator writes a file of its own, so that a failure
    // leaves every file as a run on one thread would.
    std::optional<threadBoundary> boundary;
    diagnostics& upstream;
    // The import's report quotes the text: in the character set it came in.
    std::optional<utf8Log> quoting;

    // After an import, the messages about lines number the laid-out text:
    // they are counted, so that the run can say so.
    std::optional<lineCountingLog> laidOutStages, laidOutGenerator;
    diagnostics& stageLog;
    diagnostics& generatorLog;

    streamSource source;
    trimFilter trim;
    tabExpanderFilter tabs;
    auditFilter audit;
    sectionSeparatorSquid separator;
    etextBodyParserFilter parser;
    textComponent* end = &source;
};

runChain::runChain(const options& settings, bool laidOutOnly, std::istream& in, std::ostream& err, diagnostics& runLog,
                   outputFiles& written)
    : opts(settings), importOnly(laidOutOnly), log(runLog), files(written),
      report(madeIf<checkReport>(opts.check, err, !opts.utf8 && !opts.dosCharacters)),
      findings(report ? static_cast<diagnostics&>(*report) : log),
      boundary(madeIf<threadBoundary>(converting() && opts.savePrologueFile.empty() && opts.saveEpilogueFile.empty() &&
                                          !opts.debugParser && opts.saveLayoutFile.empty() && opts.processors > 1,
                                      log, &behindRoom)),
      upstream(boundary ? boundary->upstreamLog() : findings),
      quoting(madeIf<utf8Log>(opts.import && opts.utf8, upstream)),
      laidOutStages(madeIf<lineCountingLog>(importThenConvert(), upstream)),
      laidOutGenerator(madeIf<lineCountingLog>(importThenConvert(), log)),
      stageLog(laidOutStages ? static_cast<diagnostics&>(*laidOutStages) : upstream),
      generatorLog(laidOutGenerator ? static_cast<diagnostics&>(*laidOutGenerator) : log),
      source(in, boundary ? &room : nullptr), tabs(cleanLine::tabInterval),
      audit(70, stageLog, auditFilter::allCriteria), separator(nullptr, nullptr)
{
    audit.setShowUTF8(opts.utf8);
}

void runChain::attachReading()
{
    if (opts.dosCharacters) {
        source.setStripEOL(true);
        attach(make(new convertForeignCharacterSetToISOFilter(cp850_to_ISO)));
    }
    // Only when asked for: Latin-1 input meets no extra stage.
    if (opts.utf8) attach(make(new utf8DecodingFilter(upstream)));
    // The check's report watches the lines in the character set they are
    // read in, before stripping or flattening changes them.
    if (report && !opts.import) attach(make(new checkWatchFilter(*report)));
    // The import cleans the lines itself, and counts what it cleaned.
    if (!opts.check && !opts.import) {
        attach(trim);
        attach(tabs);
    }
    if (opts.specialStrip) attach(make(new stripSpecialCommandsFilter(opts.flattenISO)));
    if (opts.flattenISO) attach(make(new flattenISOCharactersFilter));
}

void runChain::attachImport()
{
    importOptions settings;
    settings.headingPattern = opts.headingPattern;
    attach(make(new etextImportFilter(settings, opts.verbose, quoting ? *quoting : upstream)));
    if (importOnly) {
        attach(make(new streamSink(opts.output, files)));
        return;
    }
    // From here on the chain is that of a run on the laid-out text, which
    // may be kept for a later run.
    attach(make(new layoutRelay));
    if (!opts.saveLayoutFile.empty()) attach(make(new teeSquid(&make(new streamSink(opts.saveLayoutFile, files)))));
    if (report) attach(make(new checkWatchFilter(*report)));
    if (!opts.check) {
        attach(trim);
        attach(tabs);
    }
}

void runChain::attachEnd(const typesetFolder* typeset)
{
    if (importOnly) return;  // the laid-out text is the output
    if (!converting()) {
        attachAudit();
        return;
    }
    attachSeparator();
    attachParser();
    if (boundary) attach(*boundary);
    attachGenerator(typeset);
}

// The prologue and epilogue go where the options keep them; one file when
// named alike.
void runChain::attachSeparator()
{
    attach(separator);
    separator.reportMissingSeparator(stageLog);
    textComponent* prologueSink = nullptr;
    if (!opts.savePrologueFile.empty()) {
        prologueSink = &make(new streamSink(opts.savePrologueFile, files));
        separator.setPrologueProcessor(prologueSink);
    }
    if (!opts.saveEpilogueFile.empty()) {
        if (opts.saveEpilogueFile == opts.savePrologueFile)
            separator.setEpilogueProcessor(prologueSink);
        else
            separator.setEpilogueProcessor(&make(new streamSink(opts.saveEpilogueFile, files)));
    }
}

void runChain::attachParser()
{
    if (opts.asciiOnly) audit.disableAuditCriteria(auditFilter::ISOCharacters);
    attach(audit);
    audit.disableAuditCriteria(auditFilter::SpecialCommands);
    attach(parser);
    if (opts.debugParser) {
        textComponent& parserLog = make(new parserDiagnosticFilter);
        parserLog | make(new streamSink(opts.debugParserFile, files));
        attach(make(new teeSquid(&parserLog)));
    }
}

// TYPESET: for a PDF, the folder the LaTeX book is written to.
void runChain::attachGenerator(const typesetFolder* typeset)
{
    switch (opts.format) {
    case outputFormat::LaTeX:
    case outputFormat::PDF:
        parser.setSpecialFilter("LaTeX");
        attach(make(new LaTeXGenerationFilter(opts, generatorLog)));
        if (typeset != nullptr) {
            attach(make(new latexLineRecorder(typeset->lineMapFile())));
            attach(outputSink(typeset->texFile()));
        } else {
            attach(outputSink(opts.output));
        }
        break;
    case outputFormat::HTML:
        parser.setSpecialFilter("HTML");
        attach(make(new HTMLGenerationSink(opts, generatorLog, files)));
        break;
    case outputFormat::Palm:
        parser.setSpecialFilter("Palm");
        attach(make(new PalmGenerationFilter(opts, generatorLog)));
        attach(outputSink(opts.output));
        break;
    case outputFormat::EPUB:
        parser.setSpecialFilter("EPUB");
        attach(make(new EPUBGenerationSink(opts, generatorLog)));
        break;
    }
}

// A cleaning writes the audited text; a check only its findings.
void runChain::attachAudit()
{
    auditCriteria criteria = opts.check ? auditFilter::checkCriteria : auditFilter::publicationCriteria;
    if (opts.asciiOnly) criteria = criteria & ~auditFilter::ISOCharacters;
    audit.setAuditCriteria(criteria);
    attach(audit);
    if (opts.check)
        attach(make(new heatSink));
    else
        attach(make(new streamSink(opts.output, files)));
}

void runChain::run()
{
    source.send();
    // The laid-out text the messages number is not at hand: say how to
    // keep it.
    if (importThenConvert() && opts.saveLayoutFile.empty() && laidOutStages->count() + laidOutGenerator->count() > 0)
        log.message("The line numbers after the import are those of the laid-out text: --save-layout FILE keeps "
                    "it.");
    if (opts.verbose) log.message(std::to_string(source.getSourceLineNumber()) + " input lines processed.");
}

// Joins the chain the options ask for and sends the input through it.
// TYPESET: for a PDF, the folder the LaTeX book is written to.
void convert(const options& opts, bool importOnly, const typesetFolder* typeset, std::istream& in, std::ostream& err,
             diagnostics& log, outputFiles& files)
{
    runChain chain(opts, importOnly, in, err, log, files);
    chain.openInput();
    chain.attachReading();
    if (opts.import) chain.attachImport();
    chain.attachEnd(typeset);
    chain.run();
}

// How the LaTeX book of a PDF run is typeset: by the pdflatex on the
// path, within the time the environment allows.
typesetSettings typesettingFor(const options& opts)
{
    typesetSettings typeset;
    if (const char* limit = std::getenv("QUIRN_PDF_TIME_LIMIT")) {
        const std::string seconds = limit;
        if (!allDigits(seconds) || seconds.size() > 6 || std::stoi(seconds) == 0)
            throw runFailure(2, "QUIRN_PDF_TIME_LIMIT is not a number of seconds: \"" + seconds + "\".");
        typeset.timeLimit = std::stoi(seconds);
    }
    const char* path = std::getenv("PATH");
    typeset.pdflatex = findOnPath("pdflatex", path != nullptr ? path : "/usr/bin:/bin");
    if (typeset.pdflatex.empty()) throw runFailure(2, pdflatexMissingMessage);
    typeset.babel = opts.babel;
    typeset.verbose = opts.verbose;
    return typeset;
}

}  // namespace

int runQuirn(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err)
{
    diagnostics log(err);
    // Standard output goes first, so that a message follows what was written.
    auto fail = [&](const runFailure& failure) {
        out.flush();
        if (failure.what()[0] != '\0') log.message(failure.what());
        log.flush();
        return failure.status();
    };
    commandLine command;
    try {
        command = parseCommandLine(argc, argv);
    } catch (const runFailure& failure) {
        return fail(failure);
    }
    if (command.done) {
        out << command.text;
        out.flush();
        if (out) return command.status;
        log.message("Cannot write to standard output.");
        return 2;
    }
    command.opts.runDate = runDate();
    command.opts.processors = usableProcessors();
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) command.opts.sourceDateEpoch = epoch;

    // A PDF needs pdflatex: without it, nothing is worth doing.
    const bool importOnly = command.opts.import && !command.formatGiven;
    const bool typesetting = command.opts.format == outputFormat::PDF && !command.opts.check && !importOnly;
    typesetSettings typeset;
    try {
        if (typesetting) typeset = typesettingFor(command.opts);
    } catch (const runFailure& failure) {
        return fail(failure);
    }

    // Removed, with all in it, however the run ends, after the files
    // written into it are closed.
    std::optional<typesetFolder> folder;
    outputFiles files(out);
    try {
        if (typesetting) folder.emplace();
        convert(command.opts, importOnly, folder ? &*folder : nullptr, in, err, log, files);
    } catch (const runFailure& failure) {
        return fail(failure);
    }
    if (!files.closeAll(log)) return 2;
    if (folder) {
        try {
            typesetBook(*folder, command.opts.output, typeset, log);
        } catch (const runFailure& failure) {
            return fail(failure);
        }
    }
    out.flush();
    if (!out) {
        log.message("Cannot write to standard output.");
        return 2;
    }
    return 0;
}

int runQuirn(int argc, char** argv)
{
    return runQuirn(argc, argv, std::cin, std::cout, std::cerr);
}

}  // namespace quirn
