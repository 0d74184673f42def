// Paragraphs and inline text: escaping, italics, shaded passages, footnotes
// (to the notes file, or inline in single-file mode) and French spacing.
#include <iostream>
#include <string>

#include "driver/settings.h"
#include "html/htmlGenerator.h"
#include "parser/bodyParser.h"
#include "pipeline/check.h"
#include "pipeline/outputFile.h"

namespace {

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Punctuation that French typesetting separates from the word before it.
bool isClosingFrenchPunctuation(char c)
{
    static const std::string set = "?!:;\xBB";
    return set.find(c) != std::string::npos;
}

const char* const inlineNoteOpening = "<span style=\"background-color: #FFFFA0\">[<small><font face=\"Helvetica, Arial\">";
const char* const inlineNoteClosing = "</font></small>]</span>";

}  // namespace

std::string HTMLGenerationSink::quoteHTMLString(const std::string& text)
{
    std::size_t size = text.size();
    for (char c : text) {
        if (c == '<' || c == '>')
            size += 3;
        else if (c == '&')
            size += 4;
        else if (static_cast<unsigned char>(c) < 0x20 && !isWhiteSpace(c))
            size += 1;
    }
    std::string result;
    result.reserve(size);
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '<')
            result += "&lt;";
        else if (c == '>')
            result += "&gt;";
        else if (c == '&')
            result += "&amp;";
        else if (byte < 0x20 && !isWhiteSpace(c)) {
            result += '^';
            result += static_cast<char>(byte + 64);
        } else
            result += c;
    }
    return result;
}

std::string HTMLGenerationSink::translateHTMLString(std::string text)
{
    std::string escaped = quoteHTMLString(text);
    std::string().swap(text);  // a very long line is held once less
    return translateEscaped(escaped);
}

std::string HTMLGenerationSink::translateEscaped(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + text.size() / 4 + 16);
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; i++) {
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
        if (!inMath && frenchPunct && c == '\xAB' && i + 1 < n && !isWhiteSpace(text[i + 1])) {
            result += c;
            result += "&nbsp;";
            continue;
        }
        if (!inMath && frenchPunct && isClosingFrenchPunctuation(c) &&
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
                notesFile = &outputFile::open(notesFileName);
                std::string head;
                writeHTMLDocumentPreamble(head, title + ": Notes", notesLines);
                writeHTMLDocumentBodyStart(head, notesLines);
                head += "<div class=\"bodycopy\">\n";
                notesLines++;
                notesFile->write(head);
            }
            std::string n = std::to_string(++footnoteCount);
            result += "<a href=\"" + notesFileName + "#" + n + "\" target=\"" + baseName + "_foot\">";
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
        issueMessage("Cannot nest footnotes in HTML document output.", std::cerr);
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
        issueMessage("Mismatched end of footnote (\"]\") bracket.", std::cerr);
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

void HTMLGenerationSink::generateAlignedParagraph(const std::string& alignment, char flag, std::string text,
                                                  const std::string& lineSuffix)
{
    switch (flag) {
    case '{':
        emit("");
        if (alignment == "quote")
            emit("<blockquote>");
        else if (alignment == "table")
            emit("<pre>");
        else
            emit("<p align=\"" + alignment + "\">");
        break;
    case ' ':
        if (etextBodyParserFilter::isLineSpecial(text)) {
            emit(etextBodyParserFilter::specialCommand(text));
        } else {
            inTableLine = alignment == "table";
            std::string line = translateHTMLString(std::move(text));
            inTableLine = false;
            if (!inFootnote) line += lineSuffix;
            emit(std::move(line));
        }
        break;
    case '}':
        if (alignment == "quote")
            emit("</blockquote>");
        else if (alignment == "table")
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
