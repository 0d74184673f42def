// Coverage-guided fuzzing of whole runs: the first two bytes of an input
// choose the mode and the options, the rest is the text. Every run happens
// in process, in a scratch directory, with the real chains; any crash,
// sanitizer report or exit (an internal error or an unexpected output
// failure) is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"

using namespace quirn;

namespace {

// Swallows the messages, so that the fuzzer spends its time converting.
class nullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

nullBuffer quiet;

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
    const unsigned mode = data[0] % 6;
    const unsigned flags = data[1];
    {
        std::ofstream text("in.etx", std::ios::binary | std::ios::trunc);
        text.write(reinterpret_cast<const char*>(data + 2), static_cast<std::streamsize>(size - 2));
    }

    std::vector<std::string> args = {"quirn"};
    switch (mode) {
    case 0: args.push_back("--latex"); break;
    case 1: args.push_back("--html"); break;
    case 2: args.push_back("--html"); args.push_back("--single-file"); break;
    case 3: args.push_back("--palm"); break;
    case 4: args.push_back("--clean"); break;
    case 5: args.push_back("--check"); break;
    }
    if (flags & 0x01) args.push_back("--french-punctuation");
    if (flags & 0x02) { args.push_back("--babel"); args.push_back("french"); }
    if (flags & 0x04) args.push_back("--ascii-only");
    if (flags & 0x08) args.push_back("--special-strip");
    if (flags & 0x10) args.push_back("--flatten-iso");
    // The two foreign character sets exclude each other: the high bit of the
    // mode byte chooses which one this flag means.
    if (flags & 0x20) args.push_back(data[0] & 0x80 ? "--utf8" : "--dos-characters");
    if (flags & 0x40) { args.push_back("--debug-parser"); args.push_back("parser.log"); }
    if (flags & 0x80) {
        args.push_back("--save-prologue");
        args.push_back("prologue.txt");
        args.push_back("--save-epilogue");
        args.push_back((flags & 0x01) ? "prologue.txt" : "epilogue.txt");
    }
    args.push_back("in.etx");
    args.push_back(mode == 1 || mode == 2 ? "book" : "out.txt");

    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int status = runQuirn(static_cast<int>(args.size()), argv.data());
    if (status != 0) {
        std::fprintf(stderr, "quirn fuzz: run ended with status %d\n", status);
        std::abort();
    }
    return 0;
}
