// The rules of the import, one small step each, in the order they run. The
// importer (importer.cpp) strings them together; they are declared here so
// that each can be tested on its own.
#pragma once

#include <cstddef>
#include <regex>
#include <string>
#include <vector>

#include "text/bytes.h"

namespace quirn {
namespace importRules {

// Names of the rules in the report, in the order they run.
extern const char* const ruleCarriageReturns;
extern const char* const ruleNoBreakSpaces;
extern const char* const ruleTabs;
extern const char* const ruleTrailingBlanks;
extern const char* const ruleLicenceHeader;
extern const char* const ruleLicenceFooter;
extern const char* const ruleTitleAuthor;
extern const char* const ruleRepeatedTitle;
extern const char* const ruleHeadings;
extern const char* const ruleContents;
extern const char* const ruleParagraphs;
extern const char* const ruleStrayBlanks;
extern const char* const ruleRagged;
extern const char* const ruleQuotations;
extern const char* const ruleCentred;
extern const char* const ruleTables;

// The width of the laid-out text, and of a quotation's text after its indent.
constexpr std::size_t textWidth = 70;
constexpr std::size_t quotationWidth = 66;
// Centred lines longer than this are wrapped, so that they stay centred.
constexpr std::size_t centredWrapWidth = 60;

// ---- Bytes of ISO 8859-1 text (no locale) ----

bool isLetter(unsigned char c);
bool isUpperLetter(unsigned char c);
bool isAlphanumeric(unsigned char c);
unsigned char lowerLetter(unsigned char c);
unsigned char upperLetter(unsigned char c);
std::size_t indentOf(const std::string& line);
// The line without its leading and trailing blanks.
std::string contentOf(const std::string& line);
// Lower-case letters and digits only, "&" read as "and": two spellings of a
// title compare equal whatever their case, punctuation and spacing.
std::string normalized(const std::string& text);
// A run of three or more blanks between two other characters.
bool hasInnerGap(const std::string& line);
// Words separated by blanks.
std::vector<std::string> wordsOf(const std::string& text);
// The words of CONTENT with one blank between them.
std::string singleSpaced(const std::string& content);
std::string joinedWords(const std::vector<std::string>& lines);

// ---- Cleaning: carriage returns, no-break spaces, tabs, trailing blanks ----

struct cleanedLine {
    std::string text;
    bool carriageReturn = false;
    bool noBreakSpace = false;
    bool tab = false;
    bool trailingBlank = false;
};
cleanedLine cleanLine(std::string raw);

// ---- Licence header and footer ----

// A line that opens the marker of the book's start ("*** START OF ...").
bool isStartMarker(const std::string& line);
// A line that opens the marker of the book's end ("*** END OF ...").
bool isEndMarker(const std::string& line);

struct bookSections {
    // Lines [0, bodyBegin) are the prologue, [bodyEnd, size) the epilogue.
    std::size_t bodyBegin = 0;
    std::size_t bodyEnd = 0;
    bool startMarker = false;
    bool endMarker = false;
};
bookSections findSections(const std::vector<std::string>& lines);

// ---- Title and author ----

struct headerFields {
    std::vector<std::string> title;  // the "Title:" line's text and its continuation lines
    std::vector<std::string> author;
};
headerFields readHeaderFields(const std::vector<std::string>& lines, std::size_t end);

// A body line with the index of the raw line it came from.
struct bodyLine {
    std::string text;
    std::size_t raw = 0;
};
// Lines between blank lines.
using block = std::vector<bodyLine>;
std::vector<block> splitBlocks(const std::vector<std::string>& lines, std::size_t begin, std::size_t end);

// The width the book's prose is wrapped at: the median of the longest line
// of its unindented paragraphs.
std::size_t bookWidth(const std::vector<block>& blocks);
// Centred on a text of WIDTH columns, within a few columns.
bool isCentredLine(const std::string& line, std::size_t width);
bool isCentredRun(const block& run, std::size_t width);

// The normalized forms that a line or a run of lines must equal to repeat
// the title or the author ("by" and the author's name counts as one).
std::vector<std::string> repeatKeys(const std::vector<std::string>& title, const std::vector<std::string>& author);
// The keys among them that spell out the author alone.
std::vector<std::string> authorKeys(const std::vector<std::string>& author);
// Drops, from the blocks before LIMIT, every run of short lines that spells
// out one of KEYS and opens or closes its block; appends the raw indices of
// the dropped lines to DROPPED. A run that spells one of AUTHORONLY is
// dropped only within a few lines of a dropped title.
void dropRepeats(std::vector<block>& blocks, std::size_t limit, const std::vector<std::string>& keys,
                 std::vector<std::size_t>& dropped, const std::vector<std::string>& authorOnly = {});
// Without a header: the first centred block before LIMIT is the title, and
// a centred "by ..." block after it the author; failing that, a first block
// of short lines followed by a "by ..." line. The blocks taken are removed.
void takeTitleFromBody(std::vector<block>& blocks, std::size_t limit, std::size_t width,
                       std::vector<std::string>& title, std::vector<std::string>& author,
                       std::vector<std::size_t>& dropped);

// ---- Chapter headings ----

struct headingLine {
    bool matched = false;
    bool numbered = true;     // false for PREFACE, CONTENTS and the like
    bool numberOnly = false;  // a number or letter with no keyword before it
    bool letter = false;      // a letter that is no roman number: a letter's section of a dictionary
    bool withName = false;    // a number without keyword and a name: a heading only on a line of its own
    std::string number;       // as written, without a trailing period
    std::string name;         // the name after the number on the same line
};
// CONTENT: a line without its indentation. With PATTERN, only lines that it
// matches are headings.
headingLine matchHeading(const std::string& content, const std::regex* pattern = nullptr);
// A number line of a division above chapters: "BOOK ONE", "Part II",
// "FIRST ACT", "Book the Third".
bool isPartNumber(const std::string& number);
// A short line that reads like a chapter name.
bool isNameLine(const std::string& content);

// What a unit of the text is: running text, a heading, or an entry of a
// contents list.
enum class unitKind { Paragraph, Heading, Contents };
struct unit {
    unitKind kind = unitKind::Paragraph;
    block lines;  // the raw lines it was made from
    std::string number;
    std::vector<std::string> name;
    bool numberOnly = false;
    // An illustration's caption, centred already: set as it stands.
    bool caption = false;
};
std::vector<unit> findHeadings(const std::vector<block>& blocks, const std::regex* pattern);
// Arabic numbers alone, two or more each over one short block, number
// stanzas or items rather than chapters.
void markStanzas(std::vector<unit>& units);
// Lines set off as a heading without any word or number ("Kaa's Hunting",
// "THE SNAKE DANCE."), where the book heads several sections that way:
// the same style, after as many blank lines, followed by its text.
void markLayoutHeadings(std::vector<unit>& units);
// The letters that head an index's sections are no chapters.
void markIndexLetters(std::vector<unit>& units);
// A run of three or more headings with nothing between them is a table of
// contents; its own heading (CONTENTS) before it stays a heading.
void markContents(std::vector<unit>& units);

// ---- Paragraphs ----

enum class runLayout { Text, Quotation, Ragged, Centred, Table };

// Half or more of the lines with inner gaps, or a first line with a gap
// and the others indented further.
bool isTableBlock(const block& lines);
// Short lines whose indentation changes from line to line (alternating or
// nested): a stanza, kept whole as one ragged run.
bool isVerseBlock(const block& lines);
// A block cut where its indentation changes; one indented line before
// unindented ones opens a paragraph rather than a run of its own.
std::vector<block> splitRuns(const block& lines);
runLayout classifyRun(const block& run, std::size_t width);

// ---- Writing ----

// Three or more of '-' or of '=' and nothing else: indented, a rule.
bool isRuleLike(const std::string& content);

// Content centred on the text width, indented three blanks at least and
// never four, and never exactly as long as the text width.
std::string centred(const std::string& content);
std::vector<std::string> wrappedCentred(const std::string& text);
std::string ruleOf(char c, std::size_t length);
// Words of CONTENTS filled into lines of at most WIDTH after INDENT; a line
// ending in a hyphen is joined to the next without a blank.
std::vector<std::string> wrapped(const std::vector<std::string>& contents, std::size_t width,
                                 const std::string& indent);
// The table at an indent of two: its first line there, the others in
// their places relative to the leftmost line.
std::vector<std::string> tableLines(const block& lines);

}  // namespace importRules
}  // namespace quirn
