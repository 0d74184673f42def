// Line classification, special command dissection, the body parser's
// decisions and its log format.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parser/bodyParser.h"
#include "parser/parserLog.h"
#include "text/specialLine.h"

using namespace quirn;

namespace {

// Keeps every line it receives and counts eof calls; nothing is passed further.
class collectSink : public textSink {
public:
    std::string componentName() const override { return "collectSink"; }
    void put(std::string line) override { lines.push_back(line); }
    void eof() override { eofs++; }
    std::vector<std::string> lines;
    int eofs = 0;
};

// Runs LINES through a parser with FILTER and returns its log, one entry
// per tagged line, trailing blanks removed for readability.
std::vector<std::string> parse(const std::vector<std::string>& lines, const std::string& filter = "LaTeX")
{
    // A new parser on each call, so nothing held from one book reaches the next.
    etextBodyParserFilter parser;
    // Only specials whose type matches FILTER are kept, as the special-command test shows; the
    // others are dropped.
    parser.setSpecialFilter(filter);
    parserDiagnosticFilter log;
    collectSink sink;
    // The log sits between parser and sink and turns each tagged line into one readable row.
    parser | log | sink;
    for (const auto& line : lines) parser.put(line);
    // eof makes the parser settle everything it still holds; the closing "- End text" row comes
    // from this call.
    parser.eof();
    // eof must reach the sink exactly once, passing through the log.
    EXPECT_EQ(sink.eofs, 1);
    // For an all-blank line find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // line is erased.
    for (auto& line : sink.lines) line.erase(line.find_last_not_of(' ') + 1);
    return sink.lines;
}

// A content line as the log shows it: two blanks, the kind's name filled to
// twelve columns, the text.
std::string row(const std::string& name, const std::string& text)
{
    // For "Title" (five characters) seven blanks follow, making a fourteen-column prefix, while
    // "Declarations" has twelve characters and gets no fill. The text keeps its own indentation,
    // which is why Blockquote rows show four extra blanks.
    return "  " + name + std::string(12 - name.size(), ' ') + text;
}

// Front-matter lines for the book tests: centredTitle above titleRule is read as a title, and
// centredWord above chapterRule as a chapter number.
const std::string centredTitle = "                             THREE FABLES";
const std::string titleRule = "                             ============";
const std::string chapterRule = "                                -----";
const std::string centredWord = "                                  I";

}  // namespace

// The class depends on leading blanks, gaps and width. Unindented lines are Text, even a rule. One
// blank gives RagRight. Two blanks with a three-blank gap give Table, but with only a double gap
// they give Centred. Three blanks give Centred, unless a rule of at least three '=' (TitleMark) or
// '-' (ChapMark) follows, and '-' rules count with two blanks too. Four blanks give Blockquote,
// and six bare blanks give Centred. At seventy columns an indented line is RagLeft (five blanks
// plus 65 bytes), but at 71 it is Centred.
TEST(ClassifyLine, LayoutClasses)
{
    struct {
        std::string line;
        bodyState expected;
    } cases[] = {
        {"", bodyState::ParBreak},
        {"Unindented text", bodyState::Text},
        {"=====", bodyState::Text},
        {" one space", bodyState::RagRight},
        {" " + std::string(69, 'x'), bodyState::RagRight},
        {"  two   with gap", bodyState::Table},
        {"  two with single  and double", bodyState::Centred},
        {"    four spaces", bodyState::Blockquote},
        {"    four   with gap", bodyState::Blockquote},
        {"   three", bodyState::Centred},
        {"   ===", bodyState::TitleMark},
        {"   ==", bodyState::Centred},
        {"   ---", bodyState::ChapMark},
        {"  ---", bodyState::ChapMark},
        {"   -=-", bodyState::Centred},
        {"   word ---", bodyState::Centred},
        {"     " + std::string(65, 'x'), bodyState::RagLeft},
        {"     " + std::string(66, 'x'), bodyState::Centred},
        {"  " + std::string(68, 'x'), bodyState::RagLeft},
        {"     " + std::string(65, '='), bodyState::RagLeft},
        {"      ", bodyState::Centred},
        {std::string(70, ' '), bodyState::RagLeft},
    };
    for (const auto& c : cases)
        EXPECT_EQ(etextBodyParserFilter::classifyLine(c.line), c.expected) << '"' << c.line << '"';
}

// A line is special only when the marker starts it, possibly after blanks, and another marker ends
// it exactly. A trailing blank or a leading 'x' disqualifies it. The type runs from after
// "Special:" to the first blank; with no blank it is the rest of the line. The command lies
// between that blank and the final marker and may itself contain a marker. Dissection also works
// on non-special lines: the type " - invalid -" appears only when "Special:" is absent.
TEST(SpecialCommands, RecognisedAndDissected)
{
    const std::string m = "<><><>Special:";
    struct {
        std::string line;
        bool special;
        std::string type;
        std::string command;
    } cases[] = {
        {m + "HTML <hr><><><>", true, "HTML", "<hr>"},
        {"  " + m + "LaTeX \\newpage<><><>", true, "LaTeX", "\\newpage"},
        {m + " HTML <hr><><><>", true, "", "<hr>"},
        {m + "HTML<><><>", true, "HTML<><><>", ""},
        {m + "Palm a b <><><> c<><><>", true, "Palm", "a b <><><> c"},
        {m + "HTML <hr><><><> ", false, "HTML", "<hr>"},
        {"x" + m + "HTML <hr><><><>", false, "HTML", "<hr>"},
        {m + "HTML <hr>", false, "HTML", ""},
        {"plain text", false, " - invalid -", ""},
        {"", false, " - invalid -", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(specialLine::isSpecial(c.line), c.special) << c.line;
        EXPECT_EQ(etextBodyParserFilter::specialType(c.line), c.type) << c.line;
        EXPECT_EQ(etextBodyParserFilter::specialCommand(c.line), c.command) << c.line;
    }
}

// A centred line above a '=' rule becomes the title, and the next centred run the author. A
// centred line above a '-' rule becomes the chapter number, and the next centred run the chapter
// name. The rules themselves leave no row; blank lines close blocks, and "{" and "}" rows bracket
// each block.
TEST(BodyParser, TypicalBook)
{
    EXPECT_EQ(parse({centredTitle, titleRule, "", "                          retold after Aesop", "", centredWord,
                     chapterRule, "                        The Fox", "", "First line.", "Second line.", "",
                     "    Quoted one.", "    Quoted two.", ""}),
              (std::vector<std::string>{"- Begin text",
                                        "{ Title",
                                        row("Title", centredTitle),
                                        "} Title",
                                        "{ Author",
                                        row("Author", "                          retold after Aesop"),
                                        "} Author",
                                        "{ Chap num",
                                        row("Chap num", centredWord),
                                        "} Chap num",
                                        "{ Chap name",
                                        row("Chap name", "                        The Fox"),
                                        "} Chap name",
                                        "{ Text",
                                        "  Text        First line.",
                                        "  Text        Second line.",
                                        "} Text",
                                        "{ Blockquote",
                                        "  Blockquote      Quoted one.",
                                        "  Blockquote      Quoted two.",
                                        "} Blockquote",
                                        "- End text"}));
}

// Without any rule, Title and Author are marked absent with "-" rows, and the centred line becomes
// an ordinary Centred block.
TEST(BodyParser, CentredLinesWithoutRuleAreNoTitle)
{
    EXPECT_EQ(parse({centredWord, "", "Text."}),
              (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Centred", row("Centred", centredWord),
                                        "} Centred", "{ Text", "  Text        Text.", "} Text", "- End text"}));
    // Straight into a chapter rule: the centred lines are a chapter number.
    EXPECT_EQ(parse({centredWord, chapterRule, "", "Text."}),
              (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Chap num",
                                        row("Chap num", centredWord), "} Chap num", "- Chap name", "{ Text",
                                        "  Text        Text.", "} Text", "- End text"}));
}

// In each case a "-" row appears for a front-matter part as soon as the lines show it cannot come.
TEST(BodyParser, FrontMatterDecisions)
{
    // A rule first: no title; the centred line after it is the author.
    EXPECT_EQ(parse({titleRule, "", centredWord, "", "Text."}),
              (std::vector<std::string>{"- Begin text", "- Title", "{ Author", row("Author", centredWord), "} Author",
                                        "{ Text", "  Text        Text.", "} Text", "- End text"}));
    // A title followed by a paragraph: no author.
    EXPECT_EQ(parse({centredTitle, titleRule, "", "Text."}),
              (std::vector<std::string>{"- Begin text", "{ Title", row("Title", centredTitle), "} Title", "- Author",
                                        "{ Text", "  Text        Text.", "} Text", "- End text"}));
    // Two author runs: the second is an ordinary centred block.
    EXPECT_EQ(
        parse({centredTitle, titleRule, centredWord, "", centredWord, "", "Text."}),
        (std::vector<std::string>{"- Begin text", "{ Title", row("Title", centredTitle), "} Title", "{ Author",
                                  row("Author", centredWord), "} Author", "{ Centred", row("Centred", centredWord),
                                  "} Centred", "{ Text", "  Text        Text.", "} Text", "- End text"}));
    // Two rules in a row: the second, after the title's, is held as centred.
    EXPECT_EQ(parse({titleRule, titleRule, ""}),
              (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Centred", row("Centred", titleRule),
                                        "} Centred", "- End text"}));
}

// With no centred line above the rule, the chapter number is absent. The blank line after the rule
// also rules out a name, so the later centred line is an ordinary Centred block.
TEST(BodyParser, ChapterNameMustFollowTheRule)
{
    EXPECT_EQ(parse({"Text.", "", chapterRule, "", centredWord, ""}),
              (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Text", "  Text        Text.",
                                        "} Text", "- Chap num", "- Chap name", "{ Centred", row("Centred", centredWord),
                                        "} Centred", "- End text"}));
}

// A change of class closes one block and opens another. Once a Table starts, unindented and
// indented lines join it until a blank line, and then " Rag." starts RagRight.
TEST(BodyParser, BlocksChangeWithClassAndTablesSwallowLines)
{
    EXPECT_EQ(parse({"Text.", "    Quote.", "  a   b", "Joins the table.", "    So does this.", "", " Rag."}),
              (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Text", "  Text        Text.",
                                        "} Text", "{ Blockquote", "  Blockquote      Quote.", "} Blockquote", "{ Table",
                                        "  Table         a   b", "  Table       Joins the table.",
                                        "  Table           So does this.", "} Table", "{ Rag right",
                                        "  Rag right    Rag.", "} Rag right", "- End text"}));
    // A held group of centred lines goes out before a rule of '=' starts a new one.
    EXPECT_EQ(parse({"Text.", "", centredWord, titleRule, chapterRule}),
              (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Text", "  Text        Text.",
                                        "} Text", "{ Centred", row("Centred", centredWord), "} Centred", "{ Chap num",
                                        row("Chap num", titleRule), "} Chap num", "- Chap name", "- End text"}));
}

// Before the title, kept specials are gathered as Declarations, and the blank line splits them
// into two blocks. With the HTML filter the second LaTeX special is dropped, leaving one block.
// After the title, a kept special stays inside its Text block, and one that doesn't match is
// dropped.
TEST(BodyParser, SpecialCommandsAreFilteredAndGatheredBeforeTheTitle)
{
    const std::string latex = "<><><>Special:LaTeX \\newpage<><><>";
    const std::string html = "  <><><>Special:HTML <hr><><><>";
    std::vector<std::string> book = {latex, html, "", latex, centredTitle, titleRule, "", "One", latex, "two", ""};
    EXPECT_EQ(
        parse(book, "LaTeX"),
        (std::vector<std::string>{"- Begin text", "{ Declarations", row("Declarations", latex), "} Declarations",
                                  "{ Declarations", row("Declarations", latex), "} Declarations", "{ Title",
                                  row("Title", centredTitle), "} Title", "- Author", "{ Text", "  Text        One",
                                  "  Text        " + latex, "  Text        two", "} Text", "- End text"}));
    EXPECT_EQ(parse(book, "HTML"),
              (std::vector<std::string>{"- Begin text", "{ Declarations", row("Declarations", html), "} Declarations",
                                        "{ Title", row("Title", centredTitle), "} Title", "- Author", "{ Text",
                                        "  Text        One", "  Text        two", "} Text", "- End text"}));
    // A blank after "Special:" makes the type empty, so the LaTeX filter drops the line.
    EXPECT_EQ(parse({"<><><>Special: LaTeX x<><><>", "One"}, "LaTeX"),
              (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Text", "  Text        One", "} Text",
                                        "- End text"}));
    // With "*" every special passes, laid out as its indentation says after the title.
    EXPECT_EQ(parse({"One", html}, "*"),
              (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Text", "  Text        One", "} Text",
                                        "{ Centred", row("Centred", html), "} Centred", "- End text"}));
}

TEST(BodyParser, EndOfInputKeepsEverythingHeld)
{
    // Empty input gives only "- End text", and blank lines alone give "- Begin text" but no Title
    // or Author rows, since nothing was decided.
    EXPECT_EQ(parse({}), (std::vector<std::string>{"- End text"}));
    EXPECT_EQ(parse({"", ""}), (std::vector<std::string>{"- Begin text", "- End text"}));
    // A book ending on a centred line keeps it.
    EXPECT_EQ(
        parse({"Text.", "", centredWord}),
        (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Text", "  Text        Text.", "} Text",
                                  "{ Centred", row("Centred", centredWord), "} Centred", "- End text"}));
    EXPECT_EQ(parse({centredWord}), (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Centred",
                                                              row("Centred", centredWord), "} Centred", "- End text"}));
    // Open blocks are closed, and a pending author or chapter name is settled.
    EXPECT_EQ(parse({centredTitle, titleRule}),
              (std::vector<std::string>{"- Begin text", "{ Title", row("Title", centredTitle), "} Title", "- Author",
                                        "- End text"}));
    EXPECT_EQ(parse({"Text.", "", centredWord, chapterRule}),
              (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Text", "  Text        Text.",
                                        "} Text", "{ Chap num", row("Chap num", centredWord), "} Chap num",
                                        "- Chap name", "- End text"}));
    EXPECT_EQ(parse({"  a   b"}), (std::vector<std::string>{"- Begin text", "- Title", "- Author", "{ Table",
                                                            "  Table         a   b", "} Table", "- End text"}));
}

// Tag rows are the tag character, a blank and the state's name filled to twelve columns, so "Begin
// text" keeps two trailing blanks. Body rows are two blanks, the filled name and the text with its
// own blanks. Unlike parse(), nothing here is trimmed.
TEST(ParserLog, ColumnsAndFilling)
{
    parserDiagnosticFilter log;
    collectSink sink;
    log | sink;
    log.put(makeTaggedLine(bodyState::BeginText, tagFlag::Void));
    log.put(makeTaggedLine(bodyState::Text, tagFlag::Begin));
    log.put(makeTaggedLine(bodyState::Declarations, tagFlag::Body, "<><><>Special:HTML x<><><>"));
    log.put(makeTaggedLine(bodyState::Title, tagFlag::Body, "   Spaced"));
    log.put(makeTaggedLine(bodyState::EndText, tagFlag::Void));
    EXPECT_EQ(sink.lines,
              (std::vector<std::string>{"- Begin text  ", "{ Text        ", "  Declarations<><><>Special:HTML x<><><>",
                                        "  Title          Spaced", "- End text    "}));
}
