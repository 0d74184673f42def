// Document structure of the Palm output: the comment line, the title block,
// paragraphs and aligned passages, chapter headings and the notes section.
#include "palm/palmGenerator.h"

#include <algorithm>
#include <string>
#include <utility>

#include "parser/bodyParser.h"
#include "parser/lineLayout.h"
#include "pipeline/check.h"
#include "text/bytes.h"
#include "text/programInfo.h"
#include "text/specialLine.h"

namespace quirn {

namespace {

// The collecting strings join their lines with single blanks.
void appendCollected(std::string& collected, const std::string& converted)
{
    if (!collected.empty()) collected += ' ';
    collected += converted;
}

// The code that opens and closes each kind of passage; every line of a
// passage asks for it, so the codes are made once.
const std::string indentCode = "\\t";
const std::string rightCode = "\\r";
const std::string centreCode = "\\c";
const std::string noCode;

const std::string& passagePrefix(bodyState kind)
{
    switch (kind) {
    case bodyState::Blockquote: return indentCode;
    case bodyState::RagLeft: return rightCode;
    case bodyState::Centred: return centreCode;
    default: return noCode;
    }
}

}  // namespace

std::string PalmGenerationFilter::pruneIndent(std::string s)
{
    QUIRN_ASSERT(s!="");
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    return s;
}

std::string_view PalmGenerationFilter::unindented(const std::string& s)
{
    QUIRN_ASSERT(!s.empty());
    return std::string_view(s).substr(std::min(firstNonBlank(s), s.size()));
}

void PalmGenerationFilter::put(std::string line)
{
    std::string text = std::move(line);
    const auto [tag, kind, flag] = writer.untag(text);
    if (flag == tagFlag::End) closeOpenGroups(kind);

    switch (kind) {
    case bodyState::BeginText: emit("\\v " + translatedByText(opts.runDate) + "\\v"); break;

    case bodyState::Declarations:
        if (flag == tagFlag::Body) specialCommandLine(text);
        break;

    case bodyState::Title:
    case bodyState::Author: frontMatter(kind, flag, text); break;

    case bodyState::Text:
    case bodyState::Blockquote: generateFilledParagraph(kind, passagePrefix(kind), flag, text); break;
    case bodyState::RagRight:
    case bodyState::RagLeft:
    case bodyState::Centred: generateAlignedParagraph(kind, passagePrefix(kind), flag, text); break;

    case bodyState::Table:
        if (flag == tagFlag::Begin) {
            inTable = true;
            writer.scanner.setRules(palmTableInlineRules(opts.frenchPunctuation));
        }
        generateAlignedParagraph(bodyState::Table, passagePrefix(bodyState::Table), flag, text);
        if (flag == tagFlag::End) {
            inTable = false;
            writer.scanner.setRules(palmInlineRules(opts.frenchPunctuation));
        }
        break;

    case bodyState::ChapNum:
    case bodyState::ChapName: headingLine(kind, flag, text); break;

    case bodyState::EndText: endText(); break;

    default: writer.notHandled(tag, flag);
    }

    // Only handled kinds get here.
    if (flag == tagFlag::Begin) {
        blockOpen = true;
        openBlock = kind;
    } else if (flag == tagFlag::End) {
        blockOpen = false;
    }
    // Everything of the line has been written or copied: its room serves a later one.
    giveBackRoom(room, text);
}

// The title and author, and the chapter headings: collected, to be written
// when their section ends.
void PalmGenerationFilter::frontMatter(bodyState kind, tagFlag flag, const std::string& text)
{
    if (kind == bodyState::Title) {
        switch (flag) {
        case tagFlag::Begin: title.clear(); break;
        case tagFlag::Body:
            collectHeading(title, quoteText(unindented(text)));
            titleSeen = true;
            break;
        case tagFlag::End: authorDue = true; break;
        case tagFlag::Void:
            titleSeen = false;
            title.clear();
            authorDue = true;
            break;
        }
        return;
    }
    switch (flag) {
    case tagFlag::Begin:
        author.clear();
        authorDue = false;
        break;
    case tagFlag::Body: collectHeading(author, quoteText(unindented(text))); break;
    case tagFlag::End:
        authorSeen = true;
        titleBlock();
        break;
    case tagFlag::Void:
        authorDue = false;
        titleBlock();
        break;
    }
}

void PalmGenerationFilter::headingLine(bodyState kind, tagFlag flag, const std::string& text)
{
    if (kind == bodyState::ChapNum) {
        switch (flag) {
        case tagFlag::Begin: chapterNumber.clear(); break;
        case tagFlag::Body: collectHeading(chapterNumber, quoteText(unindented(text))); break;
        case tagFlag::End: chapterNameDue = true; break;
        case tagFlag::Void:
            chapterNumber.clear();
            chapterNameDue = true;
            break;
        }
        return;
    }
    switch (flag) {
    case tagFlag::Begin:
        chapterName.clear();
        chapterNameDue = false;
        break;
    case tagFlag::Body: collectHeading(chapterName, quoteText(unindented(text))); break;
    case tagFlag::End: chapterHeading(); break;
    case tagFlag::Void:
        chapterName.clear();
        chapterNameDue = false;
        chapterHeading();
        break;
    }
}

// A special command for this format: a Substitute is recorded, any other
// command is written as it stands.
void PalmGenerationFilter::specialCommandLine(const std::string& text)
{
    QUIRN_ASSERT(specialLine::isSpecial(text));
    if (!writer.readsSpecial(text)) emit(etextBodyParserFilter::specialCommand(text));
}

// The title as the value of the document's TITLE attribute: without the
// references of notes made in it, whose own quotes would end the value.
std::string PalmGenerationFilter::titleValue(const std::string& title)
{
    // A reference reads \Q="bN"\q="#fN"[N]\q; text's own backslashes are
    // doubled, so a reference starts after an even run of them.
    auto referenceEnd = [&title](std::size_t at) -> std::size_t {
        auto literal = [&title, &at](const char* text) {
            const std::size_t length = std::char_traits<char>::length(text);
            if (title.compare(at, length, text) != 0) return false;
            at += length;
            return true;
        };
        auto digits = [&title, &at]() {
            const std::size_t first = at;
            while (at < title.size() && title[at] >= '0' && title[at] <= '9') at++;
            return at > first;
        };
        if (literal("\\Q=\"b") && digits() && literal("\"\\q=\"#f") && digits() && literal("\"[") && digits() &&
            literal("]\\q"))
            return at;
        return std::string::npos;
    };
    std::string value;
    std::size_t backslashes = 0;
    for (std::size_t i = 0; i < title.size();) {
        if (title[i] == '\\' && backslashes % 2 == 0) {
            const std::size_t end = referenceEnd(i);
            if (end != std::string::npos) {
                i = end;
                continue;
            }
        }
        backslashes = title[i] == '\\' ? backslashes + 1 : 0;
        value += title[i++];
    }
    return value;
}

void PalmGenerationFilter::titleBlock()
{
    if (titleSeen) {
        emit("\\vTITLE=\"" + titleValue(title) + "\"\\v");
        emit("\\c\\b" + title + "\\b");
        emit("\\c");
    }
    if (authorSeen) {
        emit("\\c" + author);
        emit("\\c");
    }
}

void PalmGenerationFilter::chapterHeading()
{
    chapterCount++;
    emit("");
    if (chapterName.empty() && chapterNumber.empty()) {
        emit("\\x\\b\\a151 " + std::to_string(chapterCount) + "\\a151\\b\\x");
        return;
    }
    std::string heading = "\\x\\b";
    heading += chapterNumber;
    if (!chapterNumber.empty() && !chapterName.empty()) heading += ": ";
    heading += chapterName;
    heading += "\\b\\x";
    emit(std::move(heading));
}

// Converted text of a heading line; while a footnote is open it is note
// text, as in a paragraph.
void PalmGenerationFilter::collectHeading(std::string& collected, const std::string& converted)
{
    appendCollected(inFootnote ? footnoteText : collected, converted);
}

void PalmGenerationFilter::generateFilledParagraph(bodyState, const std::string& prefix, tagFlag flag,
                                                   const std::string& text)
{
    switch (flag) {
    case tagFlag::Begin:
        emit("");
        writer.scanner.resetQuotes();
        paragraph.clear();
        break;
    case tagFlag::Body:
        if (specialLine::isSpecial(text)) {
            // Glued on as it stands: the command is the author's own markup.
            if (!writer.readsSpecial(text)) paragraph += etextBodyParserFilter::specialCommand(text);
        } else {
            fillParagraph(prefix, quoteText(unindented(text)));
        }
        break;
    case tagFlag::End:
        // A passage whose opening code was never written takes no closing one.
        if (passageOpened) paragraph += prefix;
        passageOpened = false;
        // A copy goes, made in kept room, so that the paragraph keeps its
        // room for the next one.
        {
            std::string line = lineWithRoom(room, paragraph.size());
            line += paragraph;
            emit(std::move(line));
        }
        paragraph.clear();
        break;
    case tagFlag::Void: break;
    }
}

// Converted text of a paragraph line; while a footnote is open (the line
// opened one, or one is still open from before) it is note text.
void PalmGenerationFilter::fillParagraph(const std::string& prefix, const std::string& converted)
{
    if (inFootnote) {
        appendCollected(footnoteText, converted);
        return;
    }
    if (paragraph.empty()) {
        paragraph = prefix;
        passageOpened = true;
    } else
        paragraph += ' ';
    paragraph += converted;
}

void PalmGenerationFilter::generateAlignedParagraph(bodyState state, const std::string& prefix, tagFlag flag,
                                                    const std::string& text)
{
    switch (flag) {
    case tagFlag::Begin:
        emit("");
        writer.scanner.resetQuotes();
        alignedLineCount = 0;
        break;
    case tagFlag::Body:
        if (specialLine::isSpecial(text)) {
            if (writer.readsSpecial(text)) break;
            emit((alignedLineCount == 0 ? prefix : std::string()) + etextBodyParserFilter::specialCommand(text));
            alignedLineCount++;
        } else if (state == bodyState::Table) {
            // Only the two blanks that make the line a table go; the rest of
            // its indentation is part of the layout.
            writeAlignedLine(prefix, quoteText(std::string_view(text).substr(text.compare(0, 2, "  ") == 0 ? 2 : 0)));
        } else {
            writeAlignedLine(prefix, quoteText(unindented(text)));
        }
        break;
    case tagFlag::End:
        // A passage whose opening code was never written takes no closing one.
        emit(std::string(italicClosing ? "\\i" : "") + (alignedLineCount > 0 ? prefix : std::string()));
        italicClosing = false;
        break;
    case tagFlag::Void: break;
    }
}

void PalmGenerationFilter::writeAlignedLine(const std::string& prefix, const std::string& converted)
{
    if (inFootnote) {
        appendCollected(footnoteText, converted);
        return;
    }
    // A line that converts to nothing (control bytes that have no Palm form)
    // would stand as an empty line, which ends a passage for a reader.
    if (converted.empty() && alignedLineCount > 0) return;
    std::string line = lineWithRoom(room, prefix.size() + converted.size());
    if (alignedLineCount == 0) line += prefix;
    line += converted;
    emit(std::move(line));
    alignedLineCount++;
}

// Adds LINE, text of a passage or heading of kind KIND, where that passage
// or heading collects its text; with none open it stands as a paragraph.
void PalmGenerationFilter::appendToPassage(bodyState kind, std::string line)
{
    switch (kind) {
    case bodyState::Title:
        appendCollected(title, line);
        titleSeen = true;
        break;
    case bodyState::Author: appendCollected(author, line); break;
    case bodyState::ChapNum: appendCollected(chapterNumber, line); break;
    case bodyState::ChapName: appendCollected(chapterName, line); break;
    case bodyState::Text:
    case bodyState::Blockquote: fillParagraph(passagePrefix(kind), line); break;
    case bodyState::RagRight:
    case bodyState::RagLeft:
    case bodyState::Table:
    case bodyState::Centred: writeAlignedLine(passagePrefix(kind), line); break;
    default:
        emit("");
        emit(std::move(line));
        break;
    }
}

// A note is not carried into the next passage: its closing bracket may
// never come, and the rest of the book would become the note. It is closed
// where its passage or heading ends, as its bracket would close it, and the
// text before it returns to the passage. Italics close before the passage's
// closing code and open again on the next text line of a passage or heading.
void PalmGenerationFilter::closeOpenGroups(bodyState kind)
{
    switch (kind) {
    case bodyState::Title:
    case bodyState::Author:
    case bodyState::ChapNum:
    case bodyState::ChapName:
    case bodyState::Text:
    case bodyState::Blockquote:
    case bodyState::RagRight:
    case bodyState::RagLeft:
    case bodyState::Table:
    case bodyState::Centred: break;
    default: return;
    }
    if (inFootnote) {
        const taggedLineWriter::openNotes open = writer.closeNotes();
        // Notes within the note were written as brackets, and close so.
        std::string line(static_cast<std::size_t>(std::max(open.depth - 1, 0)), ']');
        closeFootnote(line, open.italic);
        appendToPassage(kind, writer.substituted(std::move(line)));
    }
    if (!writer.closeItalic()) return;
    switch (kind) {
    case bodyState::Title: title += "\\i"; break;
    case bodyState::Author: author += "\\i"; break;
    case bodyState::ChapNum: chapterNumber += "\\i"; break;
    case bodyState::ChapName: chapterName += "\\i"; break;
    case bodyState::Text:
    case bodyState::Blockquote: paragraph += "\\i"; break;
    default: italicClosing = true; break;
    }
}

void PalmGenerationFilter::endText()
{
    if (inFootnote) {
        // Closed as its bracket would close it, so that the text before the
        // bracket and the notes reach the output.
        const taggedLineWriter::openNotes open = writer.closeNotes("Unclosed footnote at end of text.");
        std::string line;
        closeFootnote(line, open.italic);
        appendToPassage(blockOpen ? openBlock : bodyState::BeginText, writer.substituted(std::move(line)));
    }
    finishOpenSections();

    std::size_t noteLines = 0;
    if (footnoteCount > 0) {
        // Each block goes out as a line, moved, not copied: the notes may
        // be most of the book. The section ends with an empty line.
        noteLines = noteLineCount - noteBlocks.size();
        for (std::string& block : noteBlocks) emit(std::move(block));
        noteBlocks.clear();
        emit(std::string());
    }
    if (opts.verbose)
        log.message(
            "Palm: " + std::to_string(static_cast<long long>(getLineNumber()) + static_cast<long long>(noteLines)) +
            " lines output.");
}

// The stream may stop inside a block, or after a title or chapter number
// whose heading comes with the next section: each is finished as that
// section's end would finish it.
void PalmGenerationFilter::finishOpenSections()
{
    if (blockOpen) put(makeTaggedLine(openBlock, tagFlag::End));
    if (authorDue) put(makeTaggedLine(bodyState::Author, tagFlag::Void));
    if (chapterNameDue) put(makeTaggedLine(bodyState::ChapName, tagFlag::Void));
}

}  // namespace quirn
