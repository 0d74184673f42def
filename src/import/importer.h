// Import: lays out a downloaded etext (licence header and footer, "Title:"
// and "Author:" lines, the book's own heading forms, prose wrapped at about
// seventy columns) in quirn's input layout, so that it can be typeset.
//
// The importer works on the whole book in memory: its rules look ahead and
// back over blocks of lines (a heading's name on the next lines, a table of
// contents as a run of headings, the width a book is wrapped at), and books
// are a few megabytes at most.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quirn {

struct importOptions {
    // Empty: the built-in heading forms. Otherwise an ECMAScript regular
    // expression that a whole heading line (without its indentation) must
    // match; with two or more groups, group 1 is the number and group 2,
    // when it matched, the name. An invalid expression throws
    // std::regex_error from importEtext.
    std::string headingPattern;
};

// How many lines one rule changed.
struct importRuleCount {
    std::string rule;
    std::size_t lines = 0;
};

struct importReport {
    std::string title;
    std::string author;
    // Every heading; among them the parts (books, parts, volumes, acts) and
    // the front matter (unnumbered, before the first numbered heading).
    std::size_t chapters = 0;
    std::size_t parts = 0;
    std::size_t frontMatter = 0;
    // Lines of tables of contents, and ragged passages (stanzas, letters,
    // lists) kept line for line.
    std::size_t contentsLines = 0;
    std::size_t stanzas = 0;
    // Number and name of the first and last chapter, as "NUMBER: NAME",
    // or just one of them.
    std::string firstHeading;
    std::string lastHeading;
    std::size_t prologueLines = 0;
    std::size_t epilogueLines = 0;
    // Every rule in the order it runs, including those that changed nothing.
    std::vector<importRuleCount> rules;
    // Indices (0-based, into the raw lines) of body lines left out because
    // they repeat the title or author, or were taken as the title or author.
    std::vector<std::size_t> droppedLines;
    // Footnotes moved to their references, and the references and notes
    // that paired with nothing (left as text), as "line N: TEXT".
    std::size_t notesMoved = 0;
    std::vector<std::string> referencesWithoutNote;
    std::vector<std::string> notesWithoutReference;

    std::size_t changedBy(const std::string& rule) const;
    // The report for --verbose, one message per line.
    std::vector<std::string> describe() const;
};

struct importResult {
    // The book in quirn's input layout: ISO 8859-1 lines without line ends.
    std::vector<std::string> lines;
    importReport report;
};

// Empty when PATTERN may serve as importOptions::headingPattern; otherwise
// what is wrong with it, in words that do not depend on the C++ library.
std::string headingPatternProblem(const std::string& pattern);

// RAW: the downloaded text as ISO 8859-1 lines without their line ends (a
// carriage return left at a line end is removed here).
importResult importEtext(const std::vector<std::string>& raw, const importOptions& options = {});

}  // namespace quirn
