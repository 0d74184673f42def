// The downloaded book's conventions in the import: each footnote form moved
// to its reference as one note, each kind of bracket kept as text, and the
// escapes of brackets, underscores and backslashes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/conventionRules.h"
#include "import/importRules.h"
#include "import/importer.h"
#include "text/separatorLine.h"

namespace {

using namespace quirn;
using namespace quirn::importRules;

using lines = std::vector<std::string>;

// The laid-out body of a book of these lines, one line per line, without
// the separator and the declaration before it.
std::string bodyOf(const importResult& result)
{
    // Indices 0 and 1 are taken to be the separator line and the escape declaration, which holds
    // for these inputs: none has a licence marker, so the import's output opens with the
    // separator. Every body line gets a trailing newline, so each expected body below ends in
    // "\n", and blank lines between paragraphs show as "\n\n".
    std::string body;
    for (std::size_t i = 2; i < result.lines.size(); ++i) body += result.lines[i] + "\n";
    return body;
}

// One raw book with its expected laid-out body and expected report counts. footnoteForms checks
// all five values, but bracketsThatAreText reads only name, raw and body, so the three counts are
// zero there and go unchecked.
struct bookCase {
    // Streamed after each failed expectation, so a failure names its case.
    const char* name;
    lines raw;
    // Compared with bodyOf of the import's result, so it holds the whole body with one "\n" after
    // each line.
    const char* body;
    // Compared with report.notesMoved, the count of notes carried to their references.
    std::size_t moved;
    // Compared with the size of report.referencesWithoutNote. In the "[3]" case this is 1, and
    // that reference is written as the escaped text "\[3\]".
    std::size_t unpairedReferences;
    // Compared with the size of report.notesWithoutReference. In the same case "[Footnote 9:
    // Lost.]" has no "[9]" to go to, so it stays a paragraph of escaped text and counts 1.
    std::size_t unpairedNotes;
};

// Each expected body shows the note's text put inside the brackets in place of its mark, with
// paragraphs joined by a blank. In the CHAPTER II case a "[1]" in the second chapter takes
// "Three." and not "One.", so moved is 3. The last case moves nothing: "* * *" is an ornament,
// centred, and an unclosed "[Footnote" is escaped as text.
const bookCase bookCases[] = {
    {"numbered reference with a [Footnote] block below the paragraph",
     {"The sea rose over the rocks[1] at dawn.", "", "[Footnote 1: The rocks of the north", "coast.]", "",
      "Then it fell."},
     "The sea rose over the rocks[The rocks of the north coast.] at dawn.\n\nThen it fell.\n",
     1,
     0,
     0},
    {"lettered reference with its block at the chapter's end, after other paragraphs",
     {"It was the fort[A] of the company.", "", "More of the story.", "", "FOOTNOTES:", "",
      "[Footnote A: See Historical Notes.]"},
     "It was the fort[See Historical Notes.] of the company.\n\nMore of the story.\n\nFOOTNOTES:\n",
     1,
     0,
     0},
    {"a [Footnote] block over two paragraphs",
     {"A word[2] here.", "", "[Footnote 2: The first part.", "", "The second part.]", "", "After."},
     "A word[The first part. The second part.] here.\n\nAfter.\n",
     1,
     0,
     0},
    {"[1] text paragraphs, numbered again in each chapter, and gathered at the book's end",
     {"First[1] and second[2].", "", "CHAPTER II", "", "Again[1].", "", "NOTES", "", "  [1] One.", "  [2] Two.", "",
      "  [1] Three."},
     "First[One.] and second[Two.].\n\n                              CHAPTER II\n                              "
     "----------\n\n"
     "Again[Three.].\n\nNOTES\n",
     3,
     0,
     0},
    {"two-digit marks and an asterisk in brackets",
     {"Music[01] and words[*].", "", "[01] Of the time.", "", "[*] Of the place."},
     "Music[Of the time.] and words[Of the place.].\n",
     2,
     0,
     0},
    {"a bare asterisk after a word and after a blank, with *text notes below",
     {"The whale is a royal fish.\" *", "", "*See later chapters.", "", "A bird.**", "", "     **  The albatross."},
     "The whale is a royal fish.\" [See later chapters.]\n\nA bird.[The albatross.]\n",
     2,
     0,
     0},
    {"prose that a long note lengthens stays prose",
     {"The keeper climbed the stair at dusk and lit the great lamp, as his",
      "father had done before him,[1] and watched the sea until the dawn came",
      "up grey over the rocks of the northern shore.", "",
      "[Footnote 1: His father kept the light from the year of the great storm until he died.]"},
     "The keeper climbed the stair at dusk and lit the great lamp, as his\n"
     "father had done before him,[His father kept the light from the year of\n"
     "the great storm until he died.] and watched the sea until the dawn\n"
     "came up grey over the rocks of the northern shore.\n",
     1,
     0,
     0},
    {"a note whose first word is one letter opens after a blank",
     {"The gin* was new.", "", "* A machine of this kind."},
     "The gin [A machine of this kind.] was new.\n",
     1,
     0,
     0},
    {"a reference without a note and a note without a reference stay text",
     {"Here[3] and there[1].", "", "[Footnote 1: Found.]", "", "[Footnote 9: Lost.]"},
     "Here\\[3\\] and there[Found.].\n\n\\[Footnote 9: Lost.\\]\n",
     1,
     1,
     1},
    {"a row of asterisks is no mark, and an unclosed [Footnote is text",
     {"One. * * * Two.", "", "* * *", "", "[Footnote 1: never closed"},
     "One. * * * Two.\n\n                                * * *\n\n\\[Footnote 1: never closed\n",
     0,
     0,
     0},
};

TEST(importConventions, footnoteForms)
{
    for (const auto& c : bookCases) {
        // Each case runs through the whole import with default options, so heading, title and
        // layout rules also shape the body. That is why "CHAPTER II" comes out centred over a rule
        // of dashes.
        const importResult result = importEtext(c.raw);
        EXPECT_EQ(bodyOf(result), c.body) << c.name;
        EXPECT_EQ(result.report.notesMoved, c.moved) << c.name;
        EXPECT_EQ(result.report.referencesWithoutNote.size(), c.unpairedReferences) << c.name;
        EXPECT_EQ(result.report.notesWithoutReference.size(), c.unpairedNotes) << c.name;
    }
}

// Bracketed forms that are not notes. Every unmoved bracket is escaped with a backslash, and the
// illustration becomes a centred caption wrapped over two lines.
const bookCase bracketCases[] = {
    {"an illustration is a centred caption of its own",
     {"Text before it.", "", "[Illustration: The lighthouse at night, with the keeper's daughter at the lamp]", "",
      "Text after it."},
     "Text before it.\n\n          \\[Illustration: The lighthouse at night, with the\n"
     "                   keeper's daughter at the lamp\\]\n\nText after it.\n",
     0,
     0,
     0},
    {"music, a sidenote, a transcriber's note and a stage direction stay text",
     {"[Music]", "", "[Sidenote: The storm.] The sea rose.", "", "[Transcriber's Note: Spelling kept.]", "",
      "ALGERNON. [Languidly.] I don't know."},
     "                              \\[Music\\]\n\n\\[Sidenote: The storm.\\] The sea rose.\n\n"
     "\\[Transcriber's Note: Spelling kept.\\]\n\nALGERNON. \\[Languidly.\\] I don't know.\n",
     0,
     0,
     0},
    {"a bracket over two paragraphs leaves no stray bracket",
     {"[This e-text includes a few words", "in Greek.", "", "They are transliterated instead.]"},
     " \\[This e-text includes a few words\n in Greek.\n\nThey are transliterated instead.\\]\n",
     0,
     0,
     0},
};

TEST(importConventions, bracketsThatAreText)
{
    // Only the body is compared. The count fields of bracketCases play no part here.
    for (const auto& c : bracketCases) EXPECT_EQ(bodyOf(importEtext(c.raw)), c.body) << c.name;
}

// laidOutText works on a single string. Underscores that pair up across words or lines stay as
// italic marks. An underscore with no partner, or one inside a word, is escaped, except in "_._"
// within a bracket. "=bold=" and "^{2}" pass unchanged, and a backslash is doubled. In the last
// case "_one_" pairs but the "_two" after it does not.
TEST(importConventions, underscoresAndBackslashes)
{
    struct {
        const char* text;
        const char* laidOut;
    } const cases[] = {
        {"_italic_ words", "_italic_ words"},
        {"over _two\nlines_ of a paragraph", "over _two\nlines_ of a paragraph"},
        {"phrases with _ (underscore)", "phrases with \\_ (underscore)"},
        {"a _start that nothing closes", "a \\_start that nothing closes"},
        {"d_{te} and x^{2}", "d\\_{te} and x^{2}"},
        {"[Music: 207_1]", "\\[Music: 207\\_1\\]"},
        {"[Languidly_._]", "\\[Languidly_._\\]"},
        {"=bold= stays", "=bold= stays"},
        {"\\relative c' { c4 }", "\\\\relative c' { c4 }"},
        {"_one_ and _two", "_one_ and \\_two"},
        {"Name: _____ and __x__", "Name: \\_\\_\\_\\_\\_ and \\_\\_x\\_\\_"},
    };
    // The input text is streamed on failure, so it names the failing case.
    for (const auto& c : cases) EXPECT_EQ(laidOutText(c.text), c.laidOut) << c.text;
}

TEST(importConventions, theDeclarationOpensTheBodyAndTheTitleIsEscaped)
{
    // The header's Title field is read before the licence start marker, so the title comes from
    // there and not from the body.
    const importResult result =
        importEtext({"Title: Notes_and [Queries]", "", "*** START OF THIS PROJECT GUTENBERG EBOOK X ***", "Text."});
    // The separator is located rather than taken as the first line, because whatever comes before
    // it is not what this test is about.
    const auto separator = std::find(result.lines.begin(), result.lines.end(), separatorLine);
    // This guarantees that the two lines after the separator exist before they are dereferenced.
    ASSERT_LT(separator + 2, result.lines.end());
    EXPECT_EQ(separator[1], escapeDeclaration);
    // The title page line is centred and escaped ("\_" and "\[...\]"), while report.title at 185
    // keeps the raw text. The escaping therefore applies to the laid-out line only.
    EXPECT_EQ(separator[2], "                        Notes\\_and \\[Queries\\]");
    EXPECT_EQ(result.report.title, "Notes_and [Queries]");
}

}  // namespace
