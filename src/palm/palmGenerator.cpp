// Document structure of the Palm output: the comment line, the title block,
// paragraphs and aligned passages, chapter headings and the notes section.
#include "palm/palmGenerator.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "driver/settings.h"
#include "driver/texts.h"
#include "parser/bodyParser.h"
#include "parser/lineLayout.h"
#include "pipeline/check.h"

namespace {

// The collecting strings join their lines with single blanks.
void appendCollected(std::string& collected, const std::string& converted)
{
    if (!collected.empty()) collected += ' ';
    collected += converted;
}

// The code that opens and closes each kind of passage.
std::string passagePrefix(bodyState kind)
{
    switch (kind) {
    case Blockquote: return "\\t";
    case RagLeft: return "\\r";
    case Centred: return "\\c";
    default: return "";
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
    return std::string_view(s).substr(std::min(s.find_first_not_of(' '), s.size()));
}

void PalmGenerationFilter::put(std::string line)
{
    QUIRN_ASSERT(line.size()>=2);
    const char tag = line[0];
    const char flag = line[1];
    line.erase(0, 2);
    const std::string text = std::move(line);
    const int kind = static_cast<unsigned char>(tag) - 'A';

    switch (kind) {
    case BeginText:
        emit("\\v " + translatedByText() + "\\v");
        break;

    case Declarations:
        if (flag == Body) specialCommandLine(text);
        break;

    case Title:
        switch (flag) {
        case Begin: title.clear(); break;
        case Body:
            appendCollected(title, quoteText(unindented(text)));
            titleSeen = true;
            break;
        case End: authorDue = true; break;
        case Void:
            titleSeen = false;
            title.clear();
            authorDue = true;
            break;
        }
        break;

    case Author:
        switch (flag) {
        case Begin:
            author.clear();
            authorDue = false;
            break;
        case Body: appendCollected(author, quoteText(unindented(text))); break;
        case End:
            authorSeen = true;
            titleBlock();
            break;
        case Void:
            authorDue = false;
            titleBlock();
            break;
        }
        break;

    case Text: generateFilledParagraph(Text, passagePrefix(Text), flag, text); break;
    case Blockquote: generateFilledParagraph(Blockquote, passagePrefix(Blockquote), flag, text); break;
    case RagRight: generateAlignedParagraph(RagRight, passagePrefix(RagRight), flag, text); break;
    case RagLeft: generateAlignedParagraph(RagLeft, passagePrefix(RagLeft), flag, text); break;
    case Centred: generateAlignedParagraph(Centred, passagePrefix(Centred), flag, text); break;

    case Table:
        if (flag == Begin) inTable = true;
        generateAlignedParagraph(Table, passagePrefix(Table), flag, text);
        if (flag == End) inTable = false;
        break;

    case ChapNum:
        switch (flag) {
        case Begin: chapterNumber.clear(); break;
        case Body: appendCollected(chapterNumber, quoteText(unindented(text))); break;
        case End: chapterNameDue = true; break;
        case Void:
            chapterNumber.clear();
            chapterNameDue = true;
            break;
        }
        break;

    case ChapName:
        switch (flag) {
        case Begin:
            chapterName.clear();
            chapterNameDue = false;
            break;
        case Body: appendCollected(chapterName, quoteText(unindented(text))); break;
        case End: chapterHeading(); break;
        case Void:
            chapterName.clear();
            chapterNameDue = false;
            chapterHeading();
            break;
        }
        break;

    case EndText: endText(); break;

    default: notHandled(tag, flag);
    }

    // Only handled kinds get here.
    if (flag == Begin) {
        blockOpen = true;
        openBlock = static_cast<bodyState>(kind);
    } else if (flag == End) {
        blockOpen = false;
    }
}

void PalmGenerationFilter::notHandled(char tag, char flag)
{
    std::cout.flush();
    std::cerr << "*** State " << tagDisplayName(tag) << " " << flag << " not handled in PalmGenerationFilter ***\n";
    std::exit(1);
}

// A special command for this format: a Substitute is recorded, any other
// command is written as it stands.
void PalmGenerationFilter::specialCommandLine(const std::string& text)
{
    QUIRN_ASSERT(etextBodyParserFilter::isLineSpecial(text));
    if (!isSubstitution(text)) emit(etextBodyParserFilter::specialCommand(text));
}

void PalmGenerationFilter::titleBlock()
{
    if (titleSeen) {
        emit("\\vTITLE=\"" + title + "\"\\v");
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

void PalmGenerationFilter::generateFilledParagraph(bodyState, const std::string& prefix, char flag,
                                                   const std::string& text)
{
    switch (flag) {
    case Begin:
        emit("");
        quoteOpen = false;
        paragraph.clear();
        break;
    case Body:
        if (lineLayout::isSpecial(text)) {
            // Glued on as it stands: the command is the author's own markup.
            if (!isSubstitution(text)) paragraph += etextBodyParserFilter::specialCommand(text);
        } else {
            fillParagraph(prefix, quoteText(unindented(text)));
        }
        break;
    case End:
        paragraph += prefix;
        // A copy goes, so that the paragraph keeps its room for the next one.
        emit(paragraph);
        paragraph.clear();
        break;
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
    if (paragraph.empty())
        paragraph = prefix;
    else
        paragraph += ' ';
    paragraph += converted;
}

void PalmGenerationFilter::generateAlignedParagraph(bodyState state, const std::string& prefix, char flag,
                                                    const std::string& text)
{
    switch (flag) {
    case Begin:
        emit("");
        quoteOpen = false;
        alignedLineCount = 0;
        break;
    case Body:
        if (lineLayout::isSpecial(text)) {
            if (isSubstitution(text)) break;
            emit((alignedLineCount == 0 ? prefix : std::string()) + etextBodyParserFilter::specialCommand(text));
            alignedLineCount++;
        } else if (state == Table) {
            // Only the two blanks that make the line a table go; the rest of
            // its indentation is part of the layout.
            writeAlignedLine(prefix, quoteText(std::string_view(text).substr(text.compare(0, 2, "  ") == 0 ? 2 : 0)));
        } else {
            writeAlignedLine(prefix, quoteText(unindented(text)));
        }
        break;
    case End: emit(prefix); break;
    }
}

void PalmGenerationFilter::writeAlignedLine(const std::string& prefix, const std::string& converted)
{
    if (inFootnote) {
        appendCollected(footnoteText, converted);
        return;
    }
    emit((alignedLineCount == 0 ? prefix : std::string()) + converted);
    alignedLineCount++;
}

void PalmGenerationFilter::endText()
{
    if (inFootnote) {
        // Closed as its bracket would close it, so that the text before the
        // bracket and the notes reach the output.
        issueMessage("Unclosed footnote at end of text.", std::cerr);
        footnoteDepth = 0;
        std::string line;
        closeFootnote(line);
        line = substitutions.substitute(std::move(line));
        switch (blockOpen ? openBlock : BeginText) {
        case Title:
            appendCollected(title, line);
            titleSeen = true;
            break;
        case Author: appendCollected(author, line); break;
        case ChapNum: appendCollected(chapterNumber, line); break;
        case ChapName: appendCollected(chapterName, line); break;
        case Text:
        case Blockquote: fillParagraph(passagePrefix(openBlock), line); break;
        case RagRight:
        case RagLeft:
        case Table:
        case Centred: writeAlignedLine(passagePrefix(openBlock), line); break;
        default:
            // Its passage is over: the line stands as a paragraph of its own.
            emit("");
            emit(std::move(line));
            break;
        }
    }
    finishOpenSections();

    std::size_t noteLines = 0;
    if (footnoteCount > 0) {
        noteLines = static_cast<std::size_t>(std::count(notes.begin(), notes.end(), '\n'));
        emit(notes);
    }
    if (verbose)
        std::cerr << "Palm: " << static_cast<long long>(getLineNumber()) + static_cast<long long>(noteLines)
                  << " lines output.\n";
}

// The stream may stop inside a block, or after a title or chapter number
// whose heading comes with the next section: each is finished as that
// section's end would finish it.
void PalmGenerationFilter::finishOpenSections()
{
    if (blockOpen) put(makeTaggedLine(openBlock, End));
    if (authorDue) put(makeTaggedLine(Author, Void));
    if (chapterNameDue) put(makeTaggedLine(ChapName, Void));
}
