// The LaTeX generator's pure pieces: the quoting of text lines, with its
// state carried from line to line, and the document it writes for tagged
// line streams that the parser would not produce in a whole run.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../fuzz/documentChecks.h"
#include "latex/latexGenerator.h"
#include "parser/taggedLine.h"
#include "pipeline/textComponent.h"

using namespace quirn;

namespace {

// Yields no lines: get reports false at once. It exists only so the generator has an upstream to
// be joined behind, whose line number (0) prefixes every message.
class silentSource : public textSource {
public:
    std::string componentName() const override { return "silentSource"; }
    bool get(std::string&) override { return false; }
};

// Keeps a copy of every line the generator emits, in order, so tests can index the output by
// position.
class recordingSink : public textSink {
public:
    std::string componentName() const override { return "recordingSink"; }
    void put(std::string line) override
    {
        // The line is stored before it is handed on, so the record holds it exactly as emitted,
        // whatever the base put does with its own copy.
        lines.push_back(line);
        textSink::put(line);
    }
    std::vector<std::string> lines;
};

// Default options, with a date of the length ctime writes.
options datedOptions()
{
    // Every other option keeps its default; only the date is filled in.
    options settings;
    // Twenty-four characters, as ctime writes them without the newline; generate checks the dated
    // comment's length against this.
    settings.runDate = "Mon Dec 14 01:07:38 2026";
    return settings;
}

// The options the next rig's generator is made with.
options testOptions = datedOptions();

// A generator joined behind a source (its messages are labelled with the
// source's line number, 0 here) and in front of a recording sink.
struct rig {
    // The default argument reads testOptions each time a rig is built, so a test that sets
    // testOptions before making a rig changes that rig only. The generator is given log, which is
    // declared and so constructed before it; reordering the fields would hand it an unbuilt
    // diagnostics.
    explicit rig(const options& settings = testOptions) : generator(settings, log)
    {
        // Joined source first, then sink, so the generator sits between the two.
        source | generator;
        generator | sink;
    }
    std::ostringstream messages;
    // Declared after messages so the stream exists before the diagnostics that writes into it.
    diagnostics log{messages};
    silentSource source;
    LaTeXGenerationFilter generator;
    recordingSink sink;
};

class LaTeXGeneratorTest : public ::testing::Test {
protected:
    // Restores the dated defaults after each test, so a setting such as French punctuation, babel
    // or verbose made by one test never reaches the rigs of the next.
    void TearDown() override { testOptions = datedOptions(); }
};

// One quoting scenario. what labels the failure trace, lines are fed in order to one generator,
// expected holds the result for each line, and messages is the exact diagnostics text, empty
// unless a case names one.
struct quoteCase {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    std::string messages = "";
};

// Each case gets a fresh rig. State such as open italics, notes, mathematics or quote alternation
// carries from line to line within a case, but never from one case into the next.
void runQuoteCases(const std::vector<quoteCase>& cases)
{
    for (const quoteCase& c : cases) {
        SCOPED_TRACE(c.what);
        rig r;
        std::vector<std::string> actual;
        // Calls quoteLaTeXString directly, line by line, without the tagged-line handling of put.
        for (const std::string& line : c.lines) actual.push_back(r.generator.quoteLaTeXString(line));
        // Read only after every line has been quoted, so reports made on any line of the case are
        // included.
        std::string messages = r.messages.str();
        EXPECT_EQ(actual, c.expected);
        EXPECT_EQ(messages, c.messages);
    }
}

// The report for a closing bracket with no note open. The leading 0 is the silent source's line
// number.
const std::string mismatch = "0: Mismatched end of footnote (\"]\") bracket.\n";

TEST_F(LaTeXGeneratorTest, QuotesTextByEachRuleInItsOrder)
{
    runQuoteCases({
        {"italics", {"a _word_ b"}, {"a {\\it word} b"}},
        {"italics stay open across lines", {"_open", "still_ done"}, {"{\\it open", "still} done"}},
        {"one blank before a note is absorbed", {"word [note] x"}, {"word\\footnote{note} x"}},
        {"two blanks are absorbed", {"word  [note]"}, {"word\\footnote{note}"}},
        {"three blanks leave one", {"word   [note]"}, {"word \\footnote{note}"}},
        {"a bracket last on the line opens nothing", {"end [", "x]"}, {"end [", "x]"}, mismatch},
        {"a bare bracket second to last opens nothing", {"word[x", "y]"}, {"word[x", "y]"}, mismatch},
        {"the blank form is tested at the blank", {"a [b", "c]"}, {"a\\footnote{b", "c}"}},
        {"a note runs over lines", {"a [one", "two] b"}, {"a\\footnote{one", "two} b"}},
        {"nested notes", {"[a [b] c] d"}, {"\\footnote{a\\footnote{b} c} d"}},
        {"a stray bracket stays, and a note still opens", {"x] [y]"}, {"x]\\footnote{y}"}, mismatch},
        {"dashes", {"a--b---c----d"}, {"a---b----c------d"}},
        {"ellipses", {"wait... more.... end..."}, {"wait\\ldots\\  more\\ldots\\ . end\\ldots\\ "}},
        {"two periods", {"a.. b"}, {"a.. b"}},
        {"quotes alternate across lines", {"\"a\" \"b", "c\""}, {"``a'' ``b", "c''"}},
        {"tilde and caret", {"a~b^c"}, {"a\\verb+~+b\\verb+^+c"}},
        {"signs set in mathematics", {"a|b<c>d"}, {"a$|$b$<$c$>$d"}},
        {"escaped characters", {"$5 & 10% #1 {x}"}, {"\\$5 \\& 10\\% \\#1 \\{x\\}"}},
        {"a backslash that opens no mathematics is copied", {"a\\b \\"}, {"a\\b \\"}},
        {"mathematics switches the text rules off",
         {"\\(x_1^{2} < y | [a] -- ... \"q\"\\) _i_"},
         {"\\(x_1^{2} < y | [a] -- ... \"q\"\\) {\\it i}"}},
        {"mathematics still escapes $&%# and writes the tilde",
         {"\\(a$b&c%d#e~f\\)"},
         {"\\(a\\$b\\&c\\%d\\#e\\verb+~+f\\)"}},
        {"mathematics carries over lines", {"\\(a_1", "b_2\\) _c_"}, {"\\(a_1", "b_2\\) {\\it c}"}},
        {"white-space controls are copied", {"a\tb\x0b"}, {"a\tb\x0b"}},
        {"other controls in caret notation", {std::string("\x01x\x1b\x1c", 4)}, {"\\verb+^A+x\\verb+^[+\\verb+^\\+"}},
        {"a zero byte", {std::string("a\0b", 3)}, {"a\\verb+^@+b"}},
        {"delete and C1 controls are dropped, the no-break space is a tie", {"a\x7f\x85\xa0z"}, {"a~z"}},
        {"a no-break space in mathematics",
         {"\\(a\xa0"
          "b\\)"},
         {"\\(a~b\\)"}},
        {"Latin-1 in LaTeX forms", {"\xe9\xa3\xd0\xec\xbf"}, {"\\'{e}{\\pounds}Eth\\`{\\i}?`"}},
        {"Latin-1 inside mathematics is boxed", {"\\(a\xf7 \xe9\\)"}, {"\\(a\\mbox{$\\div$} \\mbox{\\'{e}}\\)"}},
        {"French punctuation is off by default", {"Quoi ? Non!"}, {"Quoi ? Non!"}},
    });
}

TEST_F(LaTeXGeneratorTest, ABackslashNeverJoinsTheMarkupAfterIt)
{
    // A backslash in the text is written as \textbackslash{} when the next character would
    // otherwise be read as markup, so the character after it keeps its own rule. Escapes the text
    // already wrote, such as \%, are copied unchanged. Inside mathematics the backslash becomes
    // \backslash{}.
    runQuoteCases({
        {"before a closing bracket",
         {"[\\]", "[/\\] x"},
         {"\\footnote{\\textbackslash{}}", "\\footnote{/\\textbackslash{}} x"}},
        {"before a stray bracket", {"a\\] b"}, {"a\\textbackslash{}] b"}, mismatch},
        {"before a bracket that opens no note", {"a\\["}, {"a\\textbackslash{}["}},
        {"a closing parenthesis outside mathematics, an opening one inside",
         {"a \\) b \\(x \\( y\\)"},
         {"a \\textbackslash{}) b \\(x \\backslash{}( y\\)"}},
        {"before a note, blanks absorbed",
         {"\\[ab] \\ [c]"},
         {"\\textbackslash{}\\footnote{ab} \\textbackslash{}\\footnote{c}"}},
        {"before italics, a dash, a quote and a tilde",
         {"\\_a_ \\-- \\\" \\~"},
         {"\\textbackslash{}{\\it a} \\textbackslash{}--- \\textbackslash{}`` \\textbackslash{}\\verb+~+"}},
        {"before a Latin-1 character and a no-break space",
         {"\\\xe9 \\\xa0"},
         {"\\textbackslash{}\\'{e} \\textbackslash{}~"}},
        {"before the backslash that opens mathematics", {"\\\\(x\\)"}, {"\\textbackslash{}\\(x\\)"}},
        {"inside mathematics", {"\\(a\\~\\)"}, {"\\(a\\backslash{}\\verb+~+\\)"}},
        {"an escape the text already wrote", {"50\\% \\$1 \\{x\\} \\(\\#\\)"}, {"50\\% \\$1 \\{x\\} \\(\\#\\)"}},
        {"a command, a line break and a control space are the text's own",
         {"\\emph x\\\\[y] \\ z\\"},
         {"\\emph x\\\\\\footnote{y} \\ z\\"}},
    });
}

TEST_F(LaTeXGeneratorTest, WritesTheArgumentFormsInsideFootnotes)
{
    // Inside a note the argument forms (\textasciitilde{}, \textasciicircum{}) replace \verb. The
    // last case shows the same tilde returning to \verb+~+ once the note has closed: "a
    // [b~c^d\x01]~".
    runQuoteCases({
        {"tilde, caret and control byte in a note",
         {"a [b~c^d\x01]~"},
         {"a\\footnote{b\\textasciitilde{}c\\textasciicircum{}d\\textasciicircum{}A}\\verb+~+"}},
        {"control letters that LaTeX reads specially",
         {std::string("[\x1c\x1e\x1f]", 5)},
         {"\\footnote{\\textasciicircum{}\\textbackslash{}\\textasciicircum{}\\textasciicircum{}\\textasciicircum{}\\_"
          "}"}},
        {"mathematics inside a note", {"[\\(a~b\\)]"}, {"\\footnote{\\(a\\mbox{\\textasciitilde{}}b\\)}"}},
        {"a note open from an earlier line", {"[ab", "~]"}, {"\\footnote{ab", "\\textasciitilde{}}"}},
    });
}

TEST_F(LaTeXGeneratorTest, FrenchPunctuationTakesASmallTie)
{
    // Set before runQuoteCases because each case's rig reads testOptions when it is built;
    // TearDown clears it afterwards.
    testOptions.frenchPunctuation = true;
    runQuoteCases({
        {"signs at a clause end",
         {"Quoi? Non! Ah: oui; bien?, fin?\tet?"},
         {"Quoi{\\small~}? Non{\\small~}! Ah{\\small~}: oui{\\small~}; bien{\\small~}?, "
          "fin{\\small~}?\tet{\\small~}?"}},
        {"before a guillemet", {"Oui?\xbb"}, {"Oui{\\small~}?{\\raisebox{0.3ex}{\\tiny~$\\gg$}}"}},
        {"not before a letter", {"a:b 12:30"}, {"a:b 12:30"}},
        {"not in mathematics", {"\\(f: x\\)"}, {"\\(f: x\\)"}},
    });
}

TEST_F(LaTeXGeneratorTest, BabelCopiesLatin1)
{
    // With babel, Latin-1 bytes pass through as they are, except that a few are set in mathematics
    // in text, and text characters are boxed inside mathematics.
    testOptions.babel = true;
    runQuoteCases({
        {"Latin-1 copied", {"caf\xe9 \xabOui\xbb"}, {"caf\xe9 \xabOui\xbb"}},
        {"the no-break space a tie, C1 controls still dropped", {"a\xa0\x85z"}, {"a~z"}},
        {"characters the encoding takes only in mathematics",
         {"3\xd7"
          "4 \xb1\xb2 \\(a\xf7 b\\)"},
         {"3$\xd7$"
          "4 $\xb1$$\xb2$ \\(a\xf7 b\\)"}},
        {"text characters boxed inside mathematics", {"\\(\xe9\\)"}, {"\\(\\mbox{\xe9}\\)"}},
    });
}

// The quoting copies bytes that no rule touches in runs; the rules for the
// bytes after such a run must fire at whatever offset the run ends, in
// every combination of the encoding and spacing settings.
TEST_F(LaTeXGeneratorTest, RulesFireAfterAPlainRunOfAnyLength)
{
    // One input fragment and its output. A null babelLatex or frenchLatex means latex applies
    // under that setting too.
    struct form {
        const char* text;
        const char* latex;
        const char* babelLatex;   // when the latin1 encoding writes it otherwise
        const char* frenchLatex;  // when French spacing writes it otherwise
    };
    // Twelve fragments. Each starts with a byte that a rule treats, except the empty fragment,
    // which checks that a plain run alone is copied whole.
    const std::vector<form> forms = {
        {" [n]", "\\footnote{n}", nullptr, nullptr},
        {"  [n]", "\\footnote{n}", nullptr, nullptr},
        {"   [n]", " \\footnote{n}", nullptr, nullptr},
        {" [", " [", nullptr, nullptr},
        {"a--b a-b", "a---b a-b", nullptr, nullptr},
        {"x... y.. z.", "x\\ldots\\  y.. z.", nullptr, nullptr},
        {"\\(a [b]_c \"d\"\\) e", "\\(a [b]_c \"d\"\\) e", nullptr, nullptr},
        {"\\q \\{ \\_i_", "\\q \\{ \\textbackslash{}{\\it i}", nullptr, nullptr},
        {"Oui? non?", "Oui? non?", nullptr, "Oui{\\small~}? non{\\small~}?"},
        {"a:b c;", "a:b c;", nullptr, "a:b c{\\small~};"},
        {"caf\xe9 \\\xe9", "caf\\'{e} \\textbackslash{}\\'{e}", "caf\xe9 \\textbackslash{}\xe9", nullptr},
        {"", "", nullptr, nullptr},
    };
    // Sixteen characters, none of which any rule rewrites, so each prefix should come out as it
    // went in. Lengths 0 to 16 give 17 prefixes; with 12 fragments and 4 settings that is 816
    // checks.
    const std::string run = "Ab,c'd(e)f=g*h/7";
    for (bool babel : {false, true}) {
        for (bool french : {false, true}) {
            // Written into testOptions so the rig built below picks them up.
            testOptions.babel = babel;
            testOptions.frenchPunctuation = french;
            for (std::size_t length = 0; length <= run.size(); length++) {
                const std::string prefix = run.substr(0, length);
                for (const form& f : forms) {
                    SCOPED_TRACE(prefix + f.text + (babel ? " (babel)" : "") + (french ? " (French)" : ""));
                    // The babel form is preferred when both overrides could apply; no fragment
                    // sets both.
                    const char* latex = babel && f.babelLatex != nullptr     ? f.babelLatex
                                        : french && f.frenchLatex != nullptr ? f.frenchLatex
                                                                             : f.latex;
                    // A fresh rig for every check, so no open state from one fragment reaches the
                    // next.
                    rig r;
                    EXPECT_EQ(r.generator.quoteLaTeXString(prefix + f.text), prefix + latex);
                }
            }
        }
    }
}

// Substitutions act on the converted output, not on the input. For "a -- caf\xe9", the quoting
// first gives "a --- caf\'{e}". The rule /---/--/ then turns that into "a -- caf\'{e}", and
// /\'{e}/e/ into "a -- cafe".
TEST_F(LaTeXGeneratorTest, SubstitutionsApplyToTheConvertedLine)
{
    rig r;
    // A well-formed special is consumed: isSubstitution returns true and stores the pattern and
    // its replacement.
    EXPECT_TRUE(r.generator.isSubstitution("<><><>Special:LaTeX Substitute /---/--/<><><>"));
    EXPECT_TRUE(r.generator.isSubstitution("<><><>Special:LaTeX Substitute /\\'{e}/e/<><><>"));
    EXPECT_EQ(r.generator.quoteLaTeXString("a -- caf\xe9"), "a -- cafe");
    // A line that no rule touches is substituted too.
    EXPECT_TRUE(r.generator.isSubstitution("<><><>Special:LaTeX Substitute /Mr. /Mr.~/<><><>"));
    EXPECT_EQ(r.generator.quoteLaTeXString("Mr. Smith"), "Mr.~Smith");
    // The keyword's case matters: a lower-case "substitute" is not taken as the special.
    EXPECT_FALSE(r.generator.isSubstitution("<><><>Special:LaTeX substitute /a/b/<><><>"));
}

// Each line is the special with too few parts, no parts, or an empty pattern.
TEST_F(LaTeXGeneratorTest, AFaultySubstituteIsReportedTwice)
{
    for (const char* line : {"<><><>Special:LaTeX Substitute /a/<><><>", "<><><>Special:LaTeX Substitute   <><><>",
                             "<><><>Special:LaTeX Substitute //x/<><><>"}) {
        SCOPED_TRACE(line);
        rig r;
        // Even a faulty special counts as consumed, so true is still returned.
        EXPECT_TRUE(r.generator.isSubstitution(line));
        // Two reports, each prefixed with the source line number: first the complaint, then the
        // offending line itself.
        EXPECT_EQ(r.messages.str(), std::string("0: Invalid LaTeX Substitute special\n0: ") + line + "\n");
        // Nothing was registered, so even the first line's "a" is left alone.
        EXPECT_EQ(r.generator.quoteLaTeXString("xa"), "xa");
    }
}

// Runs a whole tagged-line stream through put on a fresh rig and returns every emitted line. The
// dated comment is replaced by "%" so expectations do not depend on the run date. Messages are
// handed back only when asked for.
std::vector<std::string> generate(const std::vector<std::string>& tagged, std::string* messages = nullptr)
{
    rig r;
    for (const std::string& line : tagged) r.generator.put(line);
    std::string err = r.messages.str();
    if (messages != nullptr) *messages = err;
    std::vector<std::string> lines = r.sink.lines;
    // The dated comment is the second line.
    if (lines.size() > 1 && lines[1].rfind("% Translated by quirn 3.0.1 (2001-09-28) on ", 0) == 0) {
        // The fixed prefix is 44 characters, and runDate adds its 24.
        EXPECT_EQ(lines[1].size(), 44u + 24u);
        // Only that line is replaced; any other line that happened to match the prefix would be
        // kept.
        lines[1] = "%";
    }
    return lines;
}

// Tagged lines carry the tag letter, then a flag ('-', '{', '}' or a blank), then the text from
// the third character. Table lines (M) are written inside verbatim with none of the text rules, so
// underscores, brackets, dashes and "?" come out as typed; only control bytes are rewritten. The
// passage after the table (I) is quoted as usual, French tie included.
TEST_F(LaTeXGeneratorTest, TableLinesReadAsInTheText)
{
    testOptions.frenchPunctuation = true;
    // French punctuation also adds the \frenchspacing line after the dated comment.
    EXPECT_EQ(
        generate({"A-", "F-", "G-", "M{", "M   _a_ [b] -- ... ~^ |<> \"q\" $&%#{}\\(x\\) ?",
                  "M  \x01\t\xe9\xbd\x85\xa0|", "M}", "I{", "I _i_ ?", "I}", "T-"}),
        (std::vector<std::string>{"\\documentclass{book}", "%", "\\frenchspacing", "\\date{}", "\\begin{document}", "",
                                  "\\begin{verbatim}", "  _a_ [b] -- ... ~^ |<> \"q\" $&%#{}\\(x\\) ?", " ^A\te1/2|",
                                  "\\end{verbatim}", "", "{\\it i} {\\small~}?", "\\end{document}"}));
}

// Inside a table, tab and runs of blanks are kept, while vertical tab, form feed and return are
// written in caret notation.
TEST_F(LaTeXGeneratorTest, TableLinesWriteVerticalTabFormFeedAndReturnInCaretNotation)
{
    std::vector<std::string> out = generate({"A-", "F-", "G-", "M{",
                                             "M  a   \x0b"
                                             "b\tc\x0c"
                                             "d\re",
                                             "M}", "T-"});
    ASSERT_GE(out.size(), 8u);
    // The last two lines are \end{verbatim} and \end{document}, so the table line is third from
    // the end.
    EXPECT_EQ(out[out.size() - 3], " a   ^Kb\tc^Ld^Me");
}

// With babel the table copies Latin-1 bytes rather than writing them in plain text forms.
TEST_F(LaTeXGeneratorTest, TableKeepsLatin1UnderBabel)
{
    testOptions.babel = true;
    testOptions.babelLanguage = "french";
    std::vector<std::string> out = generate({"A-", "F-", "G-", "M{",
                                             "M   \xe9\xa0 x\xd7"
                                             "2",
                                             "M}", "T-"});
    // Twelve lines fix where the babel package line and the table line fall.
    ASSERT_EQ(out.size(), 12u);
    EXPECT_EQ(out[2], "\\usepackage[french]{babel}");
    EXPECT_EQ(out[9], "  \xe9 xx2");
}

// At the end of the text, open groups close innermost first: the mathematics, then the note, then
// the italics ("\)}}"). Only the unclosed note is reported.
TEST_F(LaTeXGeneratorTest, ClosesWhatIsOpenAtTheEndOfTheText)
{
    std::string messages;
    EXPECT_EQ(
        generate({"A-", "F-", "G-", "J{", "J _it [note \\(x", "T-"}, &messages),
        (std::vector<std::string>{"\\documentclass{book}", "%", "\\date{}", "\\begin{document}", "", "\\begin{quote}",
                                  "{\\it it\\footnote{note \\(x", "\\)}}", "\\end{quote}", "\\end{document}"}));
    // The italics and the mathematics closed with the note raise no message of their own here.
    EXPECT_EQ(messages, "0: Unclosed footnote at end of text.\n");

    // A table that starts while italics are open closes them first:
    // verbatim cannot stand in a group that its own lines would close.
    EXPECT_EQ(generate({"A-", "F-", "G-", "I{", "I _a", "M{", "M   b", "T-"}, &messages),
              (std::vector<std::string>{"\\documentclass{book}", "%", "\\date{}", "\\begin{document}", "", "{\\it a",
                                        "}", "", "\\begin{verbatim}", "  b", "\\end{verbatim}", "\\end{document}"}));
    // The italics are closed by the table starting, before its verbatim opens, and are reported as
    // unclosed at the end of the passage.
    EXPECT_EQ(messages, "0: Italics not closed at end of passage.\n");
}

TEST_F(LaTeXGeneratorTest, ClosesGroupsWhereEachPassageOrHeadingEnds)
{
    // Italics and mathematics open again in the next passage or heading; a
    // footnote ends with its passage. The heading has no number: it is
    // unnumbered, and its contents line and running head leave out its note.
    std::string messages;
    EXPECT_EQ(generate({"A-", "F{", "F _T", "F}", "G-", "I{", "I x \\(a", "I}", "P-", "R{", "R b\\) [nn", "R}", "I{",
                        "I c_", "I}", "T-"},
                       &messages),
              (std::vector<std::string>{"\\documentclass{book}",
                                        "%",
                                        "\\date{}",
                                        "\\title{",
                                        "{\\it T",
                                        "}",
                                        "}",
                                        "\\author{}",
                                        "\\begin{document}",
                                        "\\maketitle",
                                        "",
                                        "{\\it x \\(a",
                                        "\\)}",
                                        "\\tableofcontents",
                                        "\\chapter*{",
                                        "{\\it \\(b\\)\\footnote{nn",
                                        "}}",
                                        "}",
                                        "\\addcontentsline{toc}{chapter}{{\\it \\(b\\)}}",
                                        "\\markboth{{\\it \\(b\\)}}{{\\it \\(b\\)}}",
                                        "",
                                        "{\\it c}",
                                        "\\end{document}"}));
    // The title's italics run on to the last passage: reported once.
    EXPECT_EQ(messages, "0: Italics not closed at end of passage.\n0: Footnote not closed at end of passage.\n");
}

// One newline after every line, the last included, which is the text form checkLaTeX reads.
std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The first heading's name ends in a backslash, so the generated "\)" is put on its own line,
// where the backslash cannot take it. The second heading's formula opens on its number line and
// closes before the "\\" break. Over the contents line and running head, each formula is closed
// again.
TEST_F(LaTeXGeneratorTest, AFormulaInAHeadingKeepsItsOwnBraces)
{
    // A formula runs from a passage into a heading's name, and another
    // opens on a number line: each closes before the line break and where
    // the heading ends, after a backslash that would otherwise take the
    // closing for its own. The braces inside a formula, on one line or over
    // two, are the author's: nothing closes them outside it.
    const std::vector<std::string> lines = generate({"A-",
                                                     "F-",
                                                     "G-",
                                                     "I{",
                                                     "I a \\(x",
                                                     "I}",
                                                     "P{",
                                                     "P XX",
                                                     "P}",
                                                     "R{",
                                                     "R Opening {left[a {note]\\",
                                                     "R}",
                                                     "P{",
                                                     "P L\\( 2",
                                                     "P}",
                                                     "R{",
                                                     "R b",
                                                     "R}",
                                                     "I{",
                                                     "I f\\)",
                                                     "I}",
                                                     "P{",
                                                     "P YY",
                                                     "P}",
                                                     "R{",
                                                     "R c \\(a",
                                                     "R d { e\\)",
                                                     "R}",
                                                     "T-"});
    // An empty string from checkLaTeX is taken as a pass for the whole document.
    EXPECT_EQ(documentChecks::checkLaTeX(joined(lines)), "");
    const std::vector<std::string> expected = {
        "\\begin{document}",
        "",
        "a \\(x",
        "\\)",
        "\\tableofcontents",
        "\\chapter*{",
        "XX\\\\",
        "\\(Opening {left[a {note]\\",
        "\\)",
        "}",
        "\\addcontentsline{toc}{chapter}{XX \\(Opening {left[a {note]\\ \\)}",
        "\\markboth{\\(Opening {left[a {note]\\ \\)}{\\(Opening {left[a {note]\\ \\)}",
        "\\chapter*{",
        "L\\( 2\\)\\\\",
        "\\(b",
        "\\)",
        "}",
        "\\addcontentsline{toc}{chapter}{L\\( 2\\) \\(b\\)}",
        "\\markboth{\\(b\\)}{\\(b\\)}",
        "",
        "\\(f\\)",
        "\\chapter*{",
        "YY\\\\",
        "c \\(a",
        "d { e\\)",
        "}",
        "\\addcontentsline{toc}{chapter}{YY c \\(a d { e\\)}",
        "\\markboth{c \\(a d { e\\)}{c \\(a d { e\\)}",
        "\\end{document}"};
    // The first three lines (class, dated comment, \date{}) are skipped.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), expected);
}

// An opened title with no author still gets an empty \author{} and \maketitle, and an author with
// no title gets an empty \title{}. A heading cut off by the end still gets its contents line and
// running head. A bare T- gives only the skeleton.
TEST_F(LaTeXGeneratorTest, CompletesTheFrontMatterWhenTheTextEndsEarly)
{
    EXPECT_EQ(generate({"A-", "F{", "F title", "T-"}),
              (std::vector<std::string>{"\\documentclass{book}", "%", "\\date{}", "\\title{", "title", "}",
                                        "\\author{}", "\\begin{document}", "\\maketitle", "\\end{document}"}));
    EXPECT_EQ(generate({"A-", "F-", "G{", "G author", "T-"}),
              (std::vector<std::string>{"\\documentclass{book}", "%", "\\date{}", "\\author{", "author", "}",
                                        "\\title{}", "\\begin{document}", "\\maketitle", "\\end{document}"}));
    EXPECT_EQ(generate({"A-", "F-", "G-", "R{", "R name", "T-"}),
              (std::vector<std::string>{
                  "\\documentclass{book}", "%", "\\date{}", "\\begin{document}", "\\tableofcontents", "\\chapter*{",
                  "name", "}", "\\addcontentsline{toc}{chapter}{name}", "\\markboth{name}{name}", "\\end{document}"}));
    EXPECT_EQ(generate({"T-"}), (std::vector<std::string>{"\\documentclass{book}", "%", "\\date{}", "\\begin{document}",
                                                          "\\end{document}"}));
}

// The title, author and chapter name are macro arguments, where \verb cannot stand, so their tilde
// and caret take the argument forms; the passage text after them keeps \verb.
TEST_F(LaTeXGeneratorTest, ArgumentsOfTitleAuthorAndChapterAvoidVerb)
{
    std::vector<std::string> out =
        generate({"A-", "F{", "F a~b", "F}", "G{", "G c^d", "G}", "R{", "R e~f", "R}", "I{", "I g~h", "T-"});
    EXPECT_EQ(out[4], "a\\textasciitilde{}b");
    EXPECT_EQ(out[7], "c\\textasciicircum{}d");
    EXPECT_EQ(out[13], "e\\textasciitilde{}f");
    // An unnumbered heading's contents line and running head come between.
    EXPECT_EQ(out[18], "g\\verb+~+h");
}

// The failure a tagged line makes the generator throw; status 0 if none.
runFailure failureOf(const std::string& tagged)
{
    rig r;
    try {
        r.generator.put(tagged);
    } catch (const runFailure& failure) {
        return failure;
    }
    // Status 0 with an empty message marks "no failure", which no test expects.
    return runFailure(0, "");
}

TEST_F(LaTeXGeneratorTest, UnhandledStatesEndTheRun)
{
    // Each of these states, sent as a Begin line, makes the generator stop the run with status 1,
    // and the message names the state and its flag character.
    for (bodyState kind : {bodyState::B4Title, bodyState::PossTitle, bodyState::TitleMark, bodyState::ParBreak,
                           bodyState::PossChap, bodyState::ChapMark, bodyState::EndPara}) {
        SCOPED_TRACE(stateName(kind));
        runFailure failure = failureOf(makeTaggedLine(kind, tagFlag::Begin));
        EXPECT_EQ(failure.status(), 1);
        EXPECT_EQ(std::string(failure.what()),
                  "*** State " + stateName(kind) + " { not handled in LaTeXGenerationFilter ***");
    }
    // An unknown tag is reported by its character code, 122 for 'z'. The blank flag shows as a
    // space between two others in the message.
    runFailure failure = failureOf("z ");
    EXPECT_EQ(failure.status(), 1);
    EXPECT_EQ(std::string(failure.what()), "*** State unknown (tag 122)   not handled in LaTeXGenerationFilter ***");
}

// Both rigs are alive at once and are fed the same lines. Each output follows its own generator's
// options, so the settings are held per generator rather than shared.
TEST_F(LaTeXGeneratorTest, TwoGeneratorsKeepTheirOwnOptions)
{
    options french;
    french.frenchPunctuation = true;
    french.babel = true;
    french.babelLanguage = "french";
    // plain is built from bare options{}, not from testOptions, so it has none of the dated
    // defaults.
    rig plain(options{}), spaced(french);
    for (rig* r : {&plain, &spaced})
        for (const char* line : {"A-", "F-", "G-", "I{", "I Quoi? caf\xe9", "I}", "T-"}) r->generator.put(line);
    EXPECT_EQ(plain.sink.lines[3], "\\begin{document}");
    EXPECT_EQ(plain.sink.lines[5], "Quoi? caf\\'{e}");
    // The French generator's extra preamble lines move its text line from index 5 to index 8.
    EXPECT_EQ(spaced.sink.lines[2], "\\usepackage[french]{babel}");
    EXPECT_EQ(spaced.sink.lines[8], "Quoi{\\small~}? caf\xe9");
}

TEST_F(LaTeXGeneratorTest, VerboseCountsEveryLineEmitted)
{
    // With verbose on, the count is reported after the end of the text.
    testOptions.verbose = true;
    std::string messages;
    std::vector<std::string> out = generate({"A-", "F-", "G-", "I{", "I a", "I}", "T-"}, &messages);
    EXPECT_EQ(out.size(), 7u);
    // The count, seven, matches the number of lines the sink received.
    EXPECT_EQ(messages, "LaTeX: 7 lines output.\n");
}

}  // namespace
