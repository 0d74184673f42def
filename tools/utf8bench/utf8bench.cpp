// Speed of the UTF-8 decoder, in MB of UTF-8 input per second of processor
// time, on books of the corpus in several forms; "copy" is what copying the
// lines alone costs, for comparison. Usage: utf8bench [corpus folder]
#include <time.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "text/utf8Decoder.h"

namespace {

std::string readFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Latin-1 to UTF-8, with a byte-order mark and CRLF line ends: a book as it
// is downloaded today.
std::string asDownloaded(const std::string& latin1)
{
    std::string out = "\xEF\xBB\xBF";
    for (unsigned char c : latin1) {
        if (c == '\n') {
            out += "\r\n";
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The same book set in typographic characters: curly double and single
// quotes, em dashes and ellipses in place of the etext conventions.
std::string typeset(const std::string& utf8)
{
    std::string out;
    bool open = true;
    for (std::size_t i = 0; i < utf8.size(); i++) {
        if (utf8.compare(i, 2, "--") == 0) {
            out += "\xE2\x80\x94";
            i++;
        } else if (utf8.compare(i, 3, "...") == 0) {
            out += "\xE2\x80\xA6";
            i += 2;
        } else if (utf8[i] == '"') {
            out += open ? "\xE2\x80\x9C" : "\xE2\x80\x9D";
            open = !open;
        } else if (utf8[i] == '\'') {
            out += "\xE2\x80\x99";
        } else {
            out += utf8[i];
        }
    }
    return out;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Processor time of this thread, so that other work on the machine does not
// count.
double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs `pass` over the text until half a second has gone by; MB/s of input.
template <typename Pass>
double rate(std::size_t bytes, Pass pass)
{
    std::size_t rounds = 0;
    const double start = processorSeconds();
    double seconds = 0;
    do {
        pass();
        rounds++;
        seconds = processorSeconds() - start;
    } while (seconds < 0.5);
    return static_cast<double>(bytes) * static_cast<double>(rounds) / seconds / 1e6;
}

void measure(const char* name, const std::string& text)
{
    const std::vector<std::string> lines = splitLines(text);
    quirn::utf8Decoder decoder;
    std::vector<quirn::decodeFinding> findings;
    std::string out;
    std::size_t sink = 0;
    const double buffered = rate(text.size(), [&] {
        for (std::size_t i = 0; i < lines.size(); i++) {
            findings.clear();
            decoder.decode(lines[i], i == 0, out, findings);
            sink += out.size();
        }
    });
    // What a stage does with the line it owns; the copy stands for the line
    // a source makes anyway.
    const double inPlace = rate(text.size(), [&] {
        for (std::size_t i = 0; i < lines.size(); i++) {
            findings.clear();
            std::string line = lines[i];
            decoder.decodeInPlace(line, i == 0, findings);
            sink += line.size();
        }
    });
    const double copyOnly = rate(text.size(), [&] {
        for (const std::string& l : lines) {
            std::string line = l;
            sink += line.size();
        }
    });
    const double detect = rate(text.size(), [&] {
        quirn::utf8Detector detector;
        for (const std::string& line : lines) detector.feed(line);
        sink += detector.looksLikeUTF8();
    });
    findings.clear();
    for (std::size_t i = 0; i < lines.size(); i++) decoder.decode(lines[i], i == 0, out, findings);
    std::printf("%-34s %7.1f MB %8.0f %8.0f %8.0f %8.0f %8zu\n", name, static_cast<double>(text.size()) / 1e6, buffered,
                inPlace, copyOnly, detect, findings.size());
    if (sink == 0) std::printf("(nothing decoded)\n");
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string corpus = argc > 1 ? argv[1] : std::string(QUIRN_SOURCE_DIR) + "/../shared/corpus";
    const std::string war = readFile(corpus + "/war-and-peace.etx");
    if (war.empty()) {
        std::printf("utf8bench: skipped, the corpus folder %s is absent\n", corpus.c_str());
        return 0;
    }
    std::printf("%-34s %10s %8s %8s %8s %8s %8s\n", "text", "size", "buffer", "inplace", "copy", "detect", "findings");
    std::printf("%-34s %10s %8s %8s %8s %8s\n", "", "", "MB/s", "MB/s", "MB/s", "MB/s");
    measure("war-and-peace, UTF-8 BOM CRLF", asDownloaded(war));
    measure("war-and-peace, typographic", typeset(asDownloaded(war)));
    measure("entre-nous (French), UTF-8", asDownloaded(readFile(corpus + "/entre-nous.etx")));
    const std::string pride = readFile(corpus + "/raw/pride-and-prejudice.utf8.txt");
    if (!pride.empty()) measure("pride-and-prejudice, as downloaded", pride);
    measure("war-and-peace, Latin-1 (not UTF-8)", war);
    return 0;
}
