// The Palm conversion of single lines, and the generator's handling of
// tagged streams that the parser does not produce but that must not lose
// text: streams ending inside a passage, a footnote or a heading.
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "palm/palmGenerator.h"
#include "parser/taggedLine.h"
#include "pipeline/textComponent.h"

using namespace quirn;

namespace {

// Gives the generator a source to label its messages with; sends nothing.
class idleSource : public textSource {
public:
    // get always reports that no line is available, so the generator only ever sees the lines a
    // test puts into it directly.
    std::string componentName() const override { return "idleSource"; }
    bool get(std::string&) override { return false; }
};

// Collects the document as the file sink would write it.
class documentSink : public textSink {
public:
    std::string componentName() const override { return "documentSink"; }
    void put(std::string line) override
    {
        // Each line gets its own '\n', so an empty line from the generator shows up as a bare
        // newline; most expected documents begin with one.
        document += line;
        document += '\n';
        // The line is still passed on to the base sink's put once the copy has been taken.
        textSink::put(line);
    }
    std::string document;
};

// Each test gets a fresh generator chained between idleSource and documentSink, with diagnostics
// written into messages so that tests can compare their exact text. Footnote numbering, italics
// and math state therefore start anew in every test.
class palmTest : public ::testing::Test {
protected:
    // Starts with default options; the parameterised quote tests call useOptions again with their
    // own settings.
    void SetUp() override { useOptions(options()); }

    // A new generator with SETTINGS in the chain.
    void useOptions(const options& settings)
    {
        // Assigning the unique_ptr destroys any earlier generator, and palm is a non-owning alias
        // of the new one.
        generator = std::make_unique<PalmGenerationFilter>(settings, log);
        palm = generator.get();
        // The new filter is chained to the same source and sink objects that any earlier generator
        // used.
        source | *palm | sink;
    }

    void send(const std::vector<std::string>& stream)
    {
        // Lines bypass the source and no eof is sent, so anything in the document must be written
        // in answer to the lines themselves, such as the closing "T-" that each stream case ends
        // with.
        for (const std::string& line : stream) palm->put(line);
    }

    // Declared before log because members are built in declaration order, and log is bound to this
    // stream when it is constructed.
    std::ostringstream messages;
    diagnostics log{messages};
    idleSource source;
    std::unique_ptr<PalmGenerationFilter> generator;
    // Null until SetUp runs.
    PalmGenerationFilter* palm = nullptr;
    documentSink sink;
};

// One conversion case. name becomes the test's name, so it may hold only letters, digits and
// underscores. french sets frenchPunctuation, and table makes the test send a Table begin line
// before converting.
struct quoteCase {
    const char* name;
    std::string text;
    bool french;
    bool table;
    std::string expected;
};

// The mark that replaces a bracketed note: a back anchor "b1", then a link to "#f1" showing [1].
// Each test's generator is new, so its first note is always number 1.
const std::string reference1 = "\\Q=\"b1\"\\q=\"#f1\"[1]\\q";

// Worked rules: a Latin-1 byte becomes \a and its decimal value (0xE9 gives \a233). "--" gives
// \a151, and "---" gives \a151 plus a plain '-'. "..." gives \a133, and a fourth period stays.
// Runs of blanks shrink to one, except a leading blank. With French punctuation, \a160 goes before
// ?, !, ; and : only when a blank, a comma, a guillemet or the line's end follows. An opening
// guillemet gets \a160 after it unless a blank follows or it ends the line.
const std::vector<quoteCase> quoteCases = {
    {"latin1_codes", "caf\xE9 \xA0\xFF", false, false, "caf\\a233 \\a160\\a255"},
    {"c1_range_dropped",
     "a\x7F\x80\x9F"
     "b",
     false, false, "ab"},
    {"caret_backslash_escaped",
     "a\x1C"
     "b\x01",
     false, false, "a^\\\\b^A"},
    {"control_characters",
     "a\x01"
     "b\x1B\tc\rd",
     false, false, "a^Ab^[\tc\rd"},
    {"backslash_doubled", "a\\b", false, false, "a\\\\b"},
    {"italics_same_code_both_ways", "_word_ plain", false, false, "\\iword\\i plain"},
    {"dash_and_third_hyphen", "a--b---c", false, false, "a\\a151b\\a151-c"},
    {"ellipsis_and_fourth_period", "wait... ....", false, false, "wait\\a133 \\a133."},
    {"two_periods_stay", "a..", false, false, "a.."},
    {"double_quotes_alternate", "\"Hi,\" he said, \"yes\"", false, false, "\\a147Hi,\\a148 he said, \\a147yes\\a148"},
    {"blanks_collapse", "a    b  c", false, false, "a b c"},
    {"leading_blank_kept", " a", false, false, " a"},
    {"blanks_collapse_across_dropped_byte", "a \x7F b", false, false, "a b"},
    {"blanks_collapse_across_stray_bracket", "a ] b", false, false, "a b"},
    {"plain_punctuation_copied", "~^|<>$&%#{}()", false, false, "~^|<>$&%#{}()"},
    {"math_switches_conventions_off", "\\(x_1 -- y... \"q\" [n]\\) _i_", false, false,
     "\\\\(x_1 -- y... \"q\" [n]\\\\) \\ii\\i"},
    {"math_ties_no_punctuation", "\\(a: b\\)", true, false, "\\\\(a: b\\\\)"},
    {"french_sign_at_end", "Quoi?", true, false, "Quoi\\a160?"},
    {"french_sign_before_blank_comma_guillemet", "a! b; c:, d?\xBB", true, false,
     "a\\a160! b\\a160; c\\a160:, d\\a160?\\a160\\a187"},
    {"french_sign_before_letter", "a:b", true, false, "a:b"},
    {"french_sign_before_tab", "a:\tb", true, false, "a:\tb"},
    {"french_guillemets", "\xABmot\xBB", true, false, "\\a171\\a160mot\\a160\\a187"},
    {"french_opening_guillemet_before_blank", "\xAB mot", true, false, "\\a171 mot"},
    {"french_opening_guillemet_at_end", "mot \xAB", true, false, "mot \\a171"},
    {"french_closing_guillemet_first", "\xBBmot", true, false, "\\a187mot"},
    {"french_off", "Quoi? \xABmot\xBB", false, false, "Quoi? \\a171mot\\a187"},
    {"footnote_on_one_line", "a [b] c", false, false, "a" + reference1 + " c"},
    {"footnote_two_blanks_absorbed", "a  [b] c", false, false, "a" + reference1 + " c"},
    {"footnote_third_blank_kept", "a   [b] c", false, false, "a " + reference1 + " c"},
    {"footnote_bracket_directly", "a[b]c", false, false, "a" + reference1 + "c"},
    {"bracket_last_byte", "x [", false, false, "x ["},
    {"blank_bracket_opens_before_one_byte", "x [y", false, false, "y"},
    {"bracket_second_to_last_bare", "x[y", false, false, "x[y"},
    {"table_keeps_conventions", "_a_  --  \"b\"...  [c]", false, true, "_a_  --  \"b\"...  [c]"},
    {"table_backslash_no_math", "\\(a\\)", false, true, "\\\\(a\\\\)"},
    {"table_codes_still_written", "\xE9?", true, true, "\\a233\\a160?"},
};

// Lets gtest print a case by its name instead of dumping its fields when an expectation fails.
void PrintTo(const quoteCase& c, std::ostream* os)
{
    *os << c.name;
}

class quotePalmStringTest : public palmTest, public ::testing::WithParamInterface<quoteCase> {};

TEST_P(quotePalmStringTest, converts)
{
    const quoteCase& c = GetParam();
    options settings;
    settings.frenchPunctuation = c.french;
    useOptions(settings);
    // Inside a table, as the table cases show, italics, dashes, quotes, ellipses and notes are
    // copied as written. Backslashes are still doubled, and Latin-1 codes and French spaces are
    // still written.
    if (c.table) palm->put(makeTaggedLine(bodyState::Table, tagFlag::Begin));
    // Only the returned text is compared; nothing is expected in the sink.
    EXPECT_EQ(palm->quotePalmString(c.text), c.expected);
}

// The case's name becomes the suffix of each generated test's name.
INSTANTIATE_TEST_SUITE_P(cases, quotePalmStringTest, ::testing::ValuesIn(quoteCases),
                         [](const ::testing::TestParamInfo<quoteCase>& param) { return param.param.name; });

// State carries from call to call. The '_' of the first line leaves italics open, and the "\(" of
// the second starts math, so "x_1" and "y_2" keep their underscores. After "\)", the last '_'
// closes the italics.
TEST_F(palmTest, italicsAndMathCarryAcrossLines)
{
    EXPECT_EQ(palm->quotePalmString("_open"), "\\iopen");
    EXPECT_EQ(palm->quotePalmString("still\\(x_1"), "still\\\\(x_1");
    EXPECT_EQ(palm->quotePalmString("y_2\\) closed_"), "y_2\\\\) closed\\i");
}

// While a note is open, each call returns the note's text. The call that sees ']' returns the text
// that came before '[' on the opening line, then the mark, then what follows the bracket.
TEST_F(palmTest, footnoteSpanningLinesReturnsTheOpeningLineWithTheClosingOne)
{
    EXPECT_EQ(palm->quotePalmString("See [the note"), "the note");
    EXPECT_EQ(palm->quotePalmString("goes on"), "goes on");
    EXPECT_EQ(palm->quotePalmString("here] and on."), "See" + reference1 + " and on.");
}

// The '=' right after the mark is written as \a061, while the one after a blank is copied
// unchanged.
TEST_F(palmTest, anEqualsSignAfterANoteMarkIsNotTakenForALinkArgument)
{
    EXPECT_EQ(palm->quotePalmString("a [b]=c =d"), "a" + reference1 + "\\a061c =d");
}

// Italics and the quote opened before the note are still open after it, because the '_' and '"'
// inside the note leave them untouched. So " f" closes the quote with \a148 and " g_" closes the
// italics.
TEST_F(palmTest, italicsAndQuotesAreRestoredAfterAFootnote)
{
    EXPECT_EQ(palm->quotePalmString("_a \"b [c _d \"e] f\" g_"), "\\ia \\a147b" + reference1 + " f\\a148 g\\i");
}

// A lone ']' is dropped with a message. A second '[' inside a note is reported, and the outer pair
// still ends as one mark. Each message carries the prefix "0: ".
TEST_F(palmTest, bracketMessages)
{
    EXPECT_EQ(palm->quotePalmString("a]b"), "ab");
    EXPECT_EQ(palm->quotePalmString("x [y [z] w] v"), "x" + reference1 + " v");
    EXPECT_EQ(messages.str(), "0: Mismatched end of footnote (\"]\") bracket.\n"
                              "0: Cannot nest footnotes in Palm Markup Language output.\n");
}

// Only "Substitute" with a capital S is taken as this special. A malformed one, with an empty
// pattern or no closing slash, is still consumed but logged twice: first the message, then the
// line itself. The valid one turns each "cat" in returned text into "dog".
TEST_F(palmTest, substitutionsApplyToReturnedTextOnly)
{
    EXPECT_TRUE(palm->isSubstitution("<><><>Special:Palm Substitute /cat/dog/<><><>"));
    EXPECT_FALSE(palm->isSubstitution("<><><>Special:Palm substitute /cat/dog/<><><>"));
    EXPECT_TRUE(palm->isSubstitution("<><><>Special:Palm Substitute //cow/<><><>"));
    EXPECT_TRUE(palm->isSubstitution("<><><>Special:Palm Substitute /a/b<><><>"));
    EXPECT_EQ(messages.str(), "0: Invalid Palm Substitute special\n"
                              "0: <><><>Special:Palm Substitute //cow/<><><>\n"
                              "0: Invalid Palm Substitute special\n"
                              "0: <><><>Special:Palm Substitute /a/b<><><>\n");
    EXPECT_EQ(palm->quotePalmString("cat [cat] cat"), "dog" + reference1 + " dog");
    // The EndText line makes the generator write out the notes it collected, so the sink now holds
    // the note section.
    palm->put(makeTaggedLine(bodyState::EndText, tagFlag::Void));
    // The note text of the closing line keeps its cat.
    EXPECT_NE(sink.document.find("\\b1.\\b  cat\n"), std::string::npos) << sink.document;
}

TEST_F(palmTest, pruneIndentRemovesLeadingBlanksOnly)
{
    // Only leading blanks are removed; inner and trailing ones stay, and an all-blank line becomes
    // empty.
    EXPECT_EQ(PalmGenerationFilter::pruneIndent("   a  b "), "a  b ");
    EXPECT_EQ(PalmGenerationFilter::pruneIndent("   "), "");
}

// The note section written at the end of a text that holds one note, "b": a heading line, the
// anchor "f1", the numbered text, a link back to "#b1", and closing codes.
const std::string notesOfB = "\\x\\a185 \\a178 \\a179 \\a133\\x\n"
                             "\\p\\Q=\"f1\"\n"
                             "\\b1.\\b  b\n"
                             "\\c\\l\\q=\"#b1\"<<<\\q\\l\n"
                             "\\c\n";

// Each entry of stream is a tagged line. Its first byte names the state, and its second is '{' to
// begin, '}' to end, '-' for a bare tag, or a blank for a line of text, which follows.
struct streamCase {
    const char* name;
    std::vector<std::string> stream;
    std::string document;
    std::string messages;
};

// Streams that stop early: whatever was collected is still written.
const std::vector<streamCase> streamCases = {
    {"paragraph_without_end", {"I{", "I one", "I two", "T-"}, "\none two\n", ""},
    // Italics close before a passage's closing code and open on its next
    // text line; a passage whose opening code never came takes no closing one.
    {"italics_contained_in_their_passage",
     {"J{", "J     _a", "J}", "O{", "O     b_", "O}", "T-"},
     "\n\\t\\ia\\i\\t\n\n\\c\\ib\\i\n\\c\n",
     "0: Italics not closed at end of passage.\n"},
    {"quotation_opened_by_a_special_command",
     {"J{", "J <><><>Special:Palm \\pcmd<><><>", "J     text", "J}", "T-"},
     "\n\\pcmd text\n",
     ""},
    {"blockquote_without_end", {"J{", "J     one", "T-"}, "\n\\tone\\t\n", ""},
    {"centred_without_end", {"O{", "O     one", "O     two", "T-"}, "\n\\cone\ntwo\n\\c\n", ""},
    {"table_without_end", {"M{", "M   a   b", "T-"}, "\na   b\n\n", ""},
    {"footnote_open_in_paragraph",
     {"I{", "I a [b", "T-"},
     "\na" + reference1 + "\n" + notesOfB + "\n",
     "0: Unclosed footnote at end of text.\n"},
    {"footnote_open_in_aligned_passage",
     {"L{", "L    a [b", "T-"},
     "\n\\ra" + reference1 + "\n\\r\n" + notesOfB + "\n",
     "0: Unclosed footnote at end of text.\n"},
    // The paragraph's end went into the open note (an empty line there); the
    // line that opened the note becomes a paragraph of its own.
    // The note closes with its paragraph, which keeps the text before it.
    {"footnote_open_after_its_paragraph",
     {"I{", "I a [b", "I}", "T-"},
     "\na" + reference1 +
         "\n\\x\\a185 \\a178 \\a179 \\a133\\x\n\\p\\Q=\"f1\"\n\\b1.\\b  b\n\\c\\l\\q=\"#b1\"<<<\\q\\l\n\\c\n\n",
     "0: Footnote not closed at end of passage.\n"},
    {"nested_footnote_open",
     {"I{", "I a [b [c", "T-"},
     "\na" + reference1 +
         "\n\\x\\a185 \\a178 \\a179 \\a133\\x\n\\p\\Q=\"f1\"\n\\b1.\\b  b[c\n\\c\\l\\q=\"#b1\"<<<\\q\\l\n\\c\n\n",
     "0: Cannot nest footnotes in Palm Markup Language output.\n0: Unclosed footnote at end of text.\n"},
    {"title_without_author_section",
     {"F{", "F    The Title", "F}", "T-"},
     "\\vTITLE=\"The Title\"\\v\n\\c\\bThe Title\\b\n\\c\n",
     ""},
    {"author_without_end", {"F-", "G{", "G    Someone", "T-"}, "\\cSomeone\n\\c\n", ""},
    {"chapter_number_without_name", {"P{", "P    IV", "P}", "T-"}, "\n\\x\\bIV\\b\\x\n", ""},
    {"chapter_name_without_end", {"P-", "R{", "R    Name", "T-"}, "\n\\x\\bName\\b\\x\n", ""},
    {"declarations_without_end", {"C{", "C <><><>Special:Palm \\pcommand<><><>", "T-"}, "\\pcommand\n", ""},
};

void PrintTo(const streamCase& c, std::ostream* os)
{
    *os << c.name;
}

class streamEndTest : public palmTest, public ::testing::WithParamInterface<streamCase> {};

TEST_P(streamEndTest, nothingCollectedIsDropped)
{
    const streamCase& c = GetParam();
    send(c.stream);
    // Messages are checked first, so a failure shows the diagnostics before the longer document
    // comparison.
    EXPECT_EQ(messages.str(), c.messages);
    EXPECT_EQ(sink.document, c.document);
}

INSTANTIATE_TEST_SUITE_P(cases, streamEndTest, ::testing::ValuesIn(streamCases),
                         [](const ::testing::TestParamInfo<streamCase>& param) { return param.param.name; });

TEST_F(palmTest, unhandledStateEndsTheRunWithStatusOne)
{
    // Each pair is a tagged line and the text of the runFailure it must throw. A line that returns
    // normally records a failure, and the loop goes on to the next pair.
    for (const auto& c : std::vector<std::pair<std::string, std::string>>{
             {"B-", "*** State B4 Title - not handled in PalmGenerationFilter ***"},
             {"S ", "*** State End para   not handled in PalmGenerationFilter ***"}}) {
        try {
            palm->put(c.first);
            ADD_FAILURE() << c.first << " was handled";
        } catch (const runFailure& failure) {
            EXPECT_EQ(failure.status(), 1);
            EXPECT_EQ(std::string(failure.what()), c.second);
        }
    }
}

}  // namespace
