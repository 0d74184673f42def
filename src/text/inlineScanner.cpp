#include "text/inlineScanner.h"

#include <cstring>

#include "text/byteBlocks.h"
#include "text/bytes.h"
#include "text/singleQuotes.h"

namespace quirn {

namespace {

constexpr unsigned char openingGuillemetByte = 0xAB;
// The bits of the scanner's byte table.
constexpr unsigned char startsInText = 1, startsInMath = 2, escapedInText = 4, escapedInMath = 8;
constexpr unsigned char closingGuillemetByte = 0xBB;

bool isFrenchSign(unsigned char b)
{
    return b == '?' || b == '!' || b == ':' || b == ';';
}

// The bytes a backslash makes text under the escapes.
bool isEscapable(unsigned char b)
{
    return b == '[' || b == ']' || b == '_' || b == '\\';
}

}  // namespace

inlineRules latexInlineRules(bool french)
{
    inlineRules rules;
    rules.french = french;
    rules.singleQuotes = true;
    return rules;
}

inlineRules htmlInlineRules(bool french)
{
    inlineRules rules;
    // A browser sets dashes, ellipses and quotes as they are typed.
    rules.dashes = rules.ellipses = rules.quotes = false;
    rules.french = french;
    rules.closingGuillemetIsSign = true;
    rules.openingGuillemet = true;
    rules.noteOwnItalics = true;
    return rules;
}

inlineRules palmInlineRules(bool french)
{
    inlineRules rules;
    rules.french = french;
    rules.clauseEndBlankOnly = true;
    rules.closingGuillemetAfterText = true;
    rules.openingGuillemet = true;
    rules.noteOwnItalics = true;
    rules.noteOwnQuotes = true;
    return rules;
}

inlineRules palmTableInlineRules(bool french)
{
    inlineRules rules = palmInlineRules(french);
    rules.italics = rules.mathematics = rules.notes = false;
    rules.dashes = rules.ellipses = rules.quotes = false;
    return rules;
}

inlineRules epubInlineRules(bool french)
{
    inlineRules rules;
    rules.french = french;
    rules.closingGuillemetIsSign = true;
    rules.openingGuillemet = true;
    rules.noteOwnItalics = true;
    rules.singleQuotes = true;
    return rules;
}

inlineScanner::inlineScanner(const inlineRules& rules) : row(rules)
{
    // Until the format says otherwise, any byte may need its escaping.
    for (unsigned char& bits : escapedBits) bits = escapedInText | escapedInMath;
    buildTable();
}

void inlineScanner::setCopiedBytes(const bool (&inText)[256], const bool (&inMath)[256])
{
    formatBytes = true;
    for (int b = 0; b < 256; b++)
        escapedBits[b] = static_cast<unsigned char>((inText[b] ? 0 : escapedInText) | (inMath[b] ? 0 : escapedInMath));
    buildTable();
}

void inlineScanner::setRules(const inlineRules& rules)
{
    row = rules;
    buildTable();
}

void inlineScanner::setEscapes(bool on)
{
    escaping = on;
    buildTable();
}

void inlineScanner::dropEscapes(std::string& text) const
{
    if (!escaping) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\' && i + 1 < text.size() && isEscapable(static_cast<unsigned char>(text[i + 1]))) i++;
        text[kept++] = text[i];
    }
    text.resize(kept);
}

// The bytes that may start a token, whatever follows them. Inside
// mathematics only "\)" counts, which the backslash covers.
void inlineScanner::buildTable()
{
    std::memcpy(starts, escapedBits, sizeof starts);
    // The bytes that start tokens in text, noted as they are marked: a
    // format may change rows line by line.
    std::size_t count = 0;
    auto mark = [this, &count](unsigned char b, unsigned char bit) {
        starts[b] |= bit;
        if (count < 4) textStarts[count] = b;
        count++;
    };
    constexpr unsigned char inText = startsInText, inMath = startsInMath;
    if (row.mathematics)
        mark('\\', inText | inMath);
    else if (escaping)
        mark('\\', inText);
    if (row.italics) mark('_', inText);
    // The blanks a note takes with it are found from its bracket.
    if (row.notes) {
        mark('[', inText);
        mark(']', inText);
    }
    if (row.dashes) mark('-', inText);
    if (row.ellipses) mark('.', inText);
    if (row.quotes) mark('"', inText);
    if (row.singleQuotes) mark('\'', inText);
    if (row.french) {
        for (unsigned char b : {'?', '!', ':', ';'}) mark(b, inText);
        if (row.closingGuillemetIsSign || row.closingGuillemetAfterText) mark(closingGuillemetByte, inText);
        if (row.openingGuillemet) mark(openingGuillemetByte, inText);
    }

    // Mathematics stops at the backslash alone, which text always has.
    blockScan = !formatBytes && count > 0 && count <= 4 && (starts[static_cast<unsigned char>('\\')] & inText);
    for (std::size_t k = count; blockScan && k < 4; k++) textStarts[k] = textStarts[0];
}

std::size_t inlineScanner::plainEnd(std::string_view line, std::size_t i, bool& escaped) const
{
    if (blockScan) return plainEndInBlocks(line, i, escaped);
    const unsigned char stop = mathOpen ? startsInMath : startsInText;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line.data());
    const std::size_t n = line.size();
    unsigned char seen = 0;
    while (i + 4 <= n) {
        const unsigned char four = starts[s[i]] | starts[s[i + 1]] | starts[s[i + 2]] | starts[s[i + 3]];
        if (four & stop) break;
        seen |= four;
        i += 4;
    }
    while (i < n && !(starts[s[i]] & stop)) seen |= starts[s[i++]];
    if (seen & (mathOpen ? escapedInMath : escapedInText)) escaped = true;
    return i;
}

std::size_t inlineScanner::plainEndInBlocks(std::string_view line, std::size_t i, bool& escaped) const
{
    // No byte is the format's own: every run counts as escaped.
    using byteBlocks::splat;
    const byteBlocks::block a = splat(mathOpen ? '\\' : textStarts[0]);
    const byteBlocks::block b = splat(mathOpen ? '\\' : textStarts[1]);
    const byteBlocks::block c = splat(mathOpen ? '\\' : textStarts[2]);
    const byteBlocks::block d = splat(mathOpen ? '\\' : textStarts[3]);
    const std::size_t end = byteBlocks::find(reinterpret_cast<const unsigned char*>(line.data()), i, line.size(), 0,
                                             [&](byteBlocks::block here, byteBlocks::block) {
                                                 return (here == a) | (here == b) | (here == c) | (here == d);
                                             });
    if (end > i) escaped = true;
    return end;
}

void inlineScanner::closeNotes()
{
    if (depth > 0) {
        if (row.noteOwnItalics) italicOpen = savedItalic;
        if (row.noteOwnQuotes) quoteIsOpen = savedQuote;
    }
    depth = 0;
}

void inlineScanner::scan(std::string_view line, std::vector<inlineToken>& out)
{
    scanPart(line, 0, out, static_cast<std::size_t>(-1));
}

// One loop over the line's bytes with every convention's case side by side:
// every conversion reads every byte here, and the run it is in (where the
// plain run starts, whether it holds a byte to escape) stays in locals that
// the cases share.
std::size_t inlineScanner::scanPart(std::string_view line, std::size_t from, std::vector<inlineToken>& out,
                                    std::size_t limit)
{
    out.clear();
    const std::size_t n = line.size();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line.data());
    std::size_t runStart = from;
    std::size_t i = from;
    // Whether the plain run so far has a byte the format escapes.
    bool escaped = false;
    auto push = [&](inlineKind kind, std::size_t begin, std::size_t end, std::int32_t noteDepth = 0,
                    bool noteItalic = false) {
        if (begin > runStart) out.push_back({inlineKind::Plain, runStart, begin, 0, false, italicOpen, !escaped});
        out.push_back({kind, begin, end, noteDepth, noteItalic, italicOpen});
        runStart = end;
        escaped = false;
    };
    // The byte at I starts no token after all: it stays in the plain run.
    auto keep = [&]() {
        if (starts[s[i]] & (mathOpen ? escapedInMath : escapedInText)) escaped = true;
        i++;
    };
    // Whether the byte at J ends a French clause (the line's end does).
    auto clauseEnds = [&](std::size_t j) {
        if (j >= n) return true;
        const unsigned char b = s[j];
        if (b == ' ' || b == closingGuillemetByte || b == ',') return true;
        return !row.clauseEndBlankOnly && isWhiteSpace(static_cast<char>(b));
    };

    while (out.size() < limit) {
        i = plainEnd(line, i, escaped);
        if (i >= n) break;
        const unsigned char c = s[i];
        const bool next = i + 1 < n;

        if (c == '\\') {
            // Only a "\(" outside mathematics opens it, and only a "\)" inside
            // closes it: any other is text, so that the markup pairs.
            if (row.mathematics && next && s[i + 1] == static_cast<unsigned char>(mathOpen ? ')' : '(')) {
                mathOpen = !mathOpen;
                push(mathOpen ? inlineKind::MathOpen : inlineKind::MathClose, i, i + 2);
                i += 2;
                continue;
            }
            // Mathematics is the author's TeX, escapes and all.
            if (escaping && !mathOpen && next && isEscapable(s[i + 1])) {
                push(inlineKind::Escaped, i, i + 2);
                i += 2;
                continue;
            }
            keep();
            continue;
        }
        if (mathOpen) {
            keep();
            continue;
        }
        switch (c) {
        case '_':
            italicOpen = !italicOpen;
            push(italicOpen ? inlineKind::ItalicOpen : inlineKind::ItalicClose, i, i + 1, depth);
            i++;
            continue;
        case '[': {
            // A note opens at a bracket with two bytes after the start of
            // the match, taking up to two blanks before it with it. The
            // match starts at the first of the blanks not yet claimed by a
            // token: two blanks always leave the two bytes, one blank needs
            // one byte after the bracket, the bracket alone two.
            const std::size_t bracket = i;
            std::size_t start = i;
            if (i >= runStart + 2 && s[i - 1] == ' ' && s[i - 2] == ' ')
                start = i - 2;
            else if (i >= runStart + 1 && s[i - 1] == ' ' && i + 1 < n)
                start = i - 1;
            else if (i + 2 >= n) {
                keep();
                continue;
            }
            if (start < bracket) {
                // The blanks go with the note: the run before them is
                // judged without them.
                escaped = false;
                for (std::size_t k = runStart; k < start; k++)
                    if (starts[s[k]] & escapedInText) escaped = true;
            }
            i = start;
            if (depth == 0) {
                savedItalic = italicOpen;
                savedQuote = quoteIsOpen;
                if (row.noteOwnItalics) italicOpen = false;
                if (row.noteOwnQuotes) quoteIsOpen = false;
            }
            depth++;
            push(inlineKind::NoteOpen, i, bracket + 1, depth);
            i = bracket + 1;
            continue;
        }
        case ']':
            if (depth == 0) {
                push(inlineKind::StrayClose, i, i + 1);
            } else {
                const std::int32_t closing = depth;
                bool noteItalic = false;
                if (depth == 1) {
                    noteItalic = row.noteOwnItalics && italicOpen;
                    closeNotes();
                } else {
                    depth--;
                }
                push(inlineKind::NoteClose, i, i + 1, closing, noteItalic);
            }
            i++;
            continue;
        case '-':
            if (next && s[i + 1] == '-') {
                push(inlineKind::Dash, i, i + 2);
                i += 2;
                continue;
            }
            break;
        case '.':
            if (i + 2 < n && s[i + 1] == '.' && s[i + 2] == '.') {
                push(inlineKind::Ellipsis, i, i + 3);
                i += 3;
                continue;
            }
            break;
        case '\'':
            if (row.singleQuotes) {
                push(singleQuotes::opens(line, i) ? inlineKind::SingleOpen : inlineKind::SingleClose, i, i + 1);
                i++;
                continue;
            }
            break;
        case '"':
            quoteIsOpen = !quoteIsOpen;
            push(quoteIsOpen ? inlineKind::QuoteOpen : inlineKind::QuoteClose, i, i + 1);
            i++;
            continue;
        case openingGuillemetByte:
            if (next && !isWhiteSpace(static_cast<char>(s[i + 1]))) {
                push(inlineKind::GuillemetOpen, i, i + 1);
                i++;
                continue;
            }
            break;
        case closingGuillemetByte:
            if ((row.closingGuillemetIsSign && clauseEnds(i + 1)) || (row.closingGuillemetAfterText && i > 0)) {
                push(inlineKind::FrenchSign, i, i + 1);
                i++;
                continue;
            }
            break;
        default:
            if (isFrenchSign(c) && clauseEnds(i + 1)) {
                push(inlineKind::FrenchSign, i, i + 1);
                i++;
                continue;
            }
            break;
        }
        keep();
    }
    // Stopped at the limit, the scan ends with the last token; the next part
    // starts right after it.
    const std::size_t stop = out.size() < limit ? n : runStart;
    if (stop > runStart) out.push_back({inlineKind::Plain, runStart, stop, 0, false, italicOpen, !escaped});
    return stop;
}

}  // namespace quirn
