// What a run was asked to do: made once by the driver from the command line
// and handed to each stage that depends on it, so that two runs with
// different options can exist side by side.
#pragma once

#include <string>

namespace quirn {

// PDF: the LaTeX book, typeset by pdflatex once the run has written it.
enum class outputFormat { LaTeX, HTML, Palm, EPUB, PDF };

struct options {
    outputFormat format = outputFormat::LaTeX;
    bool clean = false;          // write the conditioned text back
    bool check = false;          // audit only
    bool import = false;         // lay out a downloaded etext in the input layout
    std::string headingPattern;  // import: the book's own heading form (empty: the usual ones)
    std::string saveLayoutFile;  // import and convert: the laid-out text is written here as well
    bool asciiOnly = false;      // every byte above 0x7E is a finding
    bool babel = false;          // LaTeX: the babel package and Latin-1 input
    std::string babelLanguage;   // its language, as given
    bool frenchPunctuation = false;
    bool singleFile = false;     // HTML: one file instead of a document set
    bool dosCharacters = false;  // the input is in code page 850
    bool utf8 = false;           // the input is UTF-8, read as ISO 8859-1
    bool flattenISO = false;     // Latin-1 letters reduced to ASCII
    bool specialStrip = false;   // special command lines removed
    bool verbose = false;
    bool debugParser = false;  // a parser log is written
    std::string debugParserFile;
    std::string savePrologueFile;
    std::string saveEpilogueFile;
    std::string input = "-";
    std::string output = "-";
    // The date in the comment that heads every generated document.
    std::string runDate;
    // SOURCE_DATE_EPOCH as the environment gave it, empty when unset: an
    // EPUB book is dated by it instead of the clock, so that the same text
    // makes the same file.
    std::string sourceDateEpoch;
    // How many processors the run may use: threads of its own beyond the
    // first only where there are more.
    int processors = 1;
};

}  // namespace quirn
