// Finds the marks of a text that do not pair within their passage: a "["
// whose note is still open where its passage ends, a "]" that closes no
// note, and italics still open where their passage ends. A converter
// contains such marks at the passage end; an editor wants to know of them,
// by the line where the mark stands.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "parser/taggedLine.h"
#include "text/inlineScanner.h"

namespace quirn {

class markBalance {
public:
    // REPORT receives each finding: the line number of the mark, the message,
    // and the line as it reads (for the closing display line).
    using reporter = std::function<void(long long line, const std::string& message, const std::string& text)>;

    explicit markBalance(reporter report);

    // The next line of the text, number NUMBER. Passages end at blank lines
    // and where the layout of the lines changes; special command lines are
    // no text.
    void line(const std::string& text, long long number, bool special);
    // The same for a line read as TEXT that stands in the text as WRITTEN
    // (TEXT is WRITTEN cleaned, see cleanLine): the findings name columns
    // of WRITTEN and show it.
    void line(const std::string& text, const std::string& written, long long number, bool special);
    // The end of the text ends the last passage.
    void finish();

    // The line of the note or of the italics still open, or -1 when none
    // is: the lines a finding at the end of the passage will name.
    long long openNoteLine() const { return scanner.noteDepth() > 0 ? noteOpened.line : -1; }
    long long openItalicLine() const { return scanner.italic() ? italicOpened.line : -1; }

private:
    struct place {
        long long line = 0;
        std::size_t column = 0;
        std::string text;
    };

    void endPassage();

    reporter report;
    inlineScanner scanner;
    tokenParts parts;
    bool inPassage = false;
    bodyState passageLayout = bodyState::ParBreak;
    place noteOpened;
    place italicOpened;
};

}  // namespace quirn
