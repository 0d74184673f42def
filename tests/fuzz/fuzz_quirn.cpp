// Coverage-guided fuzzing of whole runs: the first two bytes of an input
// choose the mode and the options, the rest is the text. Every run happens
// in process, in a scratch directory, with the real chains; any crash,
// sanitizer report or exit (an internal error or an unexpected output
// failure) is a finding, and so is a document that a reader would reject
// or that is far larger than its text.
//
// Each check of the documents can be switched off for a run by naming it
// in QUIRN_FUZZ_SKIP (comma-separated): latex, html, html-paragraphs (a
// block element, such as a table, that ends an open paragraph), palm,
// palm-passages (Palm codes left open at a passage end, as opposed to the
// end of the document), size. Unset, it is "html-paragraphs": the shaded
// mathematics table inside a paragraph is markup the format has always
// written, which browsers take.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "documentChecks.h"
#include "driver/driver.h"
#include "text/textSubstituter.h"

using namespace quirn;

namespace {

// Swallows the messages, so that the fuzzer spends its time converting.
class nullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

nullBuffer quiet;

bool checking(const char* name)
{
    static const std::string skip = [] {
        const char* value = std::getenv("QUIRN_FUZZ_SKIP");
        return "," + std::string(value ? value : "html-paragraphs") + ",";
    }();
    return skip.find("," + std::string(name) + ",") == std::string::npos;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

[[noreturn]] void finding(const std::string& file, const std::string& what)
{
    std::fprintf(stderr, "quirn fuzz: %s: %s\n", file.c_str(), what.c_str());
    std::abort();
}

// What the run wrote: the document files, not the text, the log or the
// saved prologue and epilogue.
std::vector<std::filesystem::path> documents()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name == "out.txt" || (name.compare(0, 4, "book") == 0 && entry.path().extension() == ".html"))
            files.push_back(entry.path());
    }
    return files;
}

// The largest document a text of SIZE bytes may give: a byte can become
// some eighty bytes of markup (a Latin-1 letter in LaTeX, a bracket inside
// a note in HTML), substitutions may make each line up to their growth
// factor longer, and every file has a frame of its own.
std::uintmax_t sizeBound(std::size_t size, bool substitutes, std::size_t files)
{
    std::uintmax_t bound = 128 * static_cast<std::uintmax_t>(size);
    if (substitutes) bound *= textSubstituter::growthFactor;
    return bound + 64 * 1024 + 8 * 1024 * static_cast<std::uintmax_t>(files);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/quirn-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) {
        std::perror("quirn fuzz: scratch directory");
        std::abort();
    }
    std::ios::sync_with_stdio(false);
    if (std::getenv("QUIRN_FUZZ_VERBOSE") == nullptr) {
        std::cerr.rdbuf(&quiet);
        std::cout.rdbuf(&quiet);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const unsigned mode = data[0] % 7;
    const unsigned flags = data[1];
    for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
    {
        std::ofstream text("in.etx", std::ios::binary | std::ios::trunc);
        text.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    }

    std::vector<std::string> args = {"quirn"};
    switch (mode) {
    case 0: args.push_back("--latex"); break;
    case 1: args.push_back("--html"); break;
    case 2:
        args.push_back("--html");
        args.push_back("--single-file");
        break;
    case 3: args.push_back("--palm"); break;
    case 4: args.push_back("--clean"); break;
    case 5: args.push_back("--check"); break;
    case 6: args.push_back("--epub"); break;
    }
    if (flags & 0x01) args.push_back("--french-punctuation");
    if (flags & 0x02) {
        args.push_back("--babel");
        args.push_back("french");
    }
    if (flags & 0x04) args.push_back("--ascii-only");
    if (flags & 0x08) args.push_back("--special-strip");
    if (flags & 0x10) args.push_back("--flatten-iso");
    // The two foreign character sets exclude each other: the high bit of the
    // mode byte chooses which one this flag means.
    if (flags & 0x20) args.push_back(data[0] & 0x80 ? "--utf8" : "--dos-characters");
    if (flags & 0x40) {
        args.push_back("--debug-parser");
        args.push_back("parser.log");
    }
    if (flags & 0x80) {
        args.push_back("--save-prologue");
        args.push_back("prologue.txt");
        args.push_back("--save-epilogue");
        args.push_back((flags & 0x01) ? "prologue.txt" : "epilogue.txt");
    }
    args.push_back("in.etx");
    args.push_back(mode == 1 || mode == 2 ? "book" : mode == 6 ? "book.epub" : "out.txt");

    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int status = runQuirn(static_cast<int>(args.size()), argv.data());
    if (status != 0) {
        std::fprintf(stderr, "quirn fuzz: run ended with status %d\n", status);
        std::abort();
    }

    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    // Special commands put the author's own markup into the document,
    // unless they are stripped.
    const bool stripped = (flags & 0x08) != 0;
    auto raw = [&](const char* format) {
        return !stripped && text.find(std::string("Special:") + format) != std::string::npos;
    };
    // A backslash before a letter is a command of the author's own, which
    // passes to LaTeX as written: the structure is then the author's.
    bool authorsLaTeX = false;
    for (std::size_t i = 0; i + 1 < text.size() && !authorsLaTeX; i++)
        authorsLaTeX = text[i] == '\\' && std::isalpha(static_cast<unsigned char>(text[i + 1])) != 0;
    const std::vector<std::filesystem::path> files = documents();
    std::uintmax_t written = 0;
    for (const auto& file : files) {
        const std::string document = readFile(file);
        written += document.size();
        const std::string name = file.filename().string();
        std::string fault;
        if (mode == 0 && checking("latex") && !raw("LaTeX") && !authorsLaTeX)
            fault = documentChecks::checkLaTeX(document);
        if ((mode == 1 || mode == 2) && checking("html") && !raw("HTML"))
            fault = documentChecks::checkHTML(document, checking("html-paragraphs"));
        if (mode == 3 && checking("palm") && !raw("Palm"))
            fault = documentChecks::checkPalm(document, checking("palm-passages"));
        if (!fault.empty()) finding(name, fault);
    }
    const bool substitutes = !stripped && text.find("Substitute") != std::string::npos;
    if (checking("size") && written > sizeBound(text.size(), substitutes, files.size()))
        finding("output", std::to_string(written) + " bytes written for a text of " + std::to_string(text.size()));
    return 0;
}
