// The one reading of the inline conventions of a text line: italics,
// mathematics, footnotes, dashes, ellipses, double quotes and French
// spacing. Every generator reads its lines through an inlineScanner and only
// maps the tokens to its own markup; where the formats read a convention
// differently, the difference is a field of the format's inlineRules.
//
// The scanner keeps what carries from line to line: open italics and
// mathematics, the depth of open notes and the double-quote alternation.
// Bytes that no convention claims come as plain runs, to be escaped by the
// format as it escapes text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quirn {

enum class inlineKind : unsigned char {
    Plain,          // text[begin, end) as it stands
    ItalicOpen,     // "_"
    ItalicClose,    // "_"
    MathOpen,       // "\(" outside mathematics
    MathClose,      // "\)" inside mathematics
    NoteOpen,       // "[", with the one or two blanks before it; depth: after opening (1: outermost)
    NoteClose,      // "]" that closes a note; depth: before closing (1: outermost)
    StrayClose,     // "]" that closes no note
    Dash,           // "--"
    Ellipsis,       // "..."
    QuoteOpen,      // '"'
    QuoteClose,     // '"'
    SingleOpen,     // "'" that opens a quotation
    SingleClose,    // "'" that closes one, or an apostrophe
    FrenchSign,     // "?", "!", ":" or ";" at a clause end; "»" where the format reads it so
    GuillemetOpen,  // "«" before text
    Escaped,        // "\[", "\]", "\_" or "\\" with the escapes on: text[end - 1] as text
};

struct inlineToken {
    inlineKind kind;
    // The bytes of the line the token stands for.
    std::size_t begin;
    std::size_t end;
    // NoteOpen, NoteClose: see inlineKind. ItalicOpen, ItalicClose: the
    // depth of the notes they stand in (0: in the text).
    std::int32_t depth;
    // NoteClose of a format whose notes have italics of their own: those
    // italics were still open where the note closed.
    bool noteItalicOpen;
    // Italics are open after the token (not set for plain runs).
    bool italicAfter;
    // A plain run with no byte the format escapes (see setCopiedBytes).
    bool verbatim = false;
};

// How one format reads the conventions: a row of the rule table.
struct inlineRules {
    bool italics = true;
    bool mathematics = true;
    bool notes = true;
    bool dashes = true;
    bool ellipses = true;
    bool quotes = true;
    // Single quotes turn by what stands beside them: where the format
    // shows an opening quote apart from a closing one and an apostrophe.
    bool singleQuotes = false;
    bool french = false;
    // What may follow a French sign for it to end a clause, besides the end
    // of the line, "»" and ",": any white-space byte, or the blank only.
    bool clauseEndBlankOnly = false;
    // "»" before a clause end takes its space like the other signs.
    bool closingGuillemetIsSign = false;
    // "»" takes its space wherever it follows something on the line.
    bool closingGuillemetAfterText = false;
    // "«" before anything but white space takes a space after it.
    bool openingGuillemet = false;
    // A note starts with italics and quotes of its own, and the text's
    // return when it closes.
    bool noteOwnItalics = false;
    bool noteOwnQuotes = false;
};

// The rule table: one row per format, French spacing on or off.
inlineRules latexInlineRules(bool french);
inlineRules htmlInlineRules(bool french);
inlineRules palmInlineRules(bool french);
// Palm table lines: only the French spacing applies.
inlineRules palmTableInlineRules(bool french);
// EPUB: every convention as in LaTeX, French signs as in HTML, and notes
// whose italics close with them.
inlineRules epubInlineRules(bool french);

class inlineScanner {
public:
    explicit inlineScanner(const inlineRules& rules);

    void setRules(const inlineRules& rules);
    // The bytes the format copies as they stand, outside mathematics and
    // inside it (true where copied). Plain runs of such bytes alone come
    // marked verbatim, so that the format need not read them again.
    void setCopiedBytes(const bool (&inText)[256], const bool (&inMath)[256]);
    const inlineRules& rules() const { return row; }

    // The text's own declaration of its escapes: from it on, outside
    // mathematics, a backslash before "[", "]", "_" or another backslash
    // makes that byte text (an Escaped token), whatever the row. A
    // backslash before any other byte keeps its meaning. The switch stays
    // as the rows change.
    void setEscapes(bool on);
    bool escapes() const { return escaping; }
    // TEXT with the escape backslashes taken out, for the places a format
    // shows a line's characters without reading its conventions (a table
    // set as it stands, a document's title); unchanged without the escapes.
    void dropEscapes(std::string& text) const;

    // The tokens of LINE, in order, into OUT (emptied first). Plain runs
    // cover every byte no convention claims; together the tokens cover the
    // line.
    void scan(std::string_view line, std::vector<inlineToken>& out);
    // The same for a part of LINE: from FROM on, until LIMIT tokens are
    // found or the line ends. Returns where the next part starts (the
    // line's length when it is done), so that a long line is read in parts
    // of bounded size. Positions stay those of the line.
    std::size_t scanPart(std::string_view line, std::size_t from, std::vector<inlineToken>& out, std::size_t limit);

    bool italic() const { return italicOpen; }
    bool math() const { return mathOpen; }
    std::int32_t noteDepth() const { return depth; }
    bool quoteOpen() const { return quoteIsOpen; }

    // A new passage starts its double quotes afresh.
    void resetQuotes() { quoteIsOpen = false; }
    // Sets the italics and mathematics state directly, for formats that
    // close and reopen them around their own markup.
    void setItalic(bool open) { italicOpen = open; }
    void setMath(bool open) { mathOpen = open; }
    // Forgets every open note: the format has closed them itself. The
    // text's italics and quotes return as a closing bracket returns them.
    void closeNotes();

private:
    // Where the run of bytes from I on that start no token ends; whether
    // the format escapes any of them is added to ESCAPED.
    std::size_t plainEnd(std::string_view line, std::size_t i, bool& escaped) const;
    std::size_t plainEndInBlocks(std::string_view line, std::size_t i, bool& escaped) const;
    void buildTable();

    inlineRules row;
    // For each byte: whether it may start a token under the current row,
    // and whether the format escapes it.
    unsigned char starts[256];
    unsigned char escapedBits[256];
    // Where no format's bytes are marked and text has few bytes that may
    // start a token, runs are long: they are read sixteen bytes at a time,
    // looking for those bytes (repeated to fill the four).
    bool blockScan = false;
    // Whether the format has said which bytes it copies.
    bool formatBytes = false;
    unsigned char textStarts[4] = {};
    bool escaping = false;
    bool italicOpen = false;
    bool mathOpen = false;
    bool quoteIsOpen = false;
    std::int32_t depth = 0;
    bool savedItalic = false;
    bool savedQuote = false;
};

// The tokens of a line read a part of a bounded number at a time, so that
// what is held for a long line does not grow with it. start reads the
// first part; forEach hands every token to TOKEN, calling BETWEEN after
// each part but the last.
class tokenParts {
public:
    void start(inlineScanner& scanner, std::string_view text)
    {
        line = text;
        scanned = scanner.scanPart(line, 0, tokens, tokensPerPart);
    }
    // After start: the line holds no convention and no byte the format
    // escapes, so that it is its own output.
    bool asItStands() const
    {
        return scanned == line.size() &&
               (tokens.empty() || (tokens.size() == 1 && tokens[0].kind == inlineKind::Plain && tokens[0].verbatim));
    }
    template <class Token, class Between>
    void forEach(inlineScanner& scanner, Token&& token, Between&& between)
    {
        for (;;) {
            for (const inlineToken& t : tokens) token(t);
            if (scanned == line.size()) return;
            between();
            scanned = scanner.scanPart(line, scanned, tokens, tokensPerPart);
        }
    }
    template <class Token>
    void forEach(inlineScanner& scanner, Token&& token)
    {
        forEach(scanner, std::forward<Token>(token), [] {});
    }

private:
    static constexpr std::size_t tokensPerPart = 4096;
    std::vector<inlineToken> tokens;
    std::string_view line;
    std::size_t scanned = 0;
};

// Where the text's italics opened, kept by a format from the tokens it
// reads, so that a run still open at the end of its passage is reported
// once, by the line that opened it, however many passages it runs on into.
class italicRun {
public:
    // An ItalicOpen TOKEN, read on line LINE by a scanner of RULES; italics
    // that a note of its own opened end with the note and do not count.
    void opened(const inlineToken& token, const inlineRules& rules, long long line)
    {
        if (token.depth > 0 && rules.noteOwnItalics) return;
        openedOn = line;
        reported = false;
    }
    // At a passage end with the text's italics open: whether the run is
    // yet to be reported, and the line that opened it.
    bool unreported(long long& line)
    {
        if (reported) return false;
        reported = true;
        line = openedOn;
        return true;
    }

private:
    long long openedOn = 0;
    bool reported = false;
};

}  // namespace quirn
