// Paragraphs and inline text: escaping, italics, shaded passages, footnotes
// (to the notes file, or inline in single-file mode) and French spacing.
#include <cstring>
#include <string>

#include "html/htmlGenerator.h"
#include "parser/bodyParser.h"
#include "parser/lineLayout.h"
#include "text/bytes.h"
#include "pipeline/check.h"
#include "pipeline/outputFile.h"

namespace quirn {

namespace {

// Punctuation that French typesetting separates from the word before it.
bool isClosingFrenchPunctuation(char c)
{
    static const std::string set = "?!:;\xBB";
    return set.find(c) != std::string::npos;
}

// What the escaping does to each byte: nothing for most.
constexpr unsigned char QuotedByte = 1;

// What the translation looks at: most bytes start no rule and go over in
// runs. A blank starts one only before a bracket or another blank.
constexpr unsigned char RuleByte = 1;    // "&", "_", "\\", brackets, the blank
constexpr unsigned char FrenchByte = 2;  // guillemets and the closing punctuation

struct byteTable {
    unsigned char kind[256];
    constexpr unsigned char operator[](char c) const { return kind[static_cast<unsigned char>(c)]; }
};

constexpr byteTable makeQuotingTable()
{
    byteTable table{};
    for (int b = 0; b < 0x20; b++)
        if (b != ' ' && !(b >= '\t' && b <= '\r')) table.kind[b] = QuotedByte;
    table.kind[static_cast<unsigned char>('<')] = QuotedByte;
    table.kind[static_cast<unsigned char>('>')] = QuotedByte;
    table.kind[static_cast<unsigned char>('&')] = QuotedByte;
    return table;
}

constexpr byteTable makeTranslationTable()
{
    byteTable table{};
    for (char c : {'&', '_', '\\', '[', ']', ' '}) table.kind[static_cast<unsigned char>(c)] = RuleByte;
    for (char c : {'\xAB', '?', '!', ':', ';', '\xBB'}) table.kind[static_cast<unsigned char>(c)] = FrenchByte;
    return table;
}

constexpr byteTable quotingTable = makeQuotingTable();
constexpr byteTable translationTable = makeTranslationTable();

// The first byte from FROM on that the escaping changes, or the length.
std::size_t findQuoted(const std::string& text, std::size_t from)
{
    const std::size_t n = text.size();
    while (from < n && !(quotingTable[text[from]] & QuotedByte)) from++;
    return from;
}

// Whether no rule of the translation can start at byte I, whatever the
// state: RULEBYTES are the kinds of byte that start one in this run.
inline bool isPlainByte(const std::string& text, std::size_t i, unsigned char ruleBytes)
{
    const char c = text[i];
    if (!(translationTable[c] & ruleBytes)) return true;
    // A blank opens a note only before "[" or " [".
    return c == ' ' && (i + 1 == text.size() || (text[i + 1] != '[' && text[i + 1] != ' '));
}

// Whether neither the escaping nor any rule of the translation, in any
// state, changes TEXT: true of most lines. The tests are wider than the
// rules (all control bytes, "=" and "^" too), since a line they catch is
// only translated byte by byte. One flag per test and no branch keep the
// loops simple enough for the compiler to test many bytes at a time.
bool isUnchangedByTranslation(const std::string& text, bool french)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    unsigned char control = 0, ampersand = 0, angle = 0, bracket = 0;
    for (std::size_t i = 0; i < n; i++) {
        const unsigned char b = bytes[i];
        control |= b < 0x20;
        ampersand |= b == '&';
        angle |= static_cast<unsigned char>(b - '<') <= '>' - '<';
        bracket |= static_cast<unsigned char>(b - '[') <= '_' - '[';  // "[", "\\", "]", "_"
    }
    if (control | ampersand | angle | bracket) return false;
    // A blank starts a rule only before "[", found above, or another blank.
    unsigned char blanks = 0;
    for (std::size_t i = 0; i + 1 < n; i++) blanks |= (bytes[i] == ' ') & (bytes[i + 1] == ' ');
    if (blanks) return false;
    if (!french) return true;
    unsigned char exclamation = 0, colonToQuestion = 0, guillemet = 0, closingGuillemet = 0;
    for (std::size_t i = 0; i < n; i++) {
        const unsigned char b = bytes[i];
        exclamation |= b == '!';
        colonToQuestion |= static_cast<unsigned char>(b - ':') <= '?' - ':';
        guillemet |= b == 0xAB;
        closingGuillemet |= b == 0xBB;
    }
    return !(exclamation | colonToQuestion | guillemet | closingGuillemet);
}

const char* const inlineNoteOpening = "<span style=\"background-color: #FFFFA0\">[<small><font face=\"Helvetica, Arial\">";
const char* const inlineNoteClosing = "</font></small>]</span>";

}  // namespace

std::string HTMLGenerationSink::quoteHTMLString(const std::string& text)
{
    std::size_t i = findQuoted(text, 0);
    if (i == text.size()) return text;
    std::size_t size = text.size();
    for (std::size_t k = i; k < text.size(); k++) {
        char c = text[k];
        if (c == '<' || c == '>')
            size += 3;
        else if (c == '&')
            size += 4;
        else if (static_cast<unsigned char>(c) < 0x20 && !isWhiteSpace(c))
            size += 1;
    }
    std::string result;
    result.reserve(size);
    result.append(text, 0, i);
    while (i < text.size()) {
        const char c = text[i];
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '<')
            result += "&lt;";
        else if (c == '>')
            result += "&gt;";
        else if (c == '&')
            result += "&amp;";
        else {
            QUIRN_ASSERT(byte < 0x20 && !isWhiteSpace(c));
            result += '^';
            result += static_cast<char>(byte + 64);
        }
        const std::size_t end = findQuoted(text, ++i);
        result.append(text, i, end - i);
        i = end;
    }
    return result;
}

std::string HTMLGenerationSink::translateHTMLString(std::string text)
{
    if (isUnchangedByTranslation(text, opts.frenchPunctuation)) return text;
    // Most other lines need no escaping: they are translated as they came.
    if (findQuoted(text, 0) == text.size()) return translateEscaped(text);
    std::string escaped = quoteHTMLString(text);
    std::string().swap(text);  // a very long line is held once less
    return translateEscaped(escaped);
}

std::string HTMLGenerationSink::translateEscaped(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + text.size() / 4 + 16);
    const std::size_t n = text.size();
    const unsigned char ruleBytes = opts.frenchPunctuation ? RuleByte | FrenchByte : RuleByte;
    for (std::size_t i = 0; i < n; i++) {
        // The bytes up to the next one that may start a rule go over at once.
        std::size_t plainEnd = i;
        while (plainEnd < n && isPlainByte(text, plainEnd, ruleBytes)) plainEnd++;
        if (plainEnd != i) {
            result.append(text, i, plainEnd - i);
            i = plainEnd;
            if (i == n) break;
        }
        char c = text[i];
        if (c == '&') {
            // Every "&" here opens a reference made by the escaping: copy it
            // whole, so that its closing ";" is never taken for punctuation.
            std::size_t end = text.find(';', i);
            if (end == std::string::npos) end = n - 1;
            result.append(text, i, end - i + 1);
            i = end;
            continue;
        }
        if (!inMath && c == '_') {
            italicActive = !italicActive;
            result += italicActive ? "<i> " : "</i>";
            continue;
        }
        if (c == '\\' && i + 1 < n && (text[i + 1] == '(' || text[i + 1] == ')')) {
            inMath = text[i + 1] == '(';
            i++;
            result += inMath ? "<table bgcolor=\"#FFA0A0\"><tr><td>" : "</table>";
            continue;
        }
        if (!inMath && i + 2 < n &&
            (c == '[' || (c == ' ' && text[i + 1] == '[') || (c == ' ' && text[i + 1] == ' ' && text[i + 2] == '['))) {
            if (c == ' ') i += text[i + 1] == '[' ? 1 : 2;
            openFootnote(result);
            continue;
        }
        if (!inMath && c == ']') {
            closeFootnote(result);
            continue;
        }
        if (!inMath && opts.frenchPunctuation && c == '\xAB' && i + 1 < n && !isWhiteSpace(text[i + 1])) {
            result += c;
            result += "&nbsp;";
            continue;
        }
        if (!inMath && opts.frenchPunctuation && isClosingFrenchPunctuation(c) &&
            (i + 1 == n || isWhiteSpace(text[i + 1]) || text[i + 1] == '\xBB' || text[i + 1] == ',')) {
            result += "&nbsp;";
            result += c;
            continue;
        }
        result += c;
    }
    return result;
}

void HTMLGenerationSink::openFootnote(std::string& result)
{
    if (footnoteDepth == 0) {
        if (!singleFile) {
            if (notesFile == nullptr) {
                notesFileName = baseName + "_foot.html";
                notesFile = &files.open(notesFileName);
                std::string head;
                writeHTMLDocumentPreamble(head, title + ": Notes", notesLines);
                writeHTMLDocumentBodyStart(head, notesLines);
                head += "<div class=\"bodycopy\">\n";
                notesLines++;
                notesFile->write(head);
            }
            std::string n = std::to_string(++footnoteCount);
            result += "<a href=\"" + linkName + "_foot.html#" + n + "\" target=\"" + linkName + "_foot\">";
            result += inTableLine ? n : "<sup>" + n + "</sup>";
            result += "</a>";
            // The text before the mark stays in the body, ending at the reference.
            emit(std::move(result));
            result.clear();
            inFootnote = true;
            result += "<a name=\"" + n + "\">" + n + ".</a> ";
        } else {
            result += inlineNoteOpening;
        }
        savedItalic = italicActive;
        italicActive = false;
    } else {
        issueMessage("Cannot nest footnotes in HTML document output.", log);
        result += inlineNoteOpening;
    }
    footnoteDepth++;
}

void HTMLGenerationSink::closeFootnote(std::string& result)
{
    if (footnoteDepth == 1) {
        // An italic span the note opened ends with the note: left open, it
        // would run on into every later note, or across the inline note's end.
        if (italicActive) result += "</i>";
        if (!singleFile) {
            emit(std::move(result));
            result.clear();
            emit("<p>");
            emit("<pre>");
            for (int line = 0; line < footnotePad; line++) emit("");
            emit("</pre>");
            inFootnote = false;
        } else {
            result += inlineNoteClosing;
            breakPending = true;
        }
        italicActive = savedItalic;
    } else if (footnoteDepth > 1) {
        result += inlineNoteClosing;
    }
    if (footnoteDepth == 0)
        issueMessage("Mismatched end of footnote (\"]\") bracket.", log);
    else
        footnoteDepth--;
}

void HTMLGenerationSink::flushBreak()
{
    if (breakPending) {
        emit("<br clear=all>");
        breakPending = false;
    }
}

void HTMLGenerationSink::generateAlignedParagraph(const char* alignment, tagFlag flag, std::string text,
                                                  const char* lineSuffix)
{
    const bool quote = std::strcmp(alignment, "quote") == 0;
    const bool table = std::strcmp(alignment, "table") == 0;
    switch (flag) {
    case tagFlag::Begin:
        emit("");
        if (quote)
            emit("<blockquote>");
        else if (table)
            emit("<pre>");
        else
            emit(std::string("<p align=\"") + alignment + "\">");
        break;
    case tagFlag::Body:
        if (lineLayout::isSpecial(text)) {
            emit(etextBodyParserFilter::specialCommand(text));
        } else {
            inTableLine = table;
            std::string line = translateHTMLString(std::move(text));
            inTableLine = false;
            if (!inFootnote) line += lineSuffix;
            emit(std::move(line));
        }
        break;
    case tagFlag::End:
        if (quote)
            emit("</blockquote>");
        else if (table)
            emit("</pre>");
        else
            emit("</p>");
        break;
    default:
        break;
    }
}

std::string HTMLGenerationSink::pruneIndent(const std::string& s)
{
    QUIRN_ASSERT(s!="");
    std::size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first);
}

int HTMLGenerationSink::linesIn(const std::string& text)
{
    int count = 0;
    for (char c : text)
        if (c == '\n') count++;
    return count;
}

}  // namespace quirn
