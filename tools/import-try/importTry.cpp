// Runs the import on one downloaded etext and writes the laid-out text, for
// trying the import before the command line has it: import-try RAW OUT
// [HEADING-REGEX]. Prints the import's report on the standard error stream.
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "import/importer.h"

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: import-try RAW OUT [HEADING-REGEX]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "import-try: cannot open " << argv[1] << "\n";
        return 2;
    }
    std::vector<std::string> raw;
    for (std::string line; std::getline(in, line);) raw.push_back(line);
    quirn::importOptions options;
    if (argc == 4) options.headingPattern = argv[3];
    quirn::importResult result;
    try {
        result = quirn::importEtext(raw, options);
    } catch (const std::regex_error& e) {
        std::cerr << "import-try: invalid heading pattern: " << e.what() << "\n";
        return 2;
    }
    std::ofstream out(argv[2], std::ios::binary);
    for (const auto& line : result.lines) out << line << '\n';
    if (!out) {
        std::cerr << "import-try: cannot write " << argv[2] << "\n";
        return 2;
    }
    for (const auto& line : result.report.describe()) std::cerr << line << "\n";
    return 0;
}
