// Trimming, tab stops and the removal of special command lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conditioning/lineCleaning.h"
#include "stageHarness.h"

using namespace quirn;

using harness::through;
using lines = std::vector<std::string>;

namespace {

// One case for a single-line filter: a label printed on failure, the input line and the expected
// output line.
struct textCase {
    const char* what;
    std::string in;
    std::string out;
};

// Builds expected tab expansions by a count of blanks, so each case shows how many blanks a tab
// gave.
std::string blanks(std::size_t n)
{
    return std::string(n, ' ');
}

}  // namespace

TEST(TrimFilter, RemovesOnlyTrailingAsciiWhiteSpace)
{
    // Only bytes at the end are removed; a line made only of white space becomes empty but is
    // still passed on as a line.
    const textCase cases[] = {
        {"trailing blanks", "abc   ", "abc"},
        {"blanks and tabs only, still passed on", " \t \t", ""},
        {"carriage return", "abc\r", "abc"},
        {"all six white space bytes", "x \t\n\v\f\r", "x"},
        {"leading blanks stay", "  lead", "  lead"},
        {"inner white space stays", "a \t b", "a \t b"},
        {"no-break space is not white space", "abc\xA0", "abc\xA0"},
        {"blank before a no-break space stays", "a \xA0 ", "a \xA0"},
        {"empty", "", ""},
        {"zero byte is not white space", std::string("a\0", 2), std::string("a\0", 2)},
    };
    for (const textCase& c : cases) {
        // A new filter for each case keeps one line's result from depending on an earlier one.
        trimFilter trim;
        EXPECT_EQ(through(trim, {c.in}), lines{c.out}) << c.what;
    }
}

TEST(TabExpanderFilter, FillsToTheNextStopOfEight)
{
    // A tab in column c (counting from 0) fills up to the next multiple of eight: in "ab\tc" the
    // tab is in column 2, so six blanks reach column 8; in column 7 it gives one blank; in column
    // 8 it gives eight, since it already stands on a stop.
    const textCase cases[] = {
        {"tab at the start", "\tx", blanks(8) + "x"},
        {"tab after two letters", "ab\tc", "ab" + blanks(6) + "c"},
        {"tab in column 7 gives one blank", "abcdefg\tx", "abcdefg x"},
        {"tab in column 8 gives eight", "abcdefgh\tx", "abcdefgh" + blanks(8) + "x"},
        {"tabs only", "\t\t", blanks(16)},
        {"tab after blanks", "   \tx", blanks(8) + "x"},
        {"every byte is one column", "\xE9\x08\x01\tx", "\xE9\x08\x01" + blanks(5) + "x"},
        {"no tab: unchanged", "plain  text ", "plain  text "},
        {"two tabs in a row", "a\t\tb", "a" + blanks(15) + "b"},
    };
    for (const textCase& c : cases) {
        tabExpanderFilter tabs(8);
        EXPECT_EQ(through(tabs, {c.in}), lines{c.out}) << c.what;
    }
}

TEST(TabExpanderFilter, HonoursOtherIntervals)
{
    tabExpanderFilter tabs(8);
    // The interval can change on an existing filter: with 4, the tab in column 2 gives two blanks,
    // 'c' lands in column 4, and the tab in column 5 gives three blanks, reaching 8.
    tabs.setTabInterval(4);
    EXPECT_EQ(through(tabs, {"ab\tc\td"}), lines{"ab  c   d"});
    // With an interval of 1, each tab becomes one blank.
    tabs.setTabInterval(1);
    EXPECT_EQ(through(tabs, {"\ta\t\tb"}), lines{" a  b"});
}

TEST(StripSpecialCommandsFilter, RemovesSpecialsWithoutDoublingBlankLines)
{
    // S is a complete special command line: opening marker, format and command, and closing
    // marker; E is an empty line.
    const std::string S = "<><><>Special:LaTeX \\newpage<><><>";
    const std::string E;
    struct sequenceCase {
        const char* what;
        lines in;
        lines out;
    } cases[] = {
        {"special between text lines", {"T", S, E, "U"}, {"T", E, "U"}},
        {"special between blank lines", {"T", E, S, E, "U"}, {"T", E, "U"}},
        {"special at the very start", {S, E, "U"}, {E, "U"}},
        {"only the first blank after it is absorbed", {"T", E, S, E, E, "U"}, {"T", E, E, "U"}},
        {"two specials in a row", {"T", S, S, E, "U"}, {"T", E, "U"}},
        {"blank, special, blank, special, blank", {"T", E, S, E, S, E, "U"}, {"T", E, "U"}},
        {"blank lines with no special pass", {"T", E, E, "U"}, {"T", E, E, "U"}},
        {"a line of blanks is not empty", {"T", E, S, "  ", "U"}, {"T", E, "  ", "U"}},
        {"special at the end", {"T", E, S}, {"T", E}},
        {"every format is removed",
         {"<><><>Special:HTML <hr><><><>", "<><><>Special:Palm \\p<><><>", "<><><>Special:Other x<><><>",
          "<><><>Special: LaTeX x<><><>", "T"},
         {"T"}},
        {"indented special is removed", {"  " + S, "T"}, {"T"}},
        {"no closing marker: ordinary text", {"<><><>Special:LaTeX x", E}, {"<><><>Special:LaTeX x", E}},
        {"text after the closing marker: ordinary text", {S + " ", S + "x"}, {S + " ", S + "x"}},
        {"text before the marker: ordinary text", {"x" + S}, {"x" + S}},
    };
    for (const sequenceCase& c : cases) {
        stripSpecialCommandsFilter strip;
        // Each case also checks that the end of input reaches the sink exactly once, even when the
        // last line is a special being removed.
        int eofs = 0;
        EXPECT_EQ(through(strip, c.in, &eofs), c.out) << c.what;
        EXPECT_EQ(eofs, 1) << c.what;
    }
}

TEST(StripSpecialCommandsFilter, ReadsLinesAsFlatteningWillLeaveThem)
{
    const std::string S = "<><><>Special:Palm \\ccommand<><><>";
    struct flatCase {
        const char* what;
        std::string line;
        bool strippedWhenFlattened;
        bool strippedOtherwise;
    } cases[] = {
        {"a special as it stands", S, true, true},
        {"a no-break space in the indent becomes a blank", "  \xA0" + S, true, false},
        {"a letter of the marker spelt with an accent",
         "<><><>Sp\xE9"
         "cial:Palm x<><><>",
         true, false},
        {"Latin-1 inside the command changes nothing", "<><><>Special:Palm caf\xE9<><><>", true, true},
        {"a closing guillemet is two '>', not the closing marker", "<><><>Special:Palm x<><><\xBB", false, false},
        {"a no-break space before text stays text", "\xA0x" + S, false, false},
        {"a soft hyphen vanishes before the marker", "\xAD" + S, true, false},
    };
    for (const flatCase& c : cases) {
        // The filter built with true judges each line as flattening would leave it; the default
        // filter judges the bytes as they stand.
        stripSpecialCommandsFilter flattened(true), asItStands;
        // Each case sends the line followed by "T", so one line out means the special was removed
        // and two mean it was kept.
        EXPECT_EQ(through(flattened, {c.line, "T"}).size(), c.strippedWhenFlattened ? 1u : 2u) << c.what;
        EXPECT_EQ(through(asItStands, {c.line, "T"}).size(), c.strippedOtherwise ? 1u : 2u) << c.what;
    }
}
