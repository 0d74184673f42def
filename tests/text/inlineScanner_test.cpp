// The shared reading of the inline conventions: the tokens of each
// convention, the differences between the rows of the rule table, the state
// carried from line to line, and reading a line in parts.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/inlineScanner.h"

using namespace quirn;

namespace {

const char* code(inlineKind kind)
{
    switch (kind) {
    case inlineKind::Plain: return "";
    case inlineKind::ItalicOpen: return "i+";
    case inlineKind::ItalicClose: return "i-";
    case inlineKind::MathOpen: return "m+";
    case inlineKind::MathClose: return "m-";
    case inlineKind::NoteOpen: return "n+";
    case inlineKind::NoteClose: return "n-";
    case inlineKind::StrayClose: return "n!";
    case inlineKind::Dash: return "dash";
    case inlineKind::Ellipsis: return "dots";
    case inlineKind::QuoteOpen: return "q+";
    case inlineKind::QuoteClose: return "q-";
    case inlineKind::SingleOpen: return "s+";
    case inlineKind::SingleClose: return "s-";
    case inlineKind::FrenchSign: return "fr";
    case inlineKind::GuillemetOpen: return "g+";
    case inlineKind::Escaped: return "esc";
    }
    return "?";
}

// The tokens of each line in one string, lines joined by "\n": a plain run
// as its bytes, any other token as {code:bytes}, with the depth of a note
// token after its code and "*" where a note closed with its own italics
// open. Checks on the way that the tokens cover each line exactly, in
// order, and that no two plain runs touch.
std::string render(inlineScanner& scanner, const std::string& text)
{
    std::string out;
    std::vector<inlineToken> tokens;
    std::size_t start = 0;
    for (;;) {
        const std::size_t lineEnd = text.find('\n', start);
        const std::string line = text.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        scanner.scan(line, tokens);
        std::size_t at = 0;
        bool lastPlain = false;
        for (const inlineToken& t : tokens) {
            EXPECT_EQ(t.begin, at) << "gap or overlap in \"" << line << "\"";
            EXPECT_LT(t.begin, t.end) << "empty token in \"" << line << "\"";
            at = t.end;
            const std::string bytes = line.substr(t.begin, t.end - t.begin);
            if (t.kind == inlineKind::Plain) {
                EXPECT_FALSE(lastPlain) << "two plain runs in a row in \"" << line << "\"";
                out += bytes;
            } else {
                out += '{';
                out += code(t.kind);
                if (t.kind == inlineKind::NoteOpen || t.kind == inlineKind::NoteClose) out += std::to_string(t.depth);
                if (t.noteItalicOpen) out += '*';
                out += ':' + bytes + '}';
            }
            lastPlain = t.kind == inlineKind::Plain;
        }
        EXPECT_EQ(at, line.size()) << "tokens do not reach the end of \"" << line << "\"";
        if (lineEnd == std::string::npos) break;
        out += '\n';
        start = lineEnd + 1;
    }
    return out;
}

std::string render(const inlineRules& rules, const std::string& text)
{
    inlineScanner scanner(rules);
    return render(scanner, text);
}

// One input read by one fresh scanner per format (lines joined by "\n"
// share it); a null HTML or Palm column reads as the LaTeX one.
struct rowCase {
    bool french;
    const char* input;
    const char* latex;
    const char* html;
    const char* palm;
};

const rowCase rowCases[] = {
    // Each convention, and where the rows part.
    {false, "The _very_ end", "The {i+:_}very{i-:_} end", nullptr, nullptr},
    {false, "a -- b --- c", "a {dash:--} b {dash:--}- c", "a -- b --- c", nullptr},
    {false, "so.... x..", "so{dots:...}. x..", "so.... x..", nullptr},
    {false, "\"a\" \"b", "{q+:\"}a{q-:\"} {q+:\"}b", "\"a\" \"b", nullptr},
    {false, "a-b.c\"", "a-b.c{q+:\"}", "a-b.c\"", nullptr},
    // Mathematics switches every other convention off, French spacing too.
    {true, "x\\(a_b[cd]--...\"?\\)y?", "x{m+:\\(}a_b[cd]--...\"?{m-:\\)}y{fr:?}", nullptr, nullptr},
    // Only an opening outside and a closing inside count: the markup pairs.
    {false, "\\(a\\(b\\)c\\)", "{m+:\\(}a\\(b{m-:\\)}c\\)", nullptr, nullptr},
    {false, "a\\_b \\[cd] \\x \\", "a\\{i+:_}b \\{n+1:[}cd{n-1:]} \\x \\", nullptr, nullptr},
    // Notes: depth after opening and before closing, stray closes.
    {false, "a[b[c]d]e]f", "a{n+1:[}b{n+2:[}c{n-2:]}d{n-1:]}e{n!:]}f", nullptr, nullptr},
    {false, "]x [yz", "{n!:]}x{n+1: [}yz", nullptr, nullptr},
    // A note opens where two bytes follow the start of the match, which
    // takes up to two blanks before the bracket with it: so two blanks open
    // a note even at the line's end.
    {false, "x[a", "x[a", nullptr, nullptr},
    {false, "x[ab", "x{n+1:[}ab", nullptr, nullptr},
    {false, "[a", "[a", nullptr, nullptr},
    {false, "x [a", "x{n+1: [}a", nullptr, nullptr},
    {false, "x  [", "x{n+1:  [}", nullptr, nullptr},
    {false, "x   [ab", "x {n+1:  [}ab", nullptr, nullptr},
    {false, "x [", "x [", nullptr, nullptr},
    // Italics and quotes opened before a note: carried through it in
    // LaTeX, the note's own (and the text's back after it) in HTML and Palm.
    {false, "_a[b_c]d_", "{i+:_}a{n+1:[}b{i-:_}c{n-1:]}d{i+:_}", "{i+:_}a{n+1:[}b{i+:_}c{n-1*:]}d{i-:_}",
     "{i+:_}a{n+1:[}b{i+:_}c{n-1*:]}d{i-:_}"},
    {false, "\"a[b\"c]d\"", "{q+:\"}a{n+1:[}b{q-:\"}c{n-1:]}d{q+:\"}", "\"a{n+1:[}b\"c{n-1:]}d\"",
     "{q+:\"}a{n+1:[}b{q+:\"}c{n-1:]}d{q-:\"}"},
    {false, "[a[_b]c_]", "{n+1:[}a{n+2:[}{i+:_}b{n-2:]}c{i-:_}{n-1:]}", nullptr, nullptr},
    {false, "[a[_b]c]", "{n+1:[}a{n+2:[}{i+:_}b{n-2:]}c{n-1:]}", "{n+1:[}a{n+2:[}{i+:_}b{n-2:]}c{n-1*:]}",
     "{n+1:[}a{n+2:[}{i+:_}b{n-2:]}c{n-1*:]}"},
    // French spacing: off without the option; a clause ends at the line's
    // end, a blank, "," or "»", and in LaTeX and HTML at any white space.
    {false, "quoi ? non!", "quoi ? non!", nullptr, nullptr},
    {true, "quoi ? non! a:b;", "quoi {fr:?} non{fr:!} a:b{fr:;}", nullptr, nullptr},
    {true, "quoi ?\fnon!\tx", "quoi {fr:?}\fnon{fr:!}\tx", nullptr, "quoi ?\fnon!\tx"},
    {true, "Non!\xBB, oui?,", "Non{fr:!}\xBB, oui{fr:?},", "Non{fr:!}{fr:\xBB}, oui{fr:?},",
     "Non{fr:!}{fr:\xBB}, oui{fr:?},"},
    // The guillemets: LaTeX reads neither; HTML spaces "«" before text and
    // "»" at a clause end; Palm "«" before text and "»" after anything.
    {true, "\xABOui\xBB", "\xABOui\xBB", "{g+:\xAB}Oui{fr:\xBB}", "{g+:\xAB}Oui{fr:\xBB}"},
    {true, "\xAB Oui \xBB", "\xAB Oui \xBB", "\xAB Oui {fr:\xBB}", "\xAB Oui {fr:\xBB}"},
    {true, "\xBBx a\xBBz \xAB", "\xBBx a\xBBz \xAB", nullptr, "\xBBx a{fr:\xBB}z \xAB"},
    {true, "\xAB\f\xAB\x01", "\xAB\f\xAB\x01", "\xAB\f{g+:\xAB}\x01", "\xAB\f{g+:\xAB}\x01"},
    {false, "\xABOui\xBB", "\xABOui\xBB", nullptr, nullptr},
    // Single quotes turn in LaTeX (and EPUB); HTML and Palm keep them.
    {false, "'Tis 'a' b's, \\('x'\\)", "{s-:'}Tis {s+:'}a{s-:'} b{s-:'}s, {m+:\\(}'x'{m-:\\)}",
     "'Tis 'a' b's, {m+:\\(}'x'{m-:\\)}", "'Tis 'a' b's, {m+:\\(}'x'{m-:\\)}"},
    // State carried from line to line.
    {false, "_a\nb_ \\(c\nd\\) [e\nf] \"g\nh\"",
     "{i+:_}a\nb{i-:_} {m+:\\(}c\nd{m-:\\)}{n+1: [}e\nf{n-1:]} {q+:\"}g\nh{q-:\"}",
     "{i+:_}a\nb{i-:_} {m+:\\(}c\nd{m-:\\)}{n+1: [}e\nf{n-1:]} \"g\nh\"", nullptr},
    {false, "a[b\nc", "a[b\nc", nullptr, nullptr},
    {false, "a [b _c\nd] e_", "a{n+1: [}b {i+:_}c\nd{n-1:]} e{i-:_}", "a{n+1: [}b {i+:_}c\nd{n-1*:]} e{i+:_}",
     "a{n+1: [}b {i+:_}c\nd{n-1*:]} e{i+:_}"},
};

TEST(inlineScannerRows, readEachConventionByTheFormatsRow)
{
    for (const rowCase& c : rowCases) {
        EXPECT_EQ(render(latexInlineRules(c.french), c.input), c.latex) << "LaTeX: " << c.input;
        EXPECT_EQ(render(htmlInlineRules(c.french), c.input), c.html ? c.html : c.latex) << "HTML: " << c.input;
        EXPECT_EQ(render(palmInlineRules(c.french), c.input), c.palm ? c.palm : c.latex) << "Palm: " << c.input;
    }
}

TEST(inlineScannerRows, palmTableLinesReadOnlyFrenchSpacing)
{
    const char* line = "_a_ [bc] -- ... \"d\" \\(e\\) f ? \xABg\xBB";
    EXPECT_EQ(render(palmTableInlineRules(false), line), line);
    EXPECT_EQ(render(palmTableInlineRules(true), line), "_a_ [bc] -- ... \"d\" \\(e\\) f {fr:?} {g+:\xAB}g{fr:\xBB}");
}

// The escapes, once the text has declared them: each escape is one token in
// every row (the Palm table row too, which reads no other convention but
// French spacing), a backslash before any other byte keeps its meaning,
// mathematics keeps its TeX. Without the declaration the same lines read as
// the row table above reads them.
TEST(inlineScannerEscapes, escapesMakeTheirByteText)
{
    struct escapeCase {
        const char* input;
        const char* latex;
        const char* palmTable;  // null: as written
    };
    const escapeCase cases[] = {
        {"a\\[b\\]c", "a{esc:\\[}b{esc:\\]}c", "a{esc:\\[}b{esc:\\]}c"},
        {"\\_x\\_ y", "{esc:\\_}x{esc:\\_} y", "{esc:\\_}x{esc:\\_} y"},
        {"\\\\_x_", "{esc:\\\\}{i+:_}x{i-:_}", "{esc:\\\\}_x_"},
        {"\\\\[ab]", "{esc:\\\\}{n+1:[}ab{n-1:]}", "{esc:\\\\}[ab]"},
        {"\\\\\\", "{esc:\\\\}\\", "{esc:\\\\}\\"},
        // The blanks before an escaped bracket stay text.
        {"x  \\[ab", "x  {esc:\\[}ab", "x  {esc:\\[}ab"},
        // Escapes inside a note and inside italics.
        {"[a \\] b] _c\\_d_", "{n+1:[}a {esc:\\]} b{n-1:]} {i+:_}c{esc:\\_}d{i-:_}", "[a {esc:\\]} b] _c{esc:\\_}d_"},
        // Other bytes after a backslash, and mathematics, as without escapes.
        {"\\x \\( a\\_b\\\\ \\) \\", "\\x {m+:\\(} a\\_b\\\\ {m-:\\)} \\", "\\x \\( a{esc:\\_}b{esc:\\\\} \\) \\"},
        {"\\\\(a\\)", "{esc:\\\\}(a\\)", "{esc:\\\\}(a\\)"},
    };
    for (const escapeCase& c : cases) {
        inlineScanner latex(latexInlineRules(false)), table(palmTableInlineRules(false));
        latex.setEscapes(true);
        table.setEscapes(true);
        EXPECT_EQ(render(latex, c.input), c.latex) << c.input;
        EXPECT_EQ(render(table, c.input), c.palmTable ? c.palmTable : c.input) << c.input;
        // No Escaped token without the declaration.
        EXPECT_EQ(render(latexInlineRules(false), c.input).find("{esc:"), std::string::npos) << c.input;
    }

    // The switch stays as the rows change; the state carries over it.
    inlineScanner scanner(palmInlineRules(false));
    EXPECT_EQ(render(scanner, "_\\_"), "{i+:_}\\{i-:_}");
    scanner.setEscapes(true);
    scanner.setRules(palmTableInlineRules(false));
    scanner.setRules(palmInlineRules(false));
    EXPECT_TRUE(scanner.escapes());
    EXPECT_EQ(render(scanner, "\\_a_"), "{esc:\\_}a{i+:_}");
}

TEST(inlineScannerEscapes, droppingEscapesForTextShownAsItStands)
{
    const char* line = "a\\[b\\]\\\\c\\_\\x_\\";
    inlineScanner scanner(htmlInlineRules(false));
    std::string text = line;
    scanner.dropEscapes(text);
    EXPECT_EQ(text, line);
    scanner.setEscapes(true);
    scanner.dropEscapes(text);
    EXPECT_EQ(text, "a[b]\\c_\\x_\\");
    text = "\\\\\\[";
    scanner.dropEscapes(text);
    EXPECT_EQ(text, "\\[");
}

// What a format does around its own markup: forgetting open notes returns
// the text's italics and quotes where notes have their own, and a new
// passage starts its quotes afresh.
TEST(inlineScannerState, closingNotesAndResettingQuotes)
{
    struct row {
        const char* name;
        inlineRules rules;
        bool italicInNote, quoteInNote;
        bool italicAfter, quoteAfter;
    };
    const row rows[] = {
        {"LaTeX", latexInlineRules(false), true, true, true, true},
        {"HTML", htmlInlineRules(false), false, false, true, false},
        {"Palm", palmInlineRules(false), false, false, true, true},
    };
    for (const row& r : rows) {
        inlineScanner scanner(r.rules);
        std::vector<inlineToken> tokens;
        scanner.scan("_\"a [b [c", tokens);
        EXPECT_EQ(scanner.noteDepth(), 2) << r.name;
        EXPECT_EQ(scanner.italic(), r.italicInNote) << r.name;
        EXPECT_EQ(scanner.quoteOpen(), r.quoteInNote) << r.name;
        scanner.closeNotes();
        EXPECT_EQ(scanner.noteDepth(), 0) << r.name;
        EXPECT_EQ(scanner.italic(), r.italicAfter) << r.name;
        EXPECT_EQ(scanner.quoteOpen(), r.quoteAfter) << r.name;
        scanner.resetQuotes();
        EXPECT_FALSE(scanner.quoteOpen()) << r.name;
        // A closing bracket after the notes were forgotten closes nothing.
        EXPECT_EQ(render(scanner, "x]"), "x{n!:]}") << r.name;
    }

    // Italics and mathematics set by a format take effect on the next line.
    inlineScanner scanner(latexInlineRules(false));
    scanner.setMath(true);
    EXPECT_EQ(render(scanner, "_a\\)_"), "_a{m-:\\)}{i+:_}");
    scanner.setItalic(false);
    EXPECT_EQ(render(scanner, "_"), "{i+:_}");
    // A new row keeps the state.
    scanner.setRules(htmlInlineRules(false));
    EXPECT_TRUE(scanner.italic());
    EXPECT_EQ(render(scanner, "a--_"), "a--{i-:_}");
}

// Reading a line in parts of at most LIMIT tokens gives the tokens and the
// state that reading it whole gives: checked for every row over the cases
// above and over lines drawn from the bytes the rules look at.
TEST(inlineScannerParts, partsGiveTheTokensOfTheWholeLine)
{
    std::vector<std::vector<std::string>> texts;
    for (const rowCase& c : rowCases) {
        std::vector<std::string> lines;
        std::string input = c.input;
        std::size_t start = 0, end;
        while ((end = input.find('\n', start)) != std::string::npos) {
            lines.push_back(input.substr(start, end - start));
            start = end + 1;
        }
        lines.push_back(input.substr(start));
        texts.push_back(lines);
    }
    const std::string alphabet = std::string("_[] -.\"\\()?!:;,a\f\t") + '\xAB' + '\xBB' + '\0';
    std::mt19937 random(11);
    for (int t = 0; t < 300; t++) {
        std::vector<std::string> lines(1 + random() % 3);
        for (std::string& line : lines)
            for (std::size_t k = random() % 14; k > 0; k--) line += alphabet[random() % alphabet.size()];
        texts.push_back(lines);
    }

    const inlineRules rows[] = {latexInlineRules(false),   latexInlineRules(true), htmlInlineRules(false),
                                htmlInlineRules(true),     palmInlineRules(false), palmInlineRules(true),
                                palmTableInlineRules(true)};
    std::vector<inlineToken> whole, part;
    for (const bool escaping : {false, true})
        for (const inlineRules& rules : rows) {
            for (const std::vector<std::string>& lines : texts) {
                for (std::size_t limit = 1; limit <= 5; limit++) {
                    inlineScanner a(rules), b(rules);
                    a.setEscapes(escaping);
                    b.setEscapes(escaping);
                    for (const std::string& line : lines) {
                        a.scan(line, whole);
                        std::vector<inlineToken> joined;
                        std::size_t from = 0;
                        do {
                            const std::size_t next = b.scanPart(line, from, part, limit);
                            ASSERT_TRUE(next > from || (next == line.size() && part.empty()));
                            ASSERT_LE(part.size(), limit + 1);
                            joined.insert(joined.end(), part.begin(), part.end());
                            from = next;
                        } while (from < line.size());
                        ASSERT_EQ(joined.size(), whole.size()) << "limit " << limit << ": \"" << line << "\"";
                        for (std::size_t k = 0; k < whole.size(); k++) {
                            EXPECT_EQ(joined[k].kind, whole[k].kind) << "limit " << limit << ": \"" << line << "\"";
                            EXPECT_EQ(joined[k].begin, whole[k].begin);
                            EXPECT_EQ(joined[k].end, whole[k].end);
                            EXPECT_EQ(joined[k].depth, whole[k].depth);
                            EXPECT_EQ(joined[k].noteItalicOpen, whole[k].noteItalicOpen);
                        }
                        EXPECT_EQ(a.italic(), b.italic());
                        EXPECT_EQ(a.math(), b.math());
                        EXPECT_EQ(a.noteDepth(), b.noteDepth());
                        EXPECT_EQ(a.quoteOpen(), b.quoteOpen());
                    }
                }
            }
        }
}

// A plain run comes marked verbatim exactly when none of its bytes is one
// the format escapes in the state the run stands in, the bytes that stopped
// the scan without starting a token included: checked over random lines
// with random tables of copied bytes, the state carried from line to line.
TEST(inlineScannerParts, verbatimRunsHoldOnlyCopiedBytes)
{
    const std::string alphabet = std::string("_[] -..\"\\()?!:;,aZ<&$\f\t") + '\xAB' + '\xBB' + '\xE9' + '\0';
    std::mt19937 random(7);
    const inlineRules rows[] = {latexInlineRules(false), latexInlineRules(true), htmlInlineRules(true),
                                palmInlineRules(true), epubInlineRules(true)};
    std::vector<inlineToken> tokens;
    for (const inlineRules& rules : rows) {
        for (int t = 0; t < 200; t++) {
            bool inText[256], inMath[256];
            for (int b = 0; b < 256; b++) {
                inText[b] = random() % 4 != 0;
                inMath[b] = random() % 4 != 0;
            }
            inlineScanner scanner(rules);
            scanner.setCopiedBytes(inText, inMath);
            for (int l = 0; l < 3; l++) {
                std::string line;
                for (std::size_t k = random() % 20; k > 0; k--) line += alphabet[random() % alphabet.size()];
                bool math = scanner.math();
                scanner.scan(line, tokens);
                for (const inlineToken& token : tokens) {
                    if (token.kind == inlineKind::MathOpen) math = true;
                    if (token.kind == inlineKind::MathClose) math = false;
                    if (token.kind != inlineKind::Plain) continue;
                    bool copied = true;
                    for (std::size_t k = token.begin; k < token.end; k++)
                        copied = copied && (math ? inMath : inText)[static_cast<unsigned char>(line[k])];
                    EXPECT_EQ(token.verbatim, copied) << "\"" << line << "\" at " << token.begin;
                }
            }
        }
    }
}

// A row with few bytes that start tokens reads runs sixteen bytes at a
// time; its tokens and state are those of the byte-by-byte reading, which a
// format's table of copied bytes brings back: checked over random lines of
// every length up to past three blocks, in and out of mathematics.
TEST(inlineScannerParts, readingInBlocksGivesTheTokensOfReadingByBytes)
{
    const std::string alphabet = std::string("_[]  \\()abcdefghijklm.-\"?") + '\xBB' + '\0';
    inlineRules audit = latexInlineRules(false);
    audit.dashes = audit.ellipses = audit.quotes = false;
    const inlineRules rows[] = {audit, htmlInlineRules(false)};
    bool copied[256];
    for (bool& c : copied) c = true;
    std::mt19937 random(5);
    std::vector<inlineToken> blocks, bytes;
    for (const bool escaping : {false, true})
        for (const inlineRules& rules : rows) {
            inlineScanner byBlocks(rules), byBytes(rules);
            byBytes.setCopiedBytes(copied, copied);
            byBlocks.setEscapes(escaping);
            byBytes.setEscapes(escaping);
            for (int t = 0; t < 3000; t++) {
                std::string line;
                for (std::size_t k = random() % 56; k > 0; k--)
                    line += random() % 3 == 0 ? alphabet[random() % alphabet.size()] : 'x';
                byBlocks.scan(line, blocks);
                byBytes.scan(line, bytes);
                ASSERT_EQ(blocks.size(), bytes.size()) << "\"" << line << "\"";
                for (std::size_t k = 0; k < blocks.size(); k++) {
                    EXPECT_EQ(blocks[k].kind, bytes[k].kind) << "\"" << line << "\"";
                    EXPECT_EQ(blocks[k].begin, bytes[k].begin);
                    EXPECT_EQ(blocks[k].end, bytes[k].end);
                    EXPECT_EQ(blocks[k].depth, bytes[k].depth);
                    EXPECT_FALSE(blocks[k].verbatim);
                }
                EXPECT_EQ(byBlocks.math(), byBytes.math());
                EXPECT_EQ(byBlocks.italic(), byBytes.italic());
                EXPECT_EQ(byBlocks.noteDepth(), byBytes.noteDepth());
            }
        }
}

}  // namespace

// A line of more tokens than one part holds: read part by part it gives the
// tokens of reading it whole, and the step between parts comes only between
// them (a format writes what it has there, so one after the last part would
// write the line's end before its closing).
TEST(inlineScannerParts, tokenPartsCoverALongLineWithStepsOnlyBetweenParts)
{
    std::string line;
    for (int k = 0; k < 5000; k++) line += "a--";
    line += "end";
    inlineScanner whole(latexInlineRules(false));
    std::vector<inlineToken> expected;
    whole.scan(line, expected);

    inlineScanner scanner(latexInlineRules(false));
    tokenParts parts;
    parts.start(scanner, line);
    EXPECT_FALSE(parts.asItStands());
    std::vector<inlineToken> got;
    int steps = 0;
    std::size_t tokensAtLastStep = 0;
    parts.forEach(
        scanner, [&](const inlineToken& token) { got.push_back(token); },
        [&] {
            steps++;
            tokensAtLastStep = got.size();
        });
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].kind, expected[i].kind) << i;
        EXPECT_EQ(got[i].begin, expected[i].begin) << i;
        EXPECT_EQ(got[i].end, expected[i].end) << i;
    }
    EXPECT_GE(steps, 2);
    EXPECT_LT(tokensAtLastStep, got.size());

    // A line is its own output only when nothing in it is read or escaped.
    bool copied[256];
    for (bool& b : copied) b = true;
    scanner.setCopiedBytes(copied, copied);
    for (const char* asItStands : {"", "plain words only"}) {
        parts.start(scanner, asItStands);
        EXPECT_TRUE(parts.asItStands()) << asItStands;
    }
    parts.start(scanner, "a _word_");
    EXPECT_FALSE(parts.asItStands());
}
