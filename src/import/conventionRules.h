// The downloaded book's own conventions translated into quirn's: its
// footnotes moved to their references as quirn notes, and every bracket,
// underscore and backslash that is text escaped, so that no format reads it
// as a note, italics or mathematics.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/importRules.h"

namespace quirn {
namespace importRules {

// The line, first in the body, that lets the text escape "[", "]", "_" and
// "\" with a backslash.
extern const std::string escapeDeclaration;

// A reference or a note that found no partner, for the report.
struct unpairedMark {
    std::size_t raw = 0;  // the raw line it stands on
    std::string text;     // the mark, or the note's start
};

struct conventionFindings {
    std::size_t notesMoved = 0;
    std::vector<unpairedMark> referencesWithoutNote;
    std::vector<unpairedMark> notesWithoutReference;
    std::size_t illustrations = 0;
};

// "line N: TEXT", N counted from 1.
std::string describedMark(const unpairedMark& mark);

// TEXT with every "[", "]", "_" and "\" escaped.
std::string escapedText(const std::string& text);
// For each byte of TEXT, one paragraph: whether it is an underscore that
// opens or closes italics closed within the paragraph. An underscore inside
// a word ("air_1"), before a brace (a subscript "_{x}") or between blanks
// marks nothing; one that nothing closes is text.
std::vector<bool> italicMarks(const std::string& text);
// TEXT, one paragraph, escaped but for the underscores of its italics.
std::string laidOutText(const std::string& text);
// Each line escaped.
std::vector<std::string> escapedLines(std::vector<std::string> lines);

// Moves every footnote the book marks to its reference ("[1]", "[A]", "[*]"
// and a bare "*" or "+" after a word; "[Footnote 1: ...]" blocks over one or
// more paragraphs, "[1] text" and "*text" paragraphs, anywhere after it) as
// one quirn note, and escapes the text of every unit. Illustrations and
// music become centred captions of their own on a text of WIDTH columns.
void translateConventions(std::vector<unit>& units, std::size_t width, conventionFindings& findings);

}  // namespace importRules
}  // namespace quirn
