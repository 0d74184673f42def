// The Palm form of a line's text: character codes, the etext conventions
// (italics, footnotes, dashes, ellipses, quotes, French spacing), and the
// diversion of footnotes into the notes section.
#include <iostream>
#include <utility>

#include "palm/palmGenerator.h"
#include "text/byteBlocks.h"
#include "text/bytes.h"
#include "text/printable.h"

namespace quirn {

namespace {

// The bytes of a plain run that are copied as they stand: printable ASCII
// and white space but for the backslash, which takes another, and the
// blank, which may vanish after a blank.
struct copiedTable {
    bool copied[256];
};

constexpr copiedTable makeCopiedTable()
{
    copiedTable table{};
    for (int b = 0x21; b < 0x7F; b++) table.copied[b] = true;
    for (int b = '\t'; b <= '\r'; b++) table.copied[b] = true;
    table.copied[static_cast<unsigned char>('\\')] = false;
    return table;
}

constexpr copiedTable copiedBytes = makeCopiedTable();

// Whether the byte NEXT, after HERE, ends a copied run: any byte but
// printable ASCII does (white space other than the blank is then copied
// byte by byte), and a blank after a blank.
byteBlocks::mask endsCopiedRun(byteBlocks::block here, byteBlocks::block next)
{
    using byteBlocks::splat;
    const byteBlocks::mask blank = next == splat(' ');
    return (next < splat(' ')) | (next > splat(0x7E)) | (next == splat('\\')) | (blank & (here == splat(' ')));
}

// "\a" and the byte's value in decimal.
void appendCode(std::string& result, unsigned char b)
{
    char code[5] = {'\\', 'a'};
    std::size_t length = 2;
    if (b >= 100) code[length++] = static_cast<char>('0' + b / 100);
    if (b >= 10) code[length++] = static_cast<char>('0' + b / 10 % 10);
    code[length++] = static_cast<char>('0' + b % 10);
    result.append(code, length);
}

}  // namespace

void PalmGenerationFilter::emit(std::string line, textComponent* destination)
{
    if (!inFootnote) {
        textFilter::emit(std::move(line), destination);
        return;
    }
    addNoteLine(std::move(line));
}

namespace {

// A note this long goes into the notes as a block of its own.
constexpr std::size_t longNote = std::size_t(1) << 16;

}  // namespace

void PalmGenerationFilter::addNoteLine(std::string line)
{
    noteLineCount++;
    if (line.size() >= longNote) {
        noteBlocks.push_back(std::move(line));
        noteBlockOpen = false;
        return;
    }
    if (!noteBlockOpen) {
        noteBlocks.emplace_back();
        noteBlockOpen = true;
    } else {
        noteBlocks.back() += '\n';
    }
    noteBlocks.back() += line;
}

std::string PalmGenerationFilter::quotePalmString(const std::string& text)
{
    return quoteText(text);
}

void PalmGenerationFilter::quotePlain(std::string_view text, std::size_t i, std::size_t end, std::string& result)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    while (i < end) {
        // A blank after a byte of the run that is not one stays, so it
        // goes with the run; only a blank that follows a blank, or starts
        // the run, is looked at by itself.
        std::size_t run = i;
        if (copiedBytes.copied[s[run]]) {
            const std::size_t last = byteBlocks::find(s, run, end, 'A', endsCopiedRun);
            run = last == end ? end : last + 1;
        }
        for (;;) {
            while (run + 4 <= end && copiedBytes.copied[s[run]] && copiedBytes.copied[s[run + 1]] &&
                   copiedBytes.copied[s[run + 2]] && copiedBytes.copied[s[run + 3]])
                run += 4;
            while (run < end && copiedBytes.copied[s[run]]) run++;
            if (run < end && s[run] == ' ' && run > i && s[run - 1] != ' ')
                run++;
            else
                break;
        }
        result.append(text.data() + i, run - i);
        if (run == end) return;
        const unsigned char b = s[run];
        if (b == ' ') {
            // Runs of blanks become one outside tables.
            if (inTable || result.empty() || result.back() != ' ') result += ' ';
        } else if (b <= 0x1F) {
            // The caret notation; the backslash of 0x1C would start a code.
            result += '^';
            if (b + 0x40 == '\\')
                result += "\\\\";
            else
                result += static_cast<char>(b + 0x40);
        } else if (b >= 0xA0) {
            appendCode(result, b);
        } else if (b == '\\') {
            result += "\\\\";
        }
        // Delete and the C1 controls have no Palm form.
        i = run + 1;
    }
}

const std::string& PalmGenerationFilter::quoteText(std::string_view text)
{
    std::string& result = quoted;
    const std::size_t length = text.size();
    result.clear();
    // Italics that the end of the passage before closed open again; a table
    // has none, and leaves them for the next passage.
    result += writer.reopening(inTable ? nullptr : "\\i", nullptr);
    writer.startLine(text);
    std::size_t referenceEnd = std::string::npos;
    result.reserve(length + length / 4);
    writer.forEachToken([&](const inlineToken& token) {
        // Most tokens are plain runs, written here without a further call
        // where no note reference ends just before them.
        if (token.kind == inlineKind::Plain && result.size() != referenceEnd)
            quotePlain(text, token.begin, token.end, result);
        else
            writeToken(token, text, result, referenceEnd);
    });
    if (writer.substitutes()) result = writer.substituted(std::move(result));
    return result;
}

// One token of a line's conventions, written into RESULT; REFERENCEEND is
// where the last note reference ended.
inline void PalmGenerationFilter::writeToken(const inlineToken& token, std::string_view text, std::string& result,
                                             std::size_t& referenceEnd)
{
    switch (token.kind) {
    case inlineKind::Plain: {
        const std::size_t start = result.size();
        quotePlain(text, token.begin, token.end, result);
        // An "=" right after a note mark's closing \q would read as
        // the argument of a link: it goes as its character code.
        if (start == referenceEnd && result.size() > start && result[start] == '=') result.replace(start, 1, "\\a061");
        break;
    }
    case inlineKind::ItalicOpen:
        result += "\\i";
        writer.italicOpened(token);
        break;
    case inlineKind::ItalicClose: result += "\\i"; break;
    case inlineKind::MathOpen: result += "\\\\("; break;
    case inlineKind::MathClose: result += "\\\\)"; break;
    case inlineKind::NoteOpen:
        if (token.depth == 1) {
            openFootnote(result);
        } else {
            issueMessage("Cannot nest footnotes in Palm Markup Language output.", log);
            result += '[';
        }
        break;
    case inlineKind::NoteClose:
        if (token.depth == 1) {
            closeFootnote(result, token.noteItalicOpen);
            referenceEnd = result.size();
        } else
            result += ']';
        break;
    case inlineKind::StrayClose: issueMessage("Mismatched end of footnote (\"]\") bracket.", log); break;
    case inlineKind::Dash: result += "\\a151"; break;
    case inlineKind::Ellipsis: result += "\\a133"; break;
    case inlineKind::QuoteOpen: result += "\\a147"; break;
    case inlineKind::QuoteClose: result += "\\a148"; break;
    case inlineKind::SingleOpen:
    case inlineKind::SingleClose:
        // Not a convention of this format: the scanner never sends them.
        quotePlain(text, token.begin, token.end, result);
        break;
    case inlineKind::FrenchSign: {
        const unsigned char sign = static_cast<unsigned char>(text[token.begin]);
        result += "\\a160";
        if (sign >= 0xA0)
            appendCode(result, sign);
        else
            result += static_cast<char>(sign);
        break;
    }
    case inlineKind::GuillemetOpen:
        appendCode(result, static_cast<unsigned char>(text[token.begin]));
        result += "\\a160";
        break;
    case inlineKind::Escaped: quotePlain(text, token.end - 1, token.end, result); break;
    }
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
    result.clear();
    footnoteText.clear();
    if (footnoteCount == 1) emit("\\x\\a185 \\a178 \\a179 \\a133\\x");
    emit("\\p\\Q=\"f" + n + "\"");
}

void PalmGenerationFilter::closeFootnote(std::string& result, bool italicOpen)
{
    const std::string n = std::to_string(footnoteCount);
    if (!result.empty()) {
        if (!footnoteText.empty()) footnoteText += ' ';
        footnoteText += result;
    }
    // Italics opened in the note end with it.
    if (italicOpen) footnoteText += "\\i";
    // The note's line joins the notes as emit would join it, without a
    // copy of the note on the way.
    footnoteText.insert(0, "\\b" + n + ".\\b  ");
    addNoteLine(std::move(footnoteText));
    footnoteText.clear();
    emit("\\c\\l\\q=\"#b" + n + "\"<<<\\q\\l");
    emit("\\c");
    inFootnote = false;
    result = std::move(savedLine);
    savedLine.clear();
}

}  // namespace quirn
