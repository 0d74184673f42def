// Paragraphs and inline text: escaping, italics, shaded passages, footnotes
// (to the notes file, or inline in single-file mode) and French spacing.
#include <string>

#include "html/htmlGenerator.h"
#include "parser/bodyParser.h"
#include "parser/lineLayout.h"
#include "pipeline/check.h"
#include "pipeline/outputFile.h"
#include "text/byteBlocks.h"
#include "text/bytes.h"
#include "text/specialLine.h"

namespace quirn {

namespace {

// The first byte from FROM on (before END) that the escaping changes, or END.
std::size_t findQuoted(const std::string& text, std::size_t from, std::size_t end)
{
    return byteBlocks::find(reinterpret_cast<const unsigned char*>(text.data()), from, end, 'A',
                            [](byteBlocks::block here, byteBlocks::block) {
                                using byteBlocks::splat;
                                const byteBlocks::mask control =
                                    (here < splat(' ')) & ((here < splat('\t')) | (here > splat('\r')));
                                return control | (here == splat('<')) | (here == splat('>')) | (here == splat('&'));
                            });
}

// The bytes the escaping copies as they stand, inside mathematics too:
// all but the controls that are not white space, "<", ">" and "&".
struct copiedTable {
    bool copied[256];
};

constexpr copiedTable makeCopiedTable()
{
    copiedTable table{};
    for (int b = 0; b < 256; b++) table.copied[b] = b >= ' ' || (b >= '\t' && b <= '\r');
    for (char c : {'<', '>', '&'}) table.copied[static_cast<unsigned char>(c)] = false;
    return table;
}

constexpr copiedTable copiedBytes = makeCopiedTable();

// Appends text[I, END) escaped; VERBATIM when the scanner found nothing in
// it to escape.
void appendQuoted(std::string& result, const std::string& text, std::size_t i, std::size_t end, bool verbatim)
{
    if (verbatim) {
        result.append(text, i, end - i);
        return;
    }
    while (i < end) {
        const std::size_t plain = findQuoted(text, i, end);
        result.append(text, i, plain - i);
        if (plain == end) return;
        const char c = text[plain];
        if (c == '<')
            result += "&lt;";
        else if (c == '>')
            result += "&gt;";
        else if (c == '&')
            result += "&amp;";
        else {
            QUIRN_ASSERT(static_cast<unsigned char>(c) < 0x20 && !isWhiteSpace(c));
            result += '^';
            result += static_cast<char>(static_cast<unsigned char>(c) + 64);
        }
        i = plain + 1;
    }
}

const char* const mathOpening = "<table bgcolor=\"#FFA0A0\"><tr><td>";
const char* const inlineNoteOpening =
    "<span style=\"background-color: #FFFFA0\">[<small><font face=\"Helvetica, Arial\">";
const char* const inlineNoteClosing = "</font></small>]</span>";
// Inside a table's <pre>, where small type and fonts may not stand.
const char* const inlineTableNoteOpening = "<span style=\"background-color: #FFFFA0\">[";
const char* const inlineTableNoteClosing = "]</span>";

}  // namespace

std::string HTMLGenerationSink::quoteHTMLString(const std::string& text)
{
    const std::size_t n = text.size();
    std::size_t i = findQuoted(text, 0, n);
    if (i == n) return text;
    std::string result;
    result.reserve(n + n / 8 + 8);
    result.append(text, 0, i);
    appendQuoted(result, text, i, n, false);
    return result;
}

std::string HTMLGenerationSink::translateHTMLString(std::string text)
{
    return translateLine(std::move(text), std::string());
}

std::string HTMLGenerationSink::translatePassageLine(std::string text)
{
    return translateLine(std::move(text), writer.reopening("<i>", mathOpening));
}

void HTMLGenerationSink::markCopiedBytes()
{
    writer.scanner.setCopiedBytes(copiedBytes.copied, copiedBytes.copied);
}

std::string HTMLGenerationSink::translateLine(std::string text, std::string start)
{
    const std::size_t n = text.size();
    writer.startLine(text);
    // Most lines hold no convention and nothing to escape.
    if (start.empty() && writer.lineAsItStands()) return text;

    std::string result = lineWithRoom(room, start.size() + n + n / 4 + 16);
    result += start;
    writer.forEachToken([&](const inlineToken& token) {
        // Most tokens are plain runs, written here without a further call.
        if (token.kind == inlineKind::Plain)
            appendQuoted(result, text, token.begin, token.end, token.verbatim);
        else
            writeToken(token, text, result);
    });
    // The line is written anew: its room serves a later one.
    giveBackRoom(room, text);
    return result;
}

// One token of a line's conventions, written into RESULT.
inline void HTMLGenerationSink::writeToken(const inlineToken& token, const std::string& text, std::string& result)
{
    switch (token.kind) {
    case inlineKind::Plain: appendQuoted(result, text, token.begin, token.end, token.verbatim); break;
    case inlineKind::ItalicOpen:
        result += "<i>";
        writer.italicOpened(token);
        break;
    case inlineKind::ItalicClose: result += "</i>"; break;
    case inlineKind::MathOpen: result += mathOpening; break;
    case inlineKind::MathClose: result += "</table>"; break;
    case inlineKind::NoteOpen:
        // Italics pause around the markup of a note within a note,
        // as around its closing: they never straddle its edges.
        if (token.depth > 1 && token.italicAfter) {
            result += "</i>";
            openFootnote(result, token.depth);
            result += "<i>";
        } else {
            openFootnote(result, token.depth);
        }
        break;
    case inlineKind::NoteClose:
        // A note within a note has no italics of its own: those open
        // pause around its closing markup, so that the elements nest.
        if (token.depth > 1 && token.italicAfter) {
            result += "</i>";
            closeFootnote(result, token.depth, false);
            result += "<i>";
        } else {
            closeFootnote(result, token.depth, token.noteItalicOpen);
        }
        break;
    case inlineKind::StrayClose: issueMessage("Mismatched end of footnote (\"]\") bracket.", log); break;
    case inlineKind::FrenchSign:
        result += "&nbsp;";
        result += text[token.begin];
        break;
    case inlineKind::GuillemetOpen:
        result += text[token.begin];
        result += "&nbsp;";
        break;
    case inlineKind::Dash:
    case inlineKind::Ellipsis:
    case inlineKind::QuoteOpen:
    case inlineKind::QuoteClose:
    case inlineKind::SingleOpen:
    case inlineKind::SingleClose:
        // Not conventions of this format: the scanner never sends them.
        appendQuoted(result, text, token.begin, token.end, false);
        break;
    case inlineKind::Escaped: appendQuoted(result, text, token.end - 1, token.end, false); break;
    }
}

void HTMLGenerationSink::openFootnote(std::string& result, int depth)
{
    if (depth == 1) {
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
            std::string reference =
                "<a href=\"" + linkName + "_foot.html#" + n + "\" target=\"" + linkName + "_foot\">";
            reference += inTableLine ? n : "<sup>" + n + "</sup>";
            reference += "</a>";
            result += reference;
            if (headingText != nullptr) headingReferences.push_back(std::move(reference));
            // The text before the mark stays in the body, ending at the reference.
            if (headingText != nullptr)
                *headingText += result;
            else
                emit(std::move(result));
            result.clear();
            inFootnote = true;
            result += "<a name=\"" + n + "\">" + n + ".</a> ";
        } else {
            openInlineNote(result);
        }
    } else {
        issueMessage("Cannot nest footnotes in HTML document output.", log);
        openInlineNote(result);
    }
}

void HTMLGenerationSink::openInlineNote(std::string& result)
{
    result += inTableLine ? inlineTableNoteOpening : inlineNoteOpening;
    inlineNoteClosings.push_back(inTableLine ? inlineTableNoteClosing : inlineNoteClosing);
}

void HTMLGenerationSink::closeInlineNote(std::string& result)
{
    if (inlineNoteClosings.empty()) {
        result += inlineNoteClosing;
        return;
    }
    result += inlineNoteClosings.back();
    inlineNoteClosings.pop_back();
}

void HTMLGenerationSink::closeFootnote(std::string& result, int depth, bool italicOpen)
{
    if (depth == 1) {
        // An italic span the note opened ends with the note: left open, it
        // would run on into every later note, or across the inline note's end.
        if (italicOpen) result += "</i>";
        if (!singleFile) {
            emit(std::move(result));
            result.clear();
            emit("<p>");
            emit("<pre>");
            for (int line = 0; line < footnotePad; line++) emit("");
            emit("</pre>");
            inFootnote = false;
        } else {
            closeInlineNote(result);
            breakPending = true;
        }
    } else {
        closeInlineNote(result);
    }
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
    // The alignments differ in their first letter.
    const bool quote = alignment[0] == 'q';
    const bool table = alignment[0] == 't';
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
        if (specialLine::isSpecial(text)) {
            if (!writer.readsSpecial(text)) emit(etextBodyParserFilter::specialCommand(text));
        } else {
            inTableLine = table;
            std::string line = translatePassageLine(std::move(text));
            inTableLine = false;
            if (!inFootnote && lineSuffix[0] != '\0') line += lineSuffix;
            emit(std::move(line));
        }
        break;
    case tagFlag::End: {
        std::string closing;
        closeOpenGroups(closing);
        if (!closing.empty()) emit(std::move(closing));
        if (quote)
            emit("</blockquote>");
        else if (table)
            emit("</pre>");
        else
            emit("</p>");
        break;
    }
    default: break;
    }
    // Moved on where it was written; otherwise its room serves a later line.
    giveBackRoom(room, text);
}

// A note is not carried into the next passage: its closing bracket may
// never come, and the rest of the book would land in the notes file. It is
// closed where its passage ends, as its bracket would close it; italics and
// mathematics close before the passage's closing markup and open again on
// its next text line, so that every element closes in the file and the
// passage it opened in.
void HTMLGenerationSink::closeOpenGroups(std::string& pending)
{
    // Mathematics is the innermost: nothing opens within it.
    if (writer.closeMath()) pending += "</table>";
    if (writer.scanner.noteDepth() > 0) {
        const taggedLineWriter::openNotes open = writer.closeNotes();
        bool noteItalic = open.italic;
        if (open.depth > 1 && noteItalic) {
            pending += "</i>";
            noteItalic = false;
        }
        for (std::int32_t depth = open.depth; depth > 1; depth--) closeInlineNote(pending);
        closeFootnote(pending, 1, noteItalic);
    }
    if (writer.closeItalic()) pending += "</i>";
}

std::string HTMLGenerationSink::translateHeading(const std::string& text)
{
    headingReferences.clear();
    std::string heading;
    headingText = &heading;
    std::string line = translatePassageLine(text);
    // What closes goes before the heading's last line end, so that the
    // markup after the heading starts a line of its own.
    const bool lineEnd = !line.empty() && line.back() == '\n';
    if (lineEnd) line.pop_back();
    closeOpenGroups(line);
    if (lineEnd) line += '\n';
    headingText = nullptr;
    return heading + line;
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
