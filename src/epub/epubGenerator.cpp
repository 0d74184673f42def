// The tagged line dispatch, the passages and headings, and the inline
// conventions as XHTML: italics, mathematics, notes, dashes, ellipses,
// quotes and French spacing, read by the shared inline writer.scanner.
#include "epub/epubGenerator.h"

#include <algorithm>
#include <utility>

#include "epub/bookParts.h"
#include "epub/xhtmlText.h"
#include "parser/bodyParser.h"
#include "parser/lineLayout.h"
#include "pipeline/check.h"
#include "text/printable.h"
#include "text/specialLine.h"

namespace quirn {

using namespace bookParts;

namespace {

const char* const noBreakSpace = "\xC2\xA0";
const char* const mathOpening = "<span class=\"tex\">\\(";
const char* const mathClosing = "\\)</span>";

std::string pruneIndent(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

std::string chapterFile(int number)
{
    return "chapter" + std::to_string(number) + ".xhtml";
}

}  // namespace

void EPUBGenerationSink::put(std::string taggedLine)
{
    lineNumber++;
    // The book's identifier is made from the stream as it comes.
    identity.add(taggedLine);
    std::string& text = taggedLine;
    const auto [tag, state, flag] = writer.untag(text);

    switch (state) {
    case bodyState::BeginText: break;
    case bodyState::Declarations:
        if (flag == tagFlag::Body) {
            QUIRN_ASSERT(specialLine::isSpecial(text));
            if (!writer.readsSpecial(text)) {
                std::string markup;
                xhtml::appendMarkup(markup, etextBodyParserFilter::specialCommand(text));
                headCommands.push_back(std::move(markup));
            }
        }
        break;
    case bodyState::Title:
    case bodyState::Author: frontMatterLine(state, flag, text); break;
    case bodyState::Text:
    case bodyState::Blockquote:
    case bodyState::RagRight:
    case bodyState::RagLeft:
    case bodyState::Centred:
    case bodyState::Table:
        if (flag == tagFlag::Begin) {
            passageBegin(state == bodyState::Text         ? passageKind::Text
                         : state == bodyState::Blockquote ? passageKind::Blockquote
                         : state == bodyState::RagRight   ? passageKind::RagRight
                         : state == bodyState::RagLeft    ? passageKind::RagLeft
                         : state == bodyState::Centred    ? passageKind::Centred
                                                          : passageKind::Table);
        } else if (flag == tagFlag::Body) {
            passageLine(text);
        } else if (flag == tagFlag::End) {
            passageEnd();
        }
        break;
    case bodyState::ChapNum:
    case bodyState::ChapName: chapterHeadingLine(state, flag, text); break;
    case bodyState::EndText: finishBook(); break;
    default: writer.notHandled(tag, flag);
    }
    // What the line says has been written or copied: its room serves a later one.
    giveBackRoom(room, taggedLine);
}

// The title and author, for the title page; the chapter headings, each
// heading the document of its chapter.
void EPUBGenerationSink::frontMatterLine(bodyState state, tagFlag flag, const std::string& text)
{
    if (state == bodyState::Title) {
        noteHome = frontFile;
        if (flag == tagFlag::Void) {
            titleSeen = false;
        } else if (flag == tagFlag::Body) {
            if (specialLine::isSpecial(text)) {
                handleSpecial(text, titleMarkup);
            } else {
                headingLine(pruneIndent(text), titleMarkup, titlePlain, " ");
                titleSeen = true;
            }
        } else if (flag == tagFlag::End) {
            containOpenGroups(titleMarkup, "Footnote not closed at end of passage.");
        }
        return;
    }
    noteHome = frontFile;
    if (flag == tagFlag::Body) {
        if (specialLine::isSpecial(text))
            handleSpecial(text, authorMarkup);
        else
            headingLine(pruneIndent(text), authorMarkup, authorPlain, " ");
    } else if (flag == tagFlag::End) {
        containOpenGroups(authorMarkup, "Footnote not closed at end of passage.");
        authorSeen = true;
        writeTitlePage();
    } else if (flag == tagFlag::Void) {
        writeTitlePage();
    }
}

void EPUBGenerationSink::chapterHeadingLine(bodyState state, tagFlag flag, const std::string& text)
{
    if (state == bodyState::ChapNum) {
        if (flag == tagFlag::Begin || flag == tagFlag::Void) {
            if (passage != passageKind::None) passageEnd();
            headingMarkup.clear();
            numberPlain.clear();
            namePlain.clear();
            headingPending = true;
            noteHome = chapterFile(chapterCount + 1);
        } else if (flag == tagFlag::Body) {
            if (specialLine::isSpecial(text))
                handleSpecial(text, headingMarkup);
            else
                headingLine(pruneIndent(text), headingMarkup, numberPlain, "<br/>\n");
        } else if (flag == tagFlag::End) {
            containOpenGroups(headingMarkup, "Footnote not closed at end of passage.");
        }
        return;
    }
    if (flag == tagFlag::Body) {
        if (specialLine::isSpecial(text)) {
            handleSpecial(text, headingMarkup);
        } else {
            headingLine(pruneIndent(text), headingMarkup, namePlain, "<br/>\n");
        }
    } else if (flag == tagFlag::End) {
        containOpenGroups(headingMarkup, "Footnote not closed at end of passage.");
        chapterBreak();
    } else if (flag == tagFlag::Void) {
        chapterBreak();
    }
}

void EPUBGenerationSink::eof()
{
    if (!finished) finishBook();
}

// ---- Documents

void EPUBGenerationSink::openDocument(const std::string& file, const std::string& documentTitle)
{
    closeDocument();
    written.push_back({file, documentTitle, documents.size(), 0});
    documents.append(documentHead(documentTitle));
    documentOpen = true;
}

void EPUBGenerationSink::closeDocument()
{
    if (!documentOpen) return;
    documents.append("</body>\n</html>\n");
    written.back().length = documents.size() - written.back().offset;
    documentOpen = false;
}

// Text before the first chapter goes to the front document, opened when the
// first of it comes.
void EPUBGenerationSink::ensureDocument()
{
    if (documentOpen) return;
    openDocument(frontFile, bookTitle());
    noteHome = frontFile;
}

void EPUBGenerationSink::writeTitlePage()
{
    frontMatterDone = true;
    if (!titleSeen && !authorSeen) return;
    ensureDocument();
    std::string page;
    if (titleSeen) page += "<h1 class=\"title\">" + titleMarkup + "</h1>\n";
    if (authorSeen) page += "<p class=\"author\">" + authorMarkup + "</p>\n";
    documents.append(page);
}

void EPUBGenerationSink::chapterBreak()
{
    if (passage != passageKind::None) passageEnd();
    headingPending = false;
    chapterCount++;
    const std::string number = collapseBlanks(numberPlain);
    const std::string name = collapseBlanks(namePlain);
    std::string label = number;
    if (!number.empty() && !name.empty()) label += ": ";
    label += name;
    if (label.empty()) label = std::to_string(chapterCount) + ".";
    openDocument(chapterFile(chapterCount), label);
    noteHome = chapterFile(chapterCount);
    if (!headingMarkup.empty()) documents.append("<h2>" + headingMarkup + "</h2>\n");
    headingMarkup.clear();
}

// ---- Passages

void EPUBGenerationSink::passageBegin(passageKind kind)
{
    if (passage != passageKind::None) passageEnd();
    ensureDocument();
    std::string opening;
    containOpenGroups(opening, "Footnote not closed at end of passage.");
    switch (kind) {
    case passageKind::Text: opening += "<p>"; break;
    case passageKind::Blockquote: opening += "<blockquote><p>"; break;
    case passageKind::RagRight: opening += "<p class=\"ragright\">"; break;
    case passageKind::RagLeft: opening += "<p class=\"ragleft\">"; break;
    case passageKind::Centred: opening += "<p class=\"centred\">"; break;
    case passageKind::Table: opening += "<pre>"; break;
    case passageKind::None: break;
    }
    documents.append(opening);
    writer.scanner.resetQuotes();
    passage = kind;
    passageHasLine = passageWritten = false;
}

void EPUBGenerationSink::passageLine(const std::string& text)
{
    if (passage == passageKind::None) passageBegin(passageKind::Text);
    std::string& out = linePiece;
    out.clear();
    // Each line of the passage, a command line too, stands on a line of its
    // own; a broken passage breaks between its lines of text.
    const bool inNote = writer.scanner.noteDepth() > 0;
    if (specialLine::isSpecial(text)) {
        if (writer.readsSpecial(text)) return;
        std::string& target = inNote ? notePiece : out;
        if (passageWritten) target += '\n';
        xhtml::appendMarkup(target, etextBodyParserFilter::specialCommand(text));
        writeNotePiece();
        documents.append(out);
        passageWritten = true;
        return;
    }
    if (passage == passageKind::Table) {
        // A table keeps its columns: its lines are written as they stand.
        if (passageWritten) out += '\n';
        std::string line;
        if (writer.scanner.escapes()) {
            std::string shown = text;
            writer.scanner.dropEscapes(shown);
            xhtml::appendText(line, shown);
        } else {
            xhtml::appendText(line, text);
        }
        out += writer.substituted(std::move(line));
        documents.append(out);
        passageWritten = true;
        return;
    }
    const bool broken =
        passage == passageKind::RagRight || passage == passageKind::RagLeft || passage == passageKind::Centred;
    if (inNote)
        notePiece += '\n';
    else if (passageHasLine && broken)
        out += "<br/>\n";
    else if (passageWritten)
        out += '\n';
    out += writer.reopening("<i>", mathOpening);
    // The indentation that marked the passage has done its work, but the
    // conventions read the line as it stands, as in the other formats.
    convertLine(text, out, nullptr, true, true);
    writeNotePiece();
    documents.append(out);
    passageHasLine = passageWritten = true;
}

void EPUBGenerationSink::passageEnd()
{
    std::string closing;
    containOpenGroups(closing, "Footnote not closed at end of passage.");
    switch (passage) {
    case passageKind::Blockquote: closing += "</p></blockquote>\n"; break;
    case passageKind::Table: closing += "</pre>\n"; break;
    case passageKind::None: break;
    default: closing += "</p>\n"; break;
    }
    documents.append(closing);
    passage = passageKind::None;
}

void EPUBGenerationSink::headingLine(const std::string& text, std::string& markup, std::string& plain,
                                     const char* separator)
{
    // A note that runs on from the line before takes the line's end as a
    // blank; the heading goes on where the note closes.
    if (writer.scanner.noteDepth() > 0) {
        notePiece += ' ';
    } else {
        if (!markup.empty()) markup += separator;
        if (!plain.empty()) plain += ' ';
    }
    markup += writer.reopening("<i>", mathOpening);
    convertLine(text, markup, &plain);
    writeNotePiece();
}

void EPUBGenerationSink::handleSpecial(const std::string& text, std::string& target)
{
    if (writer.readsSpecial(text)) return;
    std::string& out = writer.scanner.noteDepth() > 0 ? notePiece : target;
    xhtml::appendMarkup(out, etextBodyParserFilter::specialCommand(text));
    writeNotePiece();
}

// ---- The inline conventions

// Where one line's converted text goes: the passage, or a note an earlier
// line opened; its plain words, where they are kept, come from the passage
// alone. Substitutions apply to the converted text from the marks on,
// never to the links and frames of notes, whose attributes they could
// break.
struct EPUBGenerationSink::lineTarget {
    std::string& target;
    std::string* plain;
    std::string* out;
    std::size_t textMark;
    std::size_t noteMark;
    bool dropIndent;

    bool keepsPlain() const { return plain != nullptr && out == &target; }
    void both(std::string_view markup)
    {
        out->append(markup);
        if (keepsPlain()) plain->append(markup);
    }
    void character(unsigned char c)
    {
        xhtml::appendCharacter(*out, c);
        if (keepsPlain()) xhtml::appendCharacter(*plain, c);
    }
    void text(std::string_view run)
    {
        xhtml::appendText(*out, run);
        if (keepsPlain()) xhtml::appendText(*plain, run);
    }
    // MARKUP in the text, and its plain form PLAINFORM in the plain words.
    void markup(const char* markup, const char* plainForm)
    {
        *out += markup;
        if (keepsPlain()) *plain += plainForm;
    }
};

void EPUBGenerationSink::convertLine(std::string_view line, std::string& target, std::string* plain, bool dropIndent,
                                     bool streaming)
{
    lineTarget into{target,           plain,     writer.scanner.noteDepth() > 0 ? &notePiece : &target, target.size(),
                    notePiece.size(), dropIndent};
    // A long line is read a part at a time, so that its tokens are never
    // held whole; without substitutions, which need the whole line, its
    // converted text goes out part by part too.
    writer.startLine(line);
    writer.forEachToken([&](const inlineToken& token) { writeToken(token, line, into); },
                        [&] {
                            if (!streaming || writer.substitutes()) return;
                            documents.append(target);
                            target.clear();
                            writeNotePiece();
                        });
    substituteFrom(target, into.textMark);
    substituteFrom(notePiece, into.noteMark);
}

void EPUBGenerationSink::substituteFrom(std::string& piece, std::size_t mark)
{
    if (!writer.substitutes() || mark >= piece.size()) return;
    piece.replace(mark, std::string::npos, writer.substituted(piece.substr(mark)));
}

inline void EPUBGenerationSink::writeToken(const inlineToken& token, std::string_view line, lineTarget& into)
{
    const std::string_view bytes = line.substr(token.begin, token.end - token.begin);
    switch (token.kind) {
    case inlineKind::Plain: {
        std::string_view run = bytes;
        if (into.dropIndent && token.begin == 0) run.remove_prefix(std::min(run.size(), run.find_first_not_of(' ')));
        if (token.verbatim)
            into.both(run);
        else
            into.text(run);
        break;
    }
    case inlineKind::ItalicOpen:
        *into.out += "<i>";
        writer.italicOpened(token);
        break;
    case inlineKind::ItalicClose: *into.out += "</i>"; break;
    case inlineKind::MathOpen: into.markup(mathOpening, "\\("); break;
    case inlineKind::MathClose: into.markup(mathClosing, "\\)"); break;
    case inlineKind::NoteOpen:
    case inlineKind::NoteClose: writeNoteToken(token, bytes, into); break;
    case inlineKind::StrayClose:
        issueMessage("Mismatched end of footnote (\"]\") bracket.", log);
        into.both("]");
        break;
    case inlineKind::Dash: into.both("\xE2\x80\x94"); break;
    case inlineKind::Ellipsis: into.both("\xE2\x80\xA6"); break;
    case inlineKind::QuoteOpen: into.both("\xE2\x80\x9C"); break;
    case inlineKind::QuoteClose: into.both("\xE2\x80\x9D"); break;
    case inlineKind::SingleOpen: into.both("\xE2\x80\x98"); break;
    case inlineKind::SingleClose: into.both("\xE2\x80\x99"); break;
    case inlineKind::FrenchSign:
        into.both(noBreakSpace);
        into.character(static_cast<unsigned char>(bytes[0]));
        break;
    case inlineKind::GuillemetOpen:
        into.character(static_cast<unsigned char>(bytes[0]));
        into.both(noBreakSpace);
        break;
    case inlineKind::Escaped: into.character(static_cast<unsigned char>(bytes[1])); break;
    }
}

// A note's text goes to the notes document; a note within a note stays in
// it, bracket and all.
void EPUBGenerationSink::writeNoteToken(const inlineToken& token, std::string_view bytes, lineTarget& into)
{
    if (token.depth != 1) {
        if (token.kind == inlineKind::NoteClose) {
            *into.out += ']';
            return;
        }
        issueMessage("Cannot nest footnotes in EPUB output.", log);
        xhtml::appendText(*into.out, bytes);
        return;
    }
    if (token.kind == inlineKind::NoteOpen) {
        substituteFrom(into.target, into.textMark);
        openNote(*into.out);
        into.textMark = into.target.size();
        into.out = &notePiece;
    } else {
        substituteFrom(notePiece, into.noteMark);
        closeNote(token.noteItalicOpen);
        into.out = &into.target;
    }
    into.noteMark = notePiece.size();
}

void EPUBGenerationSink::openNote(std::string& target)
{
    if (noteCount == 0) {
        notes.append(documentHead(notesLabel));
        notes.append(std::string("<h2>") + notesLabel + "</h2>\n");
    }
    const std::string n = std::to_string(++noteCount);
    target += "<sup><a epub:type=\"noteref\" href=\"" + std::string(notesFile) + "#n" + n + "\" id=\"r" + n + "\">" +
              n + "</a></sup>";
    notePiece +=
        "<aside epub:type=\"footnote\" id=\"n" + n + "\"><p><a href=\"" + noteHome + "#r" + n + "\">" + n + ".</a> ";
}

void EPUBGenerationSink::closeNote(bool italicOpen)
{
    // A note's italics end with it.
    if (italicOpen) notePiece += "</i>";
    notePiece += "</p></aside>\n";
    writeNotePiece();
}

void EPUBGenerationSink::writeNotePiece()
{
    if (notePiece.empty()) return;
    notes.append(notePiece);
    notePiece.clear();
}

// Mathematics lies inside the note or italics it was opened in, so it closes
// first; a note closes with its own italics, and the text's italics, which
// the note kept aside, close last. The italics and mathematics open again
// on the next text line, as the text meant them to run on; a note does not,
// since its closing bracket may never come.
void EPUBGenerationSink::containOpenGroups(std::string& target, const char* noteMessage)
{
    const bool inNote = writer.scanner.noteDepth() > 0;
    if (writer.closeMath()) (inNote ? notePiece : target) += mathClosing;
    if (inNote) {
        const taggedLineWriter::openNotes open = writer.closeNotes(noteMessage);
        if (open.italic) notePiece += "</i>";
        for (std::int32_t inner = open.depth; inner > 1; inner--) notePiece += ']';
        notePiece += "</p></aside>\n";
        writeNotePiece();
    }
    if (writer.closeItalic()) target += "</i>";
}

}  // namespace quirn
