// The Palm form of a line's text: character codes, the etext conventions
// (italics, footnotes, dashes, ellipses, quotes, French spacing), and the
// diversion of footnotes into the notes section.
#include <iostream>
#include <utility>

#include "text/printable.h"
#include "palm/palmGenerator.h"
#include "text/bytes.h"

namespace quirn {

namespace {

// What the conversion looks at: most bytes start no rule and go over in runs.
constexpr unsigned char RuleByte = 1;    // see isPlainByte for the blank, "-" and "."
constexpr unsigned char FrenchByte = 2;  // the closing punctuation, under French spacing

struct byteTable {
    unsigned char kind[256];
    constexpr unsigned char operator[](char c) const { return kind[static_cast<unsigned char>(c)]; }
};

constexpr byteTable makeConversionTable()
{
    byteTable table{};
    // Control bytes other than white space, delete, and everything from 0x80 up.
    for (int b = 0; b < 0x20; b++)
        if (b < 0x09 || b > 0x0D) table.kind[b] = RuleByte;
    for (int b = 0x7F; b <= 0xFF; b++) table.kind[b] = RuleByte;
    for (char c : {' ', '_', '\\', '[', ']', '-', '.', '"'}) table.kind[static_cast<unsigned char>(c)] = RuleByte;
    for (char c : {'?', '!', ':', ';'}) table.kind[static_cast<unsigned char>(c)] = FrenchByte;
    return table;
}

constexpr byteTable conversionTable = makeConversionTable();

// Whether byte I is copied as it stands whatever the state, provided that
// the output so far does not end in a blank: RULEBYTES are the kinds of byte
// that may start a rule in this run. A blank starts one only before a blank
// or "[", a "-" only before "-", a "." only before "..".
inline bool isPlainByte(std::string_view text, std::size_t i, unsigned char ruleBytes)
{
    const char c = text[i];
    if (!(conversionTable[c] & ruleBytes)) return true;
    const std::size_t n = text.size();
    switch (c) {
    case ' ': return i + 1 == n || (text[i + 1] != ' ' && text[i + 1] != '[');
    case '-': return i + 1 == n || text[i + 1] != '-';
    case '.': return !(i + 2 < n && text[i + 1] == '.' && text[i + 2] == '.');
    default: return false;
    }
}

// Whether no rule of the conversion, in any state, changes TEXT: true of
// most lines. The tests are wider than the rules (all control bytes, "^"
// and "<" to ">" too), since a line they catch is only converted byte by
// byte. One flag per test and no branch keep the loops simple enough for the
// compiler to test many bytes at a time.
bool isUnchangedByConversion(std::string_view text, bool french)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    unsigned char control = 0, high = 0, quote = 0, bracket = 0;
    for (std::size_t i = 0; i < n; i++) {
        const unsigned char b = bytes[i];
        control |= b < 0x20;
        high |= b >= 0x7F;
        quote |= b == '"';
        bracket |= static_cast<unsigned char>(b - '[') <= '_' - '[';  // "[", "\\", "]", "_"
    }
    if (control | high | quote | bracket) return false;
    // A blank starts a rule only before "[", found above, or next to another
    // blank; "-" and "." only before another of their kind.
    unsigned char blanks = 0, dashes = 0, dots = 0;
    for (std::size_t i = 0; i + 1 < n; i++) {
        const unsigned char b = bytes[i], next = bytes[i + 1];
        blanks |= (b == ' ') & (next == ' ');
        dashes |= (b == '-') & (next == '-');
        dots |= (b == '.') & (next == '.');
    }
    if (blanks | dashes | dots) return false;
    if (!french) return true;
    unsigned char exclamation = 0, colonToQuestion = 0;
    for (std::size_t i = 0; i < n; i++) {
        const unsigned char b = bytes[i];
        exclamation |= b == '!';
        colonToQuestion |= static_cast<unsigned char>(b - ':') <= '?' - ':';
    }
    return !(exclamation | colonToQuestion);
}

void appendCode(std::string& result, unsigned char b)
{
    result += "\\a";
    result += std::to_string(static_cast<unsigned int>(b));
}

}  // namespace

void PalmGenerationFilter::emit(std::string line, textComponent* destination)
{
    if (!inFootnote) {
        textFilter::emit(std::move(line), destination);
        return;
    }
    notes += line;
    notes += '\n';
}

std::string PalmGenerationFilter::quotePalmString(const std::string& text)
{
    return quoteText(text);
}

const std::string& PalmGenerationFilter::quoteText(std::string_view text)
{
    std::string& result = quoted;
    if (isUnchangedByConversion(text, opts.frenchPunctuation)) {
        result.assign(text.data(), text.size());
        result = substitutions.substitute(std::move(result));
        return result;
    }
    static const std::string punctuation = "?!:;";
    const std::size_t length = text.size();
    auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    result.clear();
    result.reserve(length + length / 4);
    const unsigned char ruleBytes = opts.frenchPunctuation ? RuleByte | FrenchByte : RuleByte;

    std::size_t i = 0;
    while (i < length) {
        // The bytes up to the next one that may start a rule go over at once.
        // A blank after a blank may vanish: inside a run no blank follows a
        // blank, so only a blank that starts one looks at the output's end.
        if (text[i] != ' ' || result.empty() || result.back() != ' ') {
            std::size_t plainEnd = i;
            while (plainEnd < length && isPlainByte(text, plainEnd, ruleBytes)) plainEnd++;
            if (plainEnd != i) {
                result.append(text.data() + i, plainEnd - i);
                i = plainEnd;
                if (i == length) break;
            }
        }
        const unsigned char b = at(i);
        const bool next = i + 1 < length;
        const bool plainText = !inMath && !inTable;

        if (b <= 0x1F) {
            if (isWhiteSpace(b)) {
                result += static_cast<char>(b);
            } else {
                result += '^';
                result += static_cast<char>(b + 0x40);
            }
        } else if (b >= 0xA0) {
            if (opts.frenchPunctuation && !inMath && b == 0xAB && next && !isWhiteSpace(at(i + 1))) {
                appendCode(result, b);
                result += "\\a160";
            } else if (opts.frenchPunctuation && !inMath && b == 0xBB && i > 0) {
                result += "\\a160";
                appendCode(result, b);
            } else {
                appendCode(result, b);
            }
        } else if (b >= 0x7F) {
            // Delete and the C1 controls have no Palm form.
        } else if (b == '_' && plainText) {
            italicActive = !italicActive;
            result += "\\i";
        } else if (b == '\\' && !inTable && next && (text[i + 1] == '(' || text[i + 1] == ')')) {
            inMath = text[i + 1] == '(';
            result += "\\\\";
        } else if (b == '\\') {
            result += "\\\\";
        } else if (plainText && i + 2 < length &&
                   (b == '[' || (b == ' ' && text[i + 1] == '[') ||
                    (b == ' ' && text[i + 1] == ' ' && text[i + 2] == '['))) {
            i = text.find('[', i);
            footnoteDepth++;
            if (footnoteDepth == 1) {
                openFootnote(result);
            } else {
                issueMessage("Cannot nest footnotes in Palm Markup Language output.", log);
                result += '[';
            }
        } else if (b == ']' && plainText) {
            if (footnoteDepth == 0) {
                issueMessage("Mismatched end of footnote (\"]\") bracket.", log);
            } else if (--footnoteDepth == 0) {
                closeFootnote(result);
            } else {
                result += ']';
            }
        } else if (b == '-' && plainText && next && text[i + 1] == '-') {
            result += "\\a151";
            i++;
        } else if (b == '.' && plainText && i + 2 < length && text[i + 1] == '.' && text[i + 2] == '.') {
            result += "\\a133";
            i += 2;
        } else if (b == '"' && plainText) {
            result += quoteOpen ? "\\a148" : "\\a147";
            quoteOpen = !quoteOpen;
        } else if (opts.frenchPunctuation && !inMath && punctuation.find(static_cast<char>(b)) != std::string::npos &&
                   (!next || text[i + 1] == ' ' || at(i + 1) == 0xBB || text[i + 1] == ',')) {
            result += "\\a160";
            result += static_cast<char>(b);
        } else if (b == ' ' && !inTable && !result.empty() && result.back() == ' ') {
            // Runs of blanks become one outside tables.
        } else {
            result += static_cast<char>(b);
        }
        i++;
    }
    result = substitutions.substitute(std::move(result));
    return result;
}

// What follows the bracket is note text: the line so far, with the
// reference, waits in savedLine for the bracket that closes the note.
void PalmGenerationFilter::openFootnote(std::string& result)
{
    footnoteCount++;
    const std::string n = std::to_string(footnoteCount);
    result += "\\Q=\"b" + n + "\"\\q=\"#f" + n + "\"[" + n + "]\\q";
    savedLine = std::move(result);
    inFootnote = true;
    savedItalic = italicActive;
    savedQuoteOpen = quoteOpen;
    italicActive = false;
    quoteOpen = false;
    result.clear();
    footnoteText.clear();
    if (footnoteCount == 1) emit("\\x\\a185 \\a178 \\a179 \\a133\\x");
    emit("\\p\\Q=\"f" + n + "\"");
}

void PalmGenerationFilter::closeFootnote(std::string& result)
{
    const std::string n = std::to_string(footnoteCount);
    if (!result.empty()) {
        if (!footnoteText.empty()) footnoteText += ' ';
        footnoteText += result;
    }
    emit("\\b" + n + ".\\b  " + footnoteText);
    emit("\\c\\l\\q=\"#b" + n + "\"<<<\\q\\l");
    emit("\\c");
    inFootnote = false;
    italicActive = savedItalic;
    quoteOpen = savedQuoteOpen;
    result = std::move(savedLine);
    savedLine.clear();
}

bool PalmGenerationFilter::isSubstitution(const std::string& line)
{
    std::string from, to;
    switch (parseSubstituteSpecial(line, from, to)) {
    case substituteSpecial::NotSubstitute: return false;
    case substituteSpecial::Valid: substitutions.addSubstitution(from, to); return true;
    case substituteSpecial::Invalid: break;
    }
    issueMessage("Invalid Palm Substitute special", log);
    issueMessage(printable::quoteArbitraryString(line), log);
    return true;
}

}  // namespace quirn
