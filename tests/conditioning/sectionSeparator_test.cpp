// Routing of prologue, body and epilogue, and the one end of input that each
// distinct destination must receive.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conditioning/sectionSeparator.h"
#include "stageHarness.h"

using namespace quirn;

using harness::listSource;
using harness::recordingSink;
using lines = std::vector<std::string>;

namespace {

const std::string SEP = "<><><><><><><><><><><><><><><><><><><><><><><><><><><><><><><><><><>";

enum destinations { None, PrologueOnly, EpilogueOnly, Both, Shared };

// Runs INPUT through a separator whose body goes to sink B and whose
// prologue and epilogue go to P and E as WIRING says (Shared: P takes both),
// and returns the journal of everything that reached them, in order.
lines separate(const lines& input, destinations wiring)
{
    lines journal;
    recordingSink prologue("P", journal), body("B", journal), epilogue("E", journal);
    sectionSeparatorSquid separator(nullptr, nullptr);
    listSource source(input);
    source | separator | body;
    if (wiring == PrologueOnly || wiring == Both || wiring == Shared) separator.setPrologueProcessor(&prologue);
    if (wiring == EpilogueOnly || wiring == Both) separator.setEpilogueProcessor(&epilogue);
    if (wiring == Shared) separator.setEpilogueProcessor(&prologue);
    source.send();
    return journal;
}

}  // namespace

TEST(SectionSeparatorSquid, RoutesSectionsAndEndsEachDestinationOnce)
{
    struct routingCase {
        const char* what;
        lines input;
        destinations wiring;
        lines journal;
    } cases[] = {
        // No separator: everything is prologue, the body is empty.
        {"none, no destinations", {"a", "b"}, None, {"B eof"}},
        {"none, both", {"a", "b"}, Both, {"P a", "P b", "P eof", "B eof", "E eof"}},
        {"none, shared", {"a", "b"}, Shared, {"P a", "P b", "P eof", "B eof"}},
        {"none, epilogue only", {"a"}, EpilogueOnly, {"B eof", "E eof"}},
        {"empty input, shared", {}, Shared, {"P eof", "B eof"}},
        // One separator: prologue and body; the epilogue is empty.
        {"one, no destinations", {"p", SEP, "b"}, None, {"B b", "B eof"}},
        {"one, both", {"p", SEP, "b"}, Both, {"P p", "P eof", "B b", "B eof", "E eof"}},
        {"one, shared", {"p", SEP, "b"}, Shared, {"P p", "B b", "B eof", "P eof"}},
        {"one, prologue only", {"p", SEP, "b"}, PrologueOnly, {"P p", "P eof", "B b", "B eof"}},
        {"separator first: empty prologue", {SEP, "b"}, PrologueOnly, {"P eof", "B b", "B eof"}},
        // Two: the body ends at the second separator, before any epilogue line.
        {"two, no destinations", {"p", SEP, "b", SEP, "e"}, None, {"B b", "B eof"}},
        {"two, both", {"p", SEP, "b", SEP, "e"}, Both, {"P p", "P eof", "B b", "B eof", "E e", "E eof"}},
        {"two, shared", {"p", SEP, "b", SEP, "e"}, Shared, {"P p", "B b", "B eof", "P e", "P eof"}},
        {"two, epilogue only", {"p", SEP, "b", SEP, "e"}, EpilogueOnly, {"B b", "B eof", "E e", "E eof"}},
        {"two, empty sections", {SEP, SEP}, Both, {"P eof", "B eof", "E eof"}},
        // A third separator is an ordinary epilogue line.
        {"three, both",
         {"p", SEP, "b", SEP, "e", SEP, "f"},
         Both,
         {"P p", "P eof", "B b", "B eof", "E e", "E " + SEP, "E f", "E eof"}},
        {"three, shared", {SEP, "b", SEP, SEP}, Shared, {"B b", "B eof", "P " + SEP, "P eof"}},
    };
    for (const routingCase& c : cases) EXPECT_EQ(separate(c.input, c.wiring), c.journal) << c.what;
}

TEST(SectionSeparatorSquid, SeparatesOnlyOnTheExactLine)
{
    const lines nearMisses = {SEP + "<>", SEP.substr(2), " " + SEP, SEP + " ", SEP.substr(0, 67), "<>" + SEP.substr(1)};
    lines input = {SEP};
    input.insert(input.end(), nearMisses.begin(), nearMisses.end());
    lines expected;
    for (const std::string& line : nearMisses) expected.push_back("B " + line);
    expected.push_back("B eof");
    EXPECT_EQ(separate(input, None), expected);
}

TEST(SectionSeparatorSquid, CountsEveryLineItForwards)
{
    lines journal;
    recordingSink prologue("P", journal), body("B", journal);
    sectionSeparatorSquid separator(&prologue, nullptr);
    listSource source({"p", "q", SEP, "b", SEP, "dropped"});
    source | separator | body;
    source.send();
    EXPECT_EQ(separator.getLineNumber(), 3);
    EXPECT_EQ(source.getLineNumber(), 6);
}

// A text with lines but no separator has nothing to typeset: said once, at
// its end; not for an empty text, nor once a separator has been seen.
TEST(SectionSeparatorSquid, ReportsATextWithoutSeparatorOnce)
{
    const std::string message = "No separator line: the whole text was read as prologue; nothing to typeset. "
                                "Use --import to lay out a downloaded etext.\n";
    struct reportCase {
        const char* what;
        lines input;
        destinations wiring;
        std::string messages;
    } cases[] = {
        {"lines, no destinations", {"a", "", "b"}, None, message},
        {"lines, shared prologue file", {"a"}, Shared, message},
        {"a blank line only", {""}, None, message},
        {"empty text", {}, Both, ""},
        {"one separator", {"p", SEP, "b"}, None, ""},
        {"separator only", {SEP}, None, ""},
        {"two separators", {"p", SEP, "b", SEP, "e"}, Both, ""},
    };
    for (const reportCase& c : cases) {
        std::ostringstream stream;
        diagnostics log(stream);
        lines journal;
        recordingSink prologue("P", journal), body("B", journal), epilogue("E", journal);
        sectionSeparatorSquid separator(nullptr, nullptr);
        separator.reportMissingSeparator(log);
        listSource source(c.input);
        source | separator | body;
        if (c.wiring == Both || c.wiring == Shared) separator.setPrologueProcessor(&prologue);
        if (c.wiring == Both) separator.setEpilogueProcessor(&epilogue);
        if (c.wiring == Shared) separator.setEpilogueProcessor(&prologue);
        source.send();
        EXPECT_EQ(stream.str(), c.messages) << c.what;
    }
}
