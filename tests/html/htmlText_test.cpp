// The text operations of the HTML generator that need no files: escaping,
// inline translation and the small string utilities, plus the generator's
// refusals.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html/htmlGenerator.h"

using namespace quirn;

namespace {

struct translationCase {
    std::string input;
    std::string expected;
};

// The options the next generator is made with: output name "unit".
options testOptions;

options unitOptions(bool singleFile = false)
{
    options settings = testOptions;
    settings.output = "unit";
    settings.singleFile = singleFile;
    return settings;
}

// A generator that opens no file for what these tests translate.
struct generatorRig {
    // Members initialise in declaration order, so sink, declared last, is built after the log and
    // files it is given.
    explicit generatorRig(bool singleFile = false) : sink(unitOptions(singleFile), log, files) {}
    std::ostringstream messages;
    diagnostics log{messages};
    std::ostringstream standardOutput;
    outputFiles files{standardOutput};
    HTMLGenerationSink sink;
};

class htmlTranslation : public ::testing::Test {
protected:
    void SetUp() override { testOptions = options(); }
    void TearDown() override { testOptions = options(); }
};

TEST(htmlQuoting, escapesMarkupAndControlBytesOnly)
{
    // Bytes below 0x20 other than tab, LF, VT, FF and CR become caret form, the byte plus 0x40:
    // 0x07 gives ^G, 0x1B gives ^[, NUL gives ^@. Bytes from 0x7F up pass unchanged.
    const std::vector<translationCase> cases = {
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"bell\x07", "bell^G"},
        {std::string("\x01\x1b\x1f", 3), "^A^[^_"},
        {std::string("nul\0x", 5), "nul^@x"},
        {"tab\there\r\n\v\f", "tab\there\r\n\v\f"},
        {"\x7f\xe9\xff \"quoted\"", "\x7f\xe9\xff \"quoted\""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(HTMLGenerationSink::quoteHTMLString(c.input), c.expected) << c.input;
}

TEST_F(htmlTranslation, appliesInlineRulesToOneLine)
{
    // Inside "\( ... \)" the underscore and bracket stay as written. A lone "\)" and other
    // backslashes pass through, and a bracket with nothing after it opens no note.
    const std::vector<translationCase> cases = {
        {"The _very_ end", "The <i>very</i> end"},
        {"x\\(a_b[c]\\)y", "x<table bgcolor=\"#FFA0A0\"><tr><td>a_b[c]</table>y"},
        {"a \\) b", "a \\) b"},
        {"back\\slash \\x", "back\\slash \\x"},
        {"x[a", "x[a"},
        {"[", "["},
        {"a  b  c", "a  b  c"},
        {"ab  _c_ d", "ab  <i>c</i> d"},
        {"a [", "a ["},
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"Quoi? \xabOui\xbb Non!\xbb, a:b", "Quoi? \xabOui\xbb Non!\xbb, a:b"},
    };
    for (const auto& c : cases) {
        generatorRig rig;
        EXPECT_EQ(rig.sink.translateHTMLString(c.input), c.expected) << c.input;
    }
}

TEST_F(htmlTranslation, frenchSpacingLeavesReferencesAlone)
{
    testOptions.frenchPunctuation = true;
    // The generator's own references keep their ";": "x >; y" gives "&gt;&nbsp;;", spacing only
    // the author's semicolon. A colon with no space after it, as in "a:b", is left alone, and so
    // is the mathematics.
    const std::vector<translationCase> cases = {
        {"Quoi?", "Quoi&nbsp;?"},
        {"\xabOui\xbb", "\xab&nbsp;Oui&nbsp;\xbb"},
        {"Non!\xbb,", "Non&nbsp;!&nbsp;\xbb,"},
        {"a:b", "a:b"},
        {"Fin: oui; non", "Fin&nbsp;: oui&nbsp;; non"},
        {"\xab \xab", "\xab \xab"},
        {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
        {"x >; y", "x &gt;&nbsp;; y"},
        {"x &amp; y", "x &amp;amp&nbsp;; y"},
        {"\\(a? b\\) c?", "<table bgcolor=\"#FFA0A0\"><tr><td>a? b</table> c&nbsp;?"},
    };
    for (const auto& c : cases) {
        generatorRig rig;
        EXPECT_EQ(rig.sink.translateHTMLString(c.input), c.expected) << c.input;
    }
}

TEST_F(htmlTranslation, italicsAndPassagesCarryAcrossLines)
{
    generatorRig rig;
    HTMLGenerationSink& sink = rig.sink;
    // Open italics and an open mathematics table are state kept in the sink, so the next call
    // closes them.
    EXPECT_EQ(sink.translateHTMLString("begin _italic"), "begin <i>italic");
    EXPECT_EQ(sink.translateHTMLString("still italic_ done"), "still italic</i> done");
    EXPECT_EQ(sink.translateHTMLString("math \\(x_"), "math <table bgcolor=\"#FFA0A0\"><tr><td>x_");
    EXPECT_EQ(sink.translateHTMLString("[y]\\) _z_"), "[y]</table> <i>z</i>");
}

// What a passage leaves open closes before its closing markup: a note as its
// bracket would close it, then italics, which the next passage line reopens.
TEST_F(htmlTranslation, passageEndsCloseNotesAndItalics)
{
    // Yields no lines, so everything the sink receives comes from the put calls below.
    struct idleSource : textSource {
        std::string componentName() const override { return "idleSource"; }
        bool get(std::string&) override { return false; }
    } source;
    generatorRig rig(true);
    source | rig.sink;
    rig.sink.put("A-");
    rig.sink.put("F-");
    rig.sink.put("G-");
    // Each line is a state letter, a one-character mark, then the text. The first passage ends
    // with a note and italics open. In the second, the carried italics reopen at the line start
    // and its "_" closes them.
    for (const char* line : {"I{", "I _a [b", "I}", "J{", "J     c_", "J}", "T-"}) rig.sink.put(line);
    rig.files.closeAll(rig.log);
    std::ifstream in("unit.html", std::ios::binary);
    std::ostringstream html;
    html << in.rdbuf();
    EXPECT_NE(html.str().find("<p align=\"justify\">\n<i>a<span style=\"background-color: #FFFFA0\">[<small><font "
                              "face=\"Helvetica, Arial\">b\n</font></small>]</span></i>\n</p>"),
              std::string::npos)
        << html.str();
    EXPECT_NE(html.str().find("<blockquote>\n<i>    c</i>\n</blockquote>"), std::string::npos) << html.str();
    // One message for each thing closed at the passage end, the note before the italics, matching
    // the order of the closing markup.
    EXPECT_EQ(rig.messages.str(),
              "0: Footnote not closed at end of passage.\n0: Italics not closed at end of passage.\n");
    std::remove("unit.html");
}

TEST_F(htmlTranslation, singleFileNotesStayInline)
{
    generatorRig rig(true);
    HTMLGenerationSink& sink = rig.sink;
    // In single-file output the note stays inline, and the space before its bracket is dropped.
    EXPECT_EQ(sink.translateHTMLString("See [note] here."),
              "See<span style=\"background-color: #FFFFA0\">[<small><font face=\"Helvetica, Arial\">note"
              "</font></small>]</span> here.");
    // The italic state is put aside for the note and restored after it.
    EXPECT_EQ(sink.translateHTMLString("_a [b _c_] d_"),
              "<i>a<span style=\"background-color: #FFFFA0\">[<small><font face=\"Helvetica, Arial\">b <i>c</i>"
              "</font></small>]</span> d</i>");
    // An italic span opened in the note ends with it, and the text's own state returns.
    EXPECT_EQ(sink.translateHTMLString("_a [b _c] d_"),
              "<i>a<span style=\"background-color: #FFFFA0\">[<small><font face=\"Helvetica, Arial\">b <i>c</i>"
              "</font></small>]</span> d</i>");
    // The test for room after the bracket is made at the space: "x [a" opens.
    EXPECT_EQ(sink.translateHTMLString("x  [ab"),
              "x<span style=\"background-color: #FFFFA0\">[<small><font face=\"Helvetica, Arial\">ab");
    // The note opened by the previous call is closed by this "]", so note state also carries
    // between calls.
    EXPECT_EQ(sink.translateHTMLString("end] x [a"),
              "end</font></small>]</span> x<span style=\"background-color: #FFFFA0\">[<small><font "
              "face=\"Helvetica, Arial\">a");
}

TEST(htmlUtilities, pruneIndentLinesInAndElideNewLines)
{
    // Only leading spaces go: tabs and trailing spaces stay, and a text of spaces alone becomes
    // empty.
    EXPECT_EQ(HTMLGenerationSink::pruneIndent("   Title  "), "Title  ");
    EXPECT_EQ(HTMLGenerationSink::pruneIndent("Title"), "Title");
    EXPECT_EQ(HTMLGenerationSink::pruneIndent("\tTab"), "\tTab");
    EXPECT_EQ(HTMLGenerationSink::pruneIndent("   "), "");

    EXPECT_EQ(HTMLGenerationSink::linesIn(""), 0);
    EXPECT_EQ(HTMLGenerationSink::linesIn("I\nII\n"), 2);

    // Newlines become spaces, and trailing blank or space-only lines vanish: "a\n\n  \n" gives
    // "a".
    EXPECT_EQ(HTMLGenerationSink::elideNewLines("CHAPTER\nONE\n"), "CHAPTER ONE");
    EXPECT_EQ(HTMLGenerationSink::elideNewLines("a\n\n  \n"), "a");
    EXPECT_EQ(HTMLGenerationSink::elideNewLines(""), "");
}

TEST(htmlUtilitiesDeathTest, pruneIndentRefusesEmptyText)
{
    // The second argument is a regular expression that the dying process's error output must
    // match.
    EXPECT_DEATH(HTMLGenerationSink::pruneIndent(""), "s!=\"\"");
}

TEST(htmlGenerator, refusesStandardOutput)
{
    options settings;
    std::ostringstream messages, standardOutput;
    diagnostics log(messages);
    outputFiles files(standardOutput);
    try {
        // Default options must be refused by the constructor, with status 1.
        HTMLGenerationSink sink(settings, log, files);
        ADD_FAILURE() << "made a generator for the standard output";
    } catch (const runFailure& failure) {
        EXPECT_EQ(failure.status(), 1);
        EXPECT_EQ(std::string(failure.what()), "Cannot write HTML document set to standard output.");
    }
}

TEST(htmlGenerator, stopsOnStatesTheParserNeverSends)
{
    // Each put must throw, naming the state and then its mark: "D{" gives "*** State Poss Title {
    // not handled in HTMLGenerationSink ***".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"B ", "B4 Title"},  {"D{", "Poss Title"}, {"E}", "Title mark"}, {"H-", "Par break"},
        {"N ", "Poss Chap"}, {"Q-", "Chap mark"},  {"S}", "End para"},
    };
    for (const auto& c : cases) {
        generatorRig rig;
        try {
            rig.sink.put(c.first);
            ADD_FAILURE() << c.first << " was handled";
        } catch (const runFailure& failure) {
            EXPECT_EQ(failure.status(), 1);
            EXPECT_EQ(std::string(failure.what()),
                      "*** State " + c.second + " " + c.first[1] + " not handled in HTMLGenerationSink ***");
        }
    }
}

}  // namespace
