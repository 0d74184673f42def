// Every audit criterion with its exact message texts, the closing display
// line, centring and table tracking, and the character tests.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../conditioning/stageHarness.h"
#include "audit/auditFilter.h"

using namespace quirn;

using lines = std::vector<std::string>;

namespace {

// Every criterion at once; the check-order test removes ISOCharacters from it so that the 0xE9 in
// its line is reported as an invalid character.
constexpr auditCriteria everything = auditFilter::allCriteria;
// Every criterion bit except SpecialCommands, so a special command line in the book test draws no
// "present in text" message.
constexpr auditCriteria generationSet = ~auditFilter::SpecialCommands;

// Audits INPUT with CRITERIA (maximum length 70) and returns the log; every
// line must reach the next stage unchanged.
std::string audit(auditCriteria criteria, const lines& input)
{
    // Each call builds its own stream, diagnostics and filter, so no state such as an open table
    // or a preceding blank line carries over from one call to the next.
    std::ostringstream log;
    diagnostics messages(log);
    auditFilter stage(70, messages, criteria);
    // The filter only reports: whatever harness::through collects from the next stage must equal
    // the input, or the check below fails.
    lines passed = harness::through(stage, input);
    EXPECT_EQ(passed, input) << "the audit changed or dropped a line";
    return log.str();
}

// One table row: `what` labels a failure, and `log` is the exact expected output, where an empty
// string means the line or lines draw no message.
struct auditCase {
    const char* what;
    auditCriteria criteria;
    lines input;
    std::string log;
};

void runCases(const std::vector<auditCase>& cases)
{
    for (const auditCase& c : cases) EXPECT_EQ(audit(c.criteria, c.input), c.log) << c.what;
}

std::string repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

// A special command line used where a line must be exempt; prefixed with blanks it still counts as
// a special command.
const std::string special = "<><><>Special:LaTeX \\newpage<><><>";

}  // namespace

TEST(AuditFilter, TrailingWhiteSpace)
{
    // Trailing white space is blank, tab and CR, but not the no-break space 0xA0. In the echo,
    // tabs and control bytes are escaped wherever they stand, but blanks only in the final run: in
    // "a \t\r" the run of trailing blanks is empty, so the inner blank stays literal while the
    // count is still 3.
    runCases({
        {"two blanks, plural",
         auditFilter::TrailingSpace,
         {"abc  "},
         "1: Line contains 2 white space characters at the end.\n1: abc\\x20\\x20\n"},
        {"one blank, singular",
         auditFilter::TrailingSpace,
         {"abc "},
         "1: Line contains 1 white space character at the end.\n1: abc\\x20\n"},
        {"blank then tab and carriage return",
         auditFilter::TrailingSpace,
         {"a \t\r"},
         "1: Line contains 3 white space characters at the end.\n1: a \\x09\\x0d\n"},
        {"no-break space is not white space", auditFilter::TrailingSpace, {"a\xA0"}, ""},
        {"blank line of blanks",
         auditFilter::TrailingSpace,
         {"   "},
         "1: Line contains 3 white space characters at the end.\n1: \\x20\\x20\\x20\n"},
        {"clean line", auditFilter::TrailingSpace, {"a b", ""}, ""},
    });
}

TEST(AuditFilter, TrailingHyphen)
{
    const std::string message = "Line contains an apparent hyphen at the end.";
    // Only a hyphen right after a letter counts, ASCII or Latin-1 by isISOletter, so the sign
    // 0xD7, a digit, a blank or a second hyphen before it does not.
    runCases({
        {"letter and hyphen", auditFilter::TrailingHyphen, {"inter-"}, "1: " + message + "\n1: inter-\n"},
        {"Latin-1 letter and hyphen", auditFilter::TrailingHyphen, {"caf\xE9-"}, "1: " + message + "\n1: caf\xE9-\n"},
        {"blank and hyphen", auditFilter::TrailingHyphen, {"word -"}, ""},
        {"dash at the end", auditFilter::TrailingHyphen, {"word--"}, ""},
        {"hyphen alone", auditFilter::TrailingHyphen, {"-"}, ""},
        {"multiplication sign is no letter", auditFilter::TrailingHyphen, {"3\xD7-"}, ""},
        {"digit and hyphen", auditFilter::TrailingHyphen, {"1914-"}, ""},
    });
}

TEST(AuditFilter, TabsAndInvalidCharacters)
{
    const auditCriteria both = auditFilter::TabCharacters | auditFilter::InvalidCharacters | auditFilter::ISOCharacters;
    const auditCriteria invalidOnly = auditFilter::InvalidCharacters | auditFilter::ISOCharacters;
    // With TabCharacters a tab gets only its own message; without it, the tab is reported as
    // invalid character 0x9. Codes are printed in lowercase hex with no leading zero, and columns
    // count from 1. The echo escapes 0x7F, 0xA0 and C1 bytes but leaves 0xE9 raw.
    runCases({
        {"tab with tab criterion: no invalid-character message",
         both,
         {"abcd\tx\ty"},
         "1: Line contains tab character in column 5.\n1: Line contains tab character in column 7.\n"
         "1: abcd\\x09x\\x09y\n"},
        {"tab as invalid character",
         invalidOnly,
         {"abcd\tx"},
         "1: Invalid character 0x9 in column 5.\n1: abcd\\x09x\n"},
        {"Latin-1 permitted", invalidOnly, {"\xA1 \xE9t\xE9 \xFF"}, ""},
        {"Latin-1 not permitted",
         auditFilter::InvalidCharacters,
         {"\xE9t\xE9"},
         "1: Invalid character 0xe9 in column 1.\n1: Invalid character 0xe9 in column 3.\n1: \xE9t\xE9\n"},
        {"DEL, no-break space and a C1 byte, with Latin-1",
         invalidOnly,
         {"a\x7F\xA0\x85"},
         "1: Invalid character 0x7f in column 2.\n1: Invalid character 0xa0 in column 3.\n"
         "1: Invalid character 0x85 in column 4.\n1: a\\x7f\\xa0\\x85\n"},
        {"DEL and no-break space, without Latin-1",
         auditFilter::InvalidCharacters,
         {"\x7F\xA0"},
         "1: Invalid character 0x7f in column 1.\n1: Invalid character 0xa0 in column 2.\n1: \\x7f\\xa0\n"},
        {"zero byte and escape",
         invalidOnly,
         {std::string("\0\x1B", 2)},
         "1: Invalid character 0x0 in column 1.\n1: Invalid character 0x1b in column 2.\n1: \\x00\\x1b\n"},
    });
}

// Every kind of byte is found wherever it stands, before, within and after
// the whole blocks of sixteen bytes the line is read in, with Latin-1
// letters permitted or not.
TEST(AuditFilter, CharactersFoundAtEveryColumn)
{
    const auditCriteria both = auditFilter::TabCharacters | auditFilter::InvalidCharacters;
    const std::vector<std::pair<char, std::string>> kinds = {
        {'\t', "Line contains tab character in column "}, {'\x01', "Invalid character 0x1 in column "},
        {'\x7F', "Invalid character 0x7f in column "},    {'\x9F', "Invalid character 0x9f in column "},
        {'\xA0', "Invalid character 0xa0 in column "},    {'\xE9', "Invalid character 0xe9 in column "}};
    // Each kind of byte is tried with Latin-1 letters forbidden and then permitted.
    for (auditCriteria criteria : {both, both | auditFilter::ISOCharacters}) {
        const bool latin1 = static_cast<bool>(criteria & auditFilter::ISOCharacters);
        // 15 leaves only the tail after the blocks, 16 is exactly one block, 17 a block and one
        // byte, 33 two blocks and one byte, and 50 three blocks and two bytes; so length 33 with
        // at 32 puts the byte alone in the tail.
        for (std::size_t length : {1u, 15u, 16u, 17u, 33u, 50u}) {
            for (std::size_t at = 0; at < length; at++) {
                for (const auto& [byte, message] : kinds) {
                    std::string line = repeat('x', length);
                    line[at] = byte;
                    const std::string log = audit(criteria, {line});
                    // Only 0xE9 under ISOCharacters draws no message; every other case checks just
                    // the first message line, with the column at + 1.
                    if (latin1 && byte == '\xE9')
                        EXPECT_EQ(log, "") << length << " " << at;
                    else
                        EXPECT_EQ(log.substr(0, log.find('\n')), "1: " + message + std::to_string(at + 1) + ".")
                            << length << " " << at;
                    // A Latin-1 letter after another byte.
                    if (latin1 || at + 1 == length) continue;
                    // A second flagged byte right after the first, for example at 15 and 16 of 17,
                    // must also be found, in column at + 2, even across a block boundary.
                    line[at + 1] = '\xE9';
                    EXPECT_NE(audit(criteria, {line}).find("0xe9 in column " + std::to_string(at + 2)),
                              std::string::npos)
                        << length << " " << at;
                }
            }
        }
    }
}

TEST(AuditFilter, LineLength)
{
    // 6 + 14 + 54 + 6 bytes make 80, past the maximum of 70, yet a special command line is exempt
    // from the length check.
    const std::string specialOf80 = "<><><>Special:LaTeX " + repeat('x', 54) + "<><><>";
    ASSERT_EQ(specialOf80.size(), 80u);
    runCases({
        {"70 bytes pass", auditFilter::LineLength, {repeat('a', 70)}, ""},
        {"71 bytes",
         auditFilter::LineLength,
         {repeat('a', 71)},
         "1: Line (length 71) exceeds maximum of 70 characters.\n1: " + repeat('a', 71) + "\n"},
        {"long special command passes", auditFilter::LineLength, {specialOf80}, ""},
    });

    std::ostringstream log;
    diagnostics messages(log);
    auditFilter shorter(70, messages, auditFilter::LineLength);
    shorter.setMaxLength(10);
    harness::through(shorter, {"0123456789", "0123456789A"});
    EXPECT_EQ(log.str(), "2: Line (length 11) exceeds maximum of 10 characters.\n2: 0123456789A\n");
}

TEST(AuditFilter, DubiousCentring)
{
    const auditCriteria centring = auditFilter::DubiousCentring;
    // The right margin is the maximum 70 less the line's length: 70 - 58 = 12, so 10 at left and
    // 12 at right differ by 2 and pass, and 10 against 13 is reported. tooLong is 75 bytes, which
    // gives -5.
    const std::string tenAnd48 = repeat(' ', 10) + repeat('c', 48);  // right margin 12
    const std::string tenAnd47 = repeat(' ', 10) + repeat('c', 47);  // right margin 13
    const std::string tooLong = repeat(' ', 3) + repeat('c', 72);    // right margin -5
    runCases({
        {"difference of 2 passes", centring, {tenAnd48}, ""},
        {"difference of 3",
         centring,
         {tenAnd47},
         "1: Dubious centred line.  10 spaces at left, 13 spaces at right.\n1: " + tenAnd47 + "\n"},
        {"line beyond the maximum",
         centring,
         {tooLong},
         "1: Dubious centred line.  3 spaces at left, -5 spaces at right.\n1: " + tooLong + "\n"},
        {"rules, ragged and indented passages are not judged",
         centring,
         {"   ===", "     ----", " rag right", "    quote", "text"},
         ""},
        {"no judgement inside a table until an empty line",
         centring,
         {"  a   b", tenAnd47, "", tenAnd47},
         "4: Dubious centred line.  10 spaces at left, 13 spaces at right.\n4: " + tenAnd47 + "\n"},
        {"special commands neither judged nor ending a table",
         centring,
         {"  a   b", "   " + special, tenAnd47, "", "   " + special},
         ""},
    });
}

TEST(AuditFilter, EmbeddedSpace)
{
    // The gap is reported at the column of its first blank. Two blanks after a sentence end (. ?
    // or !, also followed by a closing quote) pass; after a word, blanks 5 to 8 report columns 5
    // and 7, one message per pair. Leading indentation is skipped, so "    quote  x" reports only
    // column 10.
    const auditCriteria embedded = auditFilter::EmbeddedSpace;
    runCases({
        {"two blanks between words",
         embedded,
         {"word  word"},
         "1: Line contains extra embedded space in column 5.\n1: word  word\n"},
        {"two blanks after a sentence pass", embedded, {"End.  Next?  So!  \"Yes.\"  'No.'  x"}, ""},
        {"three blanks after a sentence",
         embedded,
         {"End.   Next"},
         "1: Line contains extra embedded space after sentence end in column 5.\n1: End.   Next\n"},
        {"four blanks after a word",
         embedded,
         {"word    x"},
         "1: Line contains extra embedded space in column 5.\n"
         "1: Line contains extra embedded space in column 7.\n1: word    x\n"},
        {"three blanks after a word",
         embedded,
         {"word   x"},
         "1: Line contains extra embedded space in column 5.\n1: word   x\n"},
        {"indentation is not judged",
         embedded,
         {"    quote  x"},
         "1: Line contains extra embedded space in column 10.\n1:     quote  x\n"},
        {"two blanks after a sentence at the end of the line", embedded, {"End.  "}, ""},
        {"blank lines and special commands", embedded, {"", "     ", "  " + special + "  x<><><>"}, ""},
    });
}

TEST(AuditFilter, EmbeddedSpaceFollowsTables)
{
    // Inside a table the gaps are layout; with centring off, tables are not
    // tracked and every gap is reported.
    EXPECT_EQ(audit(auditFilter::EmbeddedSpace | auditFilter::DubiousCentring, {"  a   b", "x  y", "", "x  y"}),
              "4: Line contains extra embedded space in column 2.\n4: x  y\n");
    EXPECT_EQ(audit(auditFilter::EmbeddedSpace, {"  a   b", "x  y"}),
              "1: Line contains extra embedded space in column 4.\n1:   a   b\n"
              "2: Line contains extra embedded space in column 2.\n2: x  y\n");
}

TEST(AuditFilter, DoubleBlankLines)
{
    const std::string message = "This and previous line are both blank.";
    runCases({
        {"three empty lines",
         auditFilter::DoubleBlank,
         {"", "", ""},
         "2: " + message + "\n2: \n3: " + message + "\n3: \n"},
        {"lines of blanks count as blank",
         auditFilter::DoubleBlank,
         {"a", "  ", "", "b", ""},
         "3: " + message + "\n3: \n"},
        {"text in between", auditFilter::DoubleBlank, {"", "a", "", "b"}, ""},
    });
}

TEST(AuditFilter, SpecialCommands)
{
    // Any format name after "Special:" is reported, with or without leading blanks.
    runCases({
        {"any format",
         auditFilter::SpecialCommands,
         {special, "  <><><>Special:Palm x<><><>", "text"},
         "1: Special command present in text.\n1: " + special +
             "\n2: Special command present in text.\n2:   <><><>Special:Palm x<><><>\n"},
        {"not reported without the criterion", generationSet, {special}, ""},
    });
}

TEST(AuditFilter, MessagesOfOneLineInCheckOrderWithOneClosingLine)
{
    const std::string line = "\t\x7F"
                             "Caf\xE9  with   a\tlong line that goes on and on and on and on and on and on-  ";
    // All of one line's messages come in a fixed order (trailing space, tabs, length, invalid
    // characters, embedded space) before a single echo. The two blanks after "on-" at columns 76
    // and 77 count both as trailing space and as embedded space at column 76.
    EXPECT_EQ(
        audit(everything & ~auditFilter::ISOCharacters, {line}),
        "1: Line contains 2 white space characters at the end.\n"
        "1: Line contains tab character in column 1.\n"
        "1: Line contains tab character in column 17.\n"
        "1: Line (length 77) exceeds maximum of 70 characters.\n"
        "1: Invalid character 0x7f in column 2.\n"
        "1: Invalid character 0xe9 in column 6.\n"
        "1: Line contains extra embedded space in column 7.\n"
        "1: Line contains extra embedded space in column 13.\n"
        "1: Line contains extra embedded space in column 76.\n"
        "1: \\x09\\x7fCaf\xE9  with   a\\x09long line that goes on and on and on and on and on and on-\\x20\\x20\n");
}

TEST(AuditFilter, GenerationBodyOfABook)
{
    // 27 + 13 = 40 bytes leave 30 at right, a difference of 3, which is reported.
    const std::string title = repeat(' ', 27) + "A TALE OF WOE";  // 27 left, 30 right
    EXPECT_EQ(audit(generationSet,
                    {title, repeat(' ', 31) + "=====", "", "", "Some text with a hyphen-", "split word, and  a gap.",
                     special, "", "  Name   Age", "  Bob    42", "", repeat(' ', 33) + "END"}),
              "1: Dubious centred line.  27 spaces at left, 30 spaces at right.\n1: " + title +
                  "\n"
                  "4: This and previous line are both blank.\n4: \n"
                  "5: Line contains an apparent hyphen at the end.\n5: Some text with a hyphen-\n"
                  "6: Line contains extra embedded space in column 16.\n6: split word, and  a gap.\n");
}

TEST(AuditFilter, CharacterTests)
{
    const struct {
        unsigned int c;
        bool permitted;
    } permitted[] = {{0x00, false}, {0x09, false}, {0x1F, false}, {0x20, true}, {0x7E, true},
                     {0x7F, false}, {0x80, false}, {0xA0, false}, {0xA1, true}, {0xFF, true}};
    for (const auto& p : permitted) EXPECT_EQ(auditFilter::isCharacterPermissible(p.c), p.permitted) << p.c;

    std::string letters;
    for (int c = 0; c < 256; c++)
        if (auditFilter::isISOletter(c)) letters += static_cast<char>(c);
    std::string expected = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The Latin-1 letters are 0xC0 to 0xFF except 0xD7 and 0xF7, the multiplication and division
    // signs.
    for (int c = 0xC0; c <= 0xFF; c++)
        if (c != 0xD7 && c != 0xF7) expected += static_cast<char>(c);
    EXPECT_EQ(letters, expected);
}

TEST(AuditFilter, QuoteArbitraryString)
{
    const struct {
        std::string in;
        // An empty string stays empty. Blanks before a tab stay literal, as "a  \t" shows, because
        // only the final run of blanks is escaped.
        std::string out;
    } cases[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"a b  ", "a b\\x20\\x20"},
        {"   ", "\\x20\\x20\\x20"},
        {"a  \t", "a  \\x09"},
        {"\t\x85\xA0\xE9\x7F", "\\x09\\x85\\xa0\xE9\\x7f"},
        {std::string("\0\x01", 2), "\\x00\\x01"},
    };
    for (const auto& c : cases) EXPECT_EQ(auditFilter::quoteArbitraryString(c.in), c.out) << c.in;
}

TEST(Printable, Latin1InUtf8)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"plain \\x09", "plain \\x09"},
        {"Holl\xE4nder", "Holl\xC3\xA4nder"},
        {"\xA1\xBF\xC0\xFF", "\xC2\xA1\xC2\xBF\xC3\x80\xC3\xBF"},
        {"\x80\x9F", "\xC2\x80\xC2\x9F"},
    };
    for (const auto& c : cases) EXPECT_EQ(printable::asUTF8(c.in), c.out) << c.in;
}
