#include "driver/driver.h"

#include <dirent.h>
#include <getopt.h>
#include <sys/stat.h>

#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "audit/auditFilter.h"
#include "conditioning/characterSets.h"
#include "conditioning/lineCleaning.h"
#include "conditioning/sectionSeparator.h"
#include "driver/settings.h"
#include "driver/texts.h"
#include "html/htmlGenerator.h"
#include "latex/latexGenerator.h"
#include "palm/palmGenerator.h"
#include "parser/bodyParser.h"
#include "parser/parserLog.h"
#include "pipeline/outputFile.h"
#include "pipeline/streamEndpoints.h"

namespace {

const option long_options[] = {
    {"ascii-only", no_argument, nullptr, 210},
    {"babel", required_argument, nullptr, 202},
    {"check", no_argument, nullptr, 209},
    {"clean", no_argument, nullptr, 208},
    {"copyright", no_argument, nullptr, 200},
    {"debug-parser", required_argument, nullptr, 205},
    {"dos-characters", no_argument, nullptr, 213},
    {"flatten-iso", no_argument, nullptr, 212},
    {"french-punctuation", no_argument, nullptr, 203},
    {"help", no_argument, nullptr, 117},
    {"html", no_argument, nullptr, 104},
    {"latex", no_argument, nullptr, 108},
    {"palm", no_argument, nullptr, 112},
    {"save-epilogue", required_argument, nullptr, 206},
    {"save-prologue", required_argument, nullptr, 207},
    {"single-file", no_argument, nullptr, 204},
    {"special-strip", no_argument, nullptr, 211},
    {"verbose", no_argument, nullptr, 118},
    {"version", no_argument, nullptr, 201},
    {nullptr, 0, nullptr, 0}};

const char* const sameFileMessage = "Input and output may not be the same file.";

// Prints one of the program's own texts; the status says whether it arrived.
int print(const std::string& text)
{
    std::cout << text;
    std::cout.flush();
    if (std::cout) return 0;
    std::cerr << "Cannot write to standard output.\n";
    return 2;
}

// Status 2 with MESSAGE on the standard error stream.
int refuse(const char* message)
{
    std::cerr << message << '\n';
    return 2;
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
    return statFile(a, infoA) && statFile(b, infoB) && infoA.st_dev == infoB.st_dev &&
           infoA.st_ino == infoB.st_ino;
}

bool isDecimal(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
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
               isDecimal(path.substr(prefix.size(), path.size() - prefix.size() - suffix.size()));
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
        std::string path = slash == std::string::npos ? std::string(entry->d_name)
                                                      : base.substr(0, slash + 1) + entry->d_name;
        struct stat info;
        if (matches(path) && statFile(path, info) && info.st_dev == target.st_dev &&
            info.st_ino == target.st_ino) {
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
    for (const char* image : {"next.gif", "next_gr.gif", "prev.gif", "prev_gr.gif", "up.gif"})
        if (sameFile(image, other)) return true;
    return isChapterFile(base, other);
}

// Every file this run will write must differ from the input and from each
// other, so that no run destroys its own input or output. The prologue and
// epilogue may be one file when named alike: they then share one sink.
bool outputsCollide(int fileCount)
{
    std::vector<plannedOutput> outputs;
    auto plan = [&](const std::string& name, bool htmlSet) {
        if (!name.empty() && name != "-") outputs.push_back({name, htmlSet});
    };
    if (checkText) {
        // A check run writes nothing.
    } else if (cleanText) {
        if (fileCount == 2) plan(outfile, false);
    } else {
        if (fileCount == 2) plan(outfile, ofmt == HTML);
        plan(savePrologueFile, false);
        if (saveEpilogueFile != savePrologueFile) plan(saveEpilogueFile, false);
        if (debugParser) plan(debugParserFile, false);
    }
    // Standard input redirected from a file is protected like a named input.
    std::string input = infile;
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

}  // namespace

int runQuirn(int argc, char** argv)
{
    resetSettings();
    outputFile::reset();
    optind = 0;  // a full reinitialisation of getopt for every run

    for (;;) {
        int code = getopt_long(argc, argv, "hlpuv", long_options, nullptr);
        if (code == -1) break;
        switch (code) {
        case 210: asciiOnly = true; break;
        case 202: babelon = true; babelang = optarg; break;
        case 209: checkText = true; break;
        case 208: cleanText = true; break;
        case 200: return print(copyrightText());
        case 205: debugParser = true; debugParserFile = optarg; break;
        case 213: dosCharacters = true; break;
        case 212: flattenISOchars = true; break;
        case 203: frenchPunct = true; break;
        case 117: return print(usageText());  // also -u
        case 104: ofmt = HTML; break;
        case 108: ofmt = LaTeX; break;
        case 112: ofmt = Palm; break;
        case 206: saveEpilogueFile = optarg; break;
        case 207: savePrologueFile = optarg; break;
        case 204: singleFileHTML = true; break;
        case 211: specialStrip = true; break;
        case 118: verbose = true; break;
        case 201: return print(versionText());
        case '?': return print(usageText());
        default:
            std::cerr << "***Internal error: unhandled case " << code << " in option processing.\n";
            return 1;
        }
    }

    int fileCount = 0;
    for (int i = optind; i < argc; i++) {
        if (fileCount == 2) return refuse("Too many file names arguments specified.");
        (fileCount == 0 ? infile : outfile) = argv[i];
        fileCount++;
    }

    if (ofmt == HTML && (fileCount < 2 || outfile == "-")) return refuse("Must specify output file name for HTML.");
    if (ofmt != HTML && fileCount == 2 && infile != "-" && outfile != "-" && sameFile(infile, outfile))
        return refuse(sameFileMessage);
    if (outputsCollide(fileCount)) return refuse(sameFileMessage);

    streamSource source(std::cin);
    trimFilter trim;
    tabExpanderFilter tabs(8);
    auditFilter audit(70, std::cerr, -1);
    sectionSeparatorSquid separator(nullptr, nullptr);
    etextBodyParserFilter parser;

    try {
        source.openFile(infile);
    } catch (const std::invalid_argument& failure) {
        std::cerr << failure.what() << '\n';
        return 2;
    }

    // Stages made while joining live until the run is over.
    std::vector<std::unique_ptr<textComponent>> made;
    auto make = [&made](textComponent* stage) -> textComponent& {
        made.emplace_back(stage);
        return *stage;
    };

    textComponent* end = &source;
    auto attach = [&end](textComponent& stage) { end = &(*end | stage); };

    if (dosCharacters) {
        source.setStripEOL(true);
        attach(make(new convertForeignCharacterSetToISOFilter(cp850_to_ISO)));
    }
    if (!checkText) {
        attach(trim);
        attach(tabs);
    }
    if (specialStrip) attach(make(new stripSpecialCommandsFilter));
    if (flattenISOchars) attach(make(new flattenISOCharactersFilter));

    if (!cleanText && !checkText) {
        attach(separator);
        textComponent* prologueSink = nullptr;
        if (!savePrologueFile.empty()) {
            prologueSink = &make(new streamSink(savePrologueFile));
            separator.setPrologueProcessor(prologueSink);
        }
        if (!saveEpilogueFile.empty()) {
            if (saveEpilogueFile == savePrologueFile)
                separator.setEpilogueProcessor(prologueSink);
            else
                separator.setEpilogueProcessor(&make(new streamSink(saveEpilogueFile)));
        }
        if (asciiOnly) audit.disableAuditCriteria(auditFilter::ISOCharacters);
        attach(audit);
        audit.disableAuditCriteria(auditFilter::SpecialCommands);
        attach(parser);
        if (debugParser) {
            textComponent& log = make(new parserDiagnosticFilter);
            log | make(new streamSink(debugParserFile));
            attach(make(new teeSquid(&log)));
        }
        switch (ofmt) {
        case LaTeX:
            parser.setSpecialFilter("LaTeX");
            attach(make(new LaTeXGenerationFilter));
            attach(make(new streamSink(outfile)));
            break;
        case HTML:
            parser.setSpecialFilter("HTML");
            attach(make(new HTMLGenerationSink(outfile, singleFileHTML)));
            break;
        case Palm:
            parser.setSpecialFilter("Palm");
            attach(make(new PalmGenerationFilter));
            attach(make(new streamSink(outfile)));
            break;
        }
    } else {
        audit.setAuditCriteria(asciiOnly ? 0x08F : 0x18F);
        attach(audit);
        if (checkText)
            attach(make(new heatSink));
        else
            attach(make(new streamSink(outfile)));
    }

    source.send();

    if (verbose) std::cerr << source.getSourceLineNumber() << " input lines processed.\n";
    outputFile::closeAll();
    std::cout.flush();
    if (!std::cout) fatalRunError("Cannot write to standard output.");
    return 0;
}
