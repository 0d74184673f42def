// A check run's account: findings held until the openers are decided, the
// UTF-8 advice and the CRLF note in that order, and the closing count.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../conditioning/stageHarness.h"
#include "audit/auditFilter.h"
#include "audit/checkReport.h"
#include "conditioning/characterSets.h"
#include "pipeline/streamEndpoints.h"

using namespace quirn;

using lines = std::vector<std::string>;

namespace {

const std::string advice = "The text looks like UTF-8; read it with --utf8.\n";
const std::string crlf = "The text has CRLF line ends; quirn --clean writes it with LF line ends.\n";

// The check chain's end: the watch, the audit with the publication
// criteria, and a sink; returns everything the run said.
std::string check(const lines& input, bool advise = true)
{
    std::ostringstream out;
    checkReport report(out, advise);
    checkWatchFilter watch(report);
    auditFilter audit(70, report, auditFilter::publicationCriteria);
    harness::listSource source(input);
    heatSink sink;
    source | watch | audit | sink;
    source.send();
    return out.str();
}

// The whole check chain, UTF-8 reading included: the last line it says.
std::string closingCount(const lines& input)
{
    std::ostringstream out;
    checkReport report(out, false);
    utf8DecodingFilter decode(report);
    checkWatchFilter watch(report);
    auditFilter audit(70, report, auditFilter::checkCriteria);
    harness::listSource source(input);
    heatSink sink;
    source | decode | watch | audit | sink;
    source.send();
    std::string said = out.str();
    said.pop_back();
    return said.substr(said.rfind('\n') + 1);
}

}  // namespace

TEST(CheckReport, CountsFindingsAndTheLinesTheyNameOnceEach)
{
    const struct {
        lines input;
        const char* count;
    } cases[] = {
        // A mark found at the end of its passage names a line seen before.
        {{"[abc  ", "def ", ""}, "3 findings on 2 lines."},
        {{"[abc", "def", ""}, "1 finding on 1 line."},
        {{"_a [b", "c"}, "2 findings on 1 line."},
        {{"x", "_a [b  ", "", "d "}, "4 findings on 2 lines."},
        // The line's other finding came from the UTF-8 reading.
        {{"\xCE\xB1 [b", ""}, "2 findings on 1 line."},
        {{"\xCE\xB1 [b", "\xCE\xB1", ""}, "3 findings on 2 lines."},
    };
    for (const auto& c : cases) EXPECT_EQ(closingCount(c.input), c.count) << c.input[0];
}

TEST(CheckReport, SaysNothingAboutATextWithoutFindings)
{
    EXPECT_EQ(check({}), "");
    EXPECT_EQ(check({"Plain text.", "", "caf\xE9 na\xEFve"}), "");
}

TEST(CheckReport, EndsWithTheNumberOfFindingsAndOfTheirLines)
{
    // The line shown after its findings is not a finding.
    EXPECT_EQ(check({"ok", "one "}),
              "2: Line contains 1 white space character at the end.\n2: one\\x20\n1 finding on 1 line.\n");
    EXPECT_EQ(check({"a \t", "ok", "\tb", "ok"}), "1: Line contains 2 white space characters at the end.\n"
                                                  "1: Line contains tab character in column 3.\n"
                                                  "1: a \\x09\n"
                                                  "3: Line contains tab character in column 1.\n"
                                                  "3: \\x09b\n"
                                                  "3 findings on 2 lines.\n");
}

TEST(CheckReport, OpensWithTheCrlfNoteWhenMostLinesEndInCr)
{
    struct row {
        lines input;
        bool note;
    };
    const row table[] = {
        {{"a\r"}, true},
        {{"a\r", "b\r", "c", "\r"}, true},
        {{"a\r", "b\r", "c", "d"}, false},  // half is not most
        {{"a", "b", "c\r"}, false},
    };
    for (const row& r : table) {
        const std::string out = check(r.input);
        EXPECT_EQ(out.compare(0, crlf.size(), crlf) == 0, r.note) << out;
        EXPECT_EQ(out.find(crlf, 1), std::string::npos) << "said twice: " << out;
    }
}

TEST(CheckReport, JudgesLineEndsOnTheFirstThousandLines)
{
    lines input(checkReport::crlfWindow, "text\r");
    input.resize(3 * checkReport::crlfWindow, "text");
    std::string out = check(input);
    EXPECT_EQ(out.compare(0, crlf.size(), crlf), 0);
    input.assign(checkReport::crlfWindow, "text");
    input.resize(3 * checkReport::crlfWindow, "text\r");
    out = check(input);
    EXPECT_EQ(out.find(crlf), std::string::npos);
    EXPECT_EQ(out.compare(0, 6, "1001: "), 0);
}

TEST(CheckReport, HoldsFindingsUntilTheFirstLineWithHighBytesDecides)
{
    std::ostringstream out;
    checkReport report(out, true);
    report.lineMessage(1, "first");
    report.lineShown(1, "shown");
    report.watch("plain ASCII decides nothing");
    report.watch("nor does this");
    EXPECT_EQ(out.str(), "") << "released before the text was judged";
    report.watch("\xE2\x80\x9CQuoted\xE2\x80\x9D");
    // Decided, but the line ends are judged on more lines: still held.
    EXPECT_EQ(out.str(), "");
    report.lineMessage(3, "third");
    report.finish();
    EXPECT_EQ(out.str(), advice + "1: first\n1: shown\n3: third\n2 findings on 2 lines.\n");
}

TEST(CheckReport, AdvisesOnlyWhenTheFirstDecidingLineIsUtf8AndWhenAsked)
{
    const lines utf8Text = {"Title", "caf\xC3\xA9 ", "then caf\xE9"};  // the first line with high bytes decides
    EXPECT_EQ(check(utf8Text).compare(0, advice.size(), advice), 0);
    EXPECT_EQ(check(utf8Text, false).find(advice), std::string::npos);
    EXPECT_EQ(check({"caf\xE9 ", "caf\xC3\xA9"}).find(advice), std::string::npos);
    EXPECT_EQ(check({"ASCII only "}).find(advice), std::string::npos);
    // A text that looks like UTF-8 is worth the advice even without findings.
    EXPECT_EQ(check({"caf\xC3\xA9"}), advice);
}

TEST(CheckReport, GivesTheUtf8AdviceBeforeTheCrlfNote)
{
    const std::string out = check({"\xEF\xBB\xBFTitle\r", "caf\xC3\xA9\r"});
    EXPECT_EQ(out.compare(0, advice.size() + crlf.size(), advice + crlf), 0) << out;
    EXPECT_EQ(out.substr(advice.size() + crlf.size(), 3), "1: ");
}

TEST(CheckReport, KeepsMemoryBoundedAndAdvisesLateWhenItMust)
{
    std::ostringstream out;
    checkReport report(out, true, 100);
    for (int line = 1; line <= 5; line++) {
        report.watch("a long run of plain ASCII\r");
        report.lineMessage(line, "a finding with enough words to fill the hold");
    }
    // Past the limit: the line ends were judged on the lines seen, and the
    // messages went out without waiting for the UTF-8 question.
    const std::string released = out.str();
    EXPECT_EQ(released.compare(0, crlf.size(), crlf), 0) << released;
    EXPECT_NE(released.find("1: a finding"), std::string::npos);
    report.watch("caf\xC3\xA9");
    report.lineMessage(6, "after");
    report.finish();
    EXPECT_EQ(out.str().substr(released.size()), advice + "6: after\n6 findings on 6 lines.\n");
}
