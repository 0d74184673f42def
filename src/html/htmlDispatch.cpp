// The tagged line dispatch: the base file's opening, chapter files completed
// one chapter behind the input, the contents table, and the end of the set.
#include <cstdlib>
#include <iostream>
#include <string>

#include "driver/settings.h"
#include "html/htmlGenerator.h"
#include "parser/bodyParser.h"
#include "parser/taggedLine.h"
#include "pipeline/check.h"
#include "pipeline/outputFile.h"

namespace {

// Writes what has been gathered so far and starts afresh: a translation that
// follows may emit lines of its own, which must come after it.
void writePending(outputFile& file, std::string& pending)
{
    file.write(pending);
    pending.clear();
}

const char* const chapterRule = "<hr width=\"25%\" size=2 noshade>\n";

}  // namespace

void HTMLGenerationSink::put(std::string taggedLine)
{
    if (taggedLine.size() < 2) notHandled(taggedLine.empty() ? '\0' : taggedLine[0], ' ');
    const char tag = taggedLine[0];
    const char flag = taggedLine[1];
    std::string& text = taggedLine;
    text.erase(0, 2);

    switch (static_cast<int>(static_cast<unsigned char>(tag)) - 'A') {
    case BeginText:
        baseFile();
        break;
    case Declarations:
        if (flag == Body) {
            QUIRN_ASSERT(etextBodyParserFilter::isLineSpecial(text));
            headCommands.push_back(etextBodyParserFilter::specialCommand(text));
        }
        break;
    case Title:
        if (flag == Void) {
            titleSeen = false;
            title.clear();
        } else if (flag == Begin) {
            title.clear();
        } else if (flag == Body) {
            if (!title.empty()) title += ' ';
            title += quoteHTMLString(pruneIndent(text));
            titleSeen = true;
        }
        break;
    case Author:
        if (flag == Begin) {
            author.clear();
        } else if (flag == Body) {
            if (!author.empty()) author += ' ';
            author += quoteHTMLString(pruneIndent(text));
        } else if (flag == End) {
            authorSeen = true;
            writeBaseOpening();
        } else if (flag == Void) {
            writeBaseOpening();
        }
        break;
    case Text:
        generateAlignedParagraph("justify", flag, std::move(text), "");
        break;
    case Blockquote:
        generateAlignedParagraph("quote", flag, std::move(text), "");
        break;
    case RagRight:
        generateAlignedParagraph("left", flag, std::move(text), "<br>");
        break;
    case RagLeft:
        generateAlignedParagraph("right", flag, std::move(text), "<br>");
        break;
    case Table:
        generateAlignedParagraph("table", flag, std::move(text), "");
        break;
    case Centred:
        generateAlignedParagraph("center", flag, std::move(text), "<br>");
        break;
    case ChapNum:
        if (flag == Void || flag == Begin)
            chapterNumber.clear();
        else if (flag == Body)
            chapterNumber += quoteHTMLString(pruneIndent(text)) + "\n";
        break;
    case ChapName:
        if (flag == Begin) {
            chapterName.clear();
        } else if (flag == Body) {
            chapterName += quoteHTMLString(pruneIndent(text)) + "\n";
        } else if (flag == Void) {
            chapterName.clear();
            chapterBreak();
        } else if (flag == End) {
            chapterBreak();
        }
        break;
    case EndText:
        endOfText();
        break;
    default:
        notHandled(tag, flag);
    }
}

void HTMLGenerationSink::notHandled(char tag, char flag) const
{
    std::cout.flush();
    std::cerr << "*** State " << tagDisplayName(tag) << " " << flag << " not handled in HTMLGenerationSink ***\n";
    std::cerr.flush();
    std::exit(1);
}

void HTMLGenerationSink::writeBaseOpening()
{
    outputFile& file = baseFile();
    std::string out;
    writeHTMLDocumentPreamble(out, title, mainLines);
    writeHTMLDocumentBodyStart(out, mainLines);
    out += "<div class=\"bodycopy\">\n";
    mainLines++;
    baseOpeningWritten = true;
    if (titleSeen) {
        out += "<h1 align=center>";
        writePending(file, out);
        out += translateEscaped(title) + "</h1>\n";
        mainLines++;
    }
    if (authorSeen) {
        out += "<h2 align=center>";
        writePending(file, out);
        out += translateEscaped(author) + "</h2>\n";
        mainLines++;
    }
    writePending(file, out);
}

void HTMLGenerationSink::chapterBreak()
{
    flushBreak();
    if (singleFile) {
        outputFile& file = baseFile();
        std::string out = "<h2 align=center style=\"margin-left: 5%; margin-right: 5%;\">\n";
        mainLines++;
        if (!chapterNumber.empty()) {
            writePending(file, out);
            out += translateEscaped(chapterNumber);
            mainLines += linesIn(chapterNumber);
        }
        out += chapterRule;
        mainLines++;
        if (!chapterName.empty()) {
            writePending(file, out);
            out += translateEscaped(chapterName);
            mainLines += linesIn(chapterName);
        }
        out += "</h2>\n";
        mainLines++;
        writePending(file, out);
        return;
    }

    if (chapterFile != nullptr) completeChapterFile(true);
    if (chapterCount == 0) {
        createNavButtons();
        baseFile().write("<table width=\"80%\" cols=3 align=center>\n");
        mainLines++;
    }
    chapterCount++;
    chapterLines = 0;
    const std::string fileName = baseName + "_chap" + std::to_string(chapterCount) + ".html";
    chapterFile = &outputFile::open(fileName);
    openChapterTitle = title;
    if (!chapterNumber.empty()) openChapterTitle += ": " + chapterNumber;
    openChapterNumber = chapterNumber;
    openChapterName = chapterName;

    std::string row = "<tr><th align=right width=\"15%\"><a href=\"" + fileName + "\">";
    row += chapterNumber.empty() ? std::to_string(chapterCount) + "." : elideNewLines(chapterNumber);
    row += "</a> <td width=\"5%\">&nbsp; <td width=\"80%\"><a href=\"" + fileName + "\">";
    outputFile& file = baseFile();
    writePending(file, row);
    row += translateEscaped(elideNewLines(chapterName)) + "</a>\n";
    mainLines++;
    writePending(file, row);
}

void HTMLGenerationSink::completeChapterFile(bool anotherFollows)
{
    const int k = chapterCount;
    const int previous = k - 1;
    const int next = anotherFollows ? k + 1 : 0;
    outputFile& file = *chapterFile;

    std::string out;
    writeHTMLDocumentPreamble(out, openChapterTitle, chapterLines);
    out += "<link href=\"" + mainFileName + "\" rel=parent rev=child>\n";
    chapterLines++;
    if (k > 1) {
        out += "<link href=\"" + baseName + "_chap" + std::to_string(k - 1) + ".html\" rel=prev rev=next>\n";
        chapterLines++;
    }
    if (anotherFollows) {
        out += "<link href=\"" + baseName + "_chap" + std::to_string(k + 1) + ".html\" rel=next rev=prev>\n";
        chapterLines++;
    }
    writeHTMLDocumentBodyStart(out, chapterLines);
    if (titleSeen) {
        out += "<table width=\"100%\">\n"
               "<tr><td width=\"25%\" valign=top>&nbsp;\n"
               "<td width=\"50%\" align=center><h1>" +
               title +
               "</h1>\n"
               "<td width=\"25%\" align=right>\n";
        chapterLines += 4;
        createNavigationPanel(out, previous, next, false);
        out += "</table>\n";
        chapterLines++;
    } else {
        createNavigationPanel(out, previous, next, true);
    }
    out += "<div class=\"bodycopy\">\n"
           "<h1 align=center style=\"margin-left: 5%; margin-right: 5%;\">\n";
    chapterLines += 2;
    // The heading's translations could emit lines; they would join the body
    // queue, which is written after the heading in any case.
    if (!openChapterNumber.empty()) {
        out += translateEscaped(openChapterNumber);
        chapterLines += linesIn(openChapterNumber);
    }
    out += chapterRule;
    chapterLines++;
    if (!openChapterName.empty()) {
        out += translateEscaped(openChapterName);
        chapterLines += linesIn(openChapterName);
    }
    out += "</h1>\n\n";
    chapterLines += 2;
    writePending(file, out);

    file.write(chapterBody);
    chapterLines += chapterBodyLines;
    chapterBody.clear();
    chapterBodyLines = 0;

    out += "</div>\n";
    chapterLines++;
    createNavigationPanel(out, previous, next, true);
    writeHTMLDocumentPostamble(out, chapterLines);
    writePending(file, out);
    file.close();
    chapterFile = nullptr;
    if (verbose) std::cerr << baseName << "_chap" << k << ".html: " << chapterLines << " lines.\n";
}

void HTMLGenerationSink::endOfText()
{
    // A body that ended before its front matter was settled still makes a
    // complete document, with whatever title and author had arrived.
    if (!baseOpeningWritten) {
        if (!author.empty()) authorSeen = true;
        writeBaseOpening();
    }
    outputFile& base = baseFile();
    std::string out;
    if (!singleFile && chapterCount > 0) {
        out += "</table>\n";
        mainLines++;
    }
    out += "</div>\n";
    mainLines++;
    writeHTMLDocumentPostamble(out, mainLines);
    writePending(base, out);
    base.close();

    if (chapterFile != nullptr) completeChapterFile(false);
    if (notesFile != nullptr) {
        out += "</div>\n";
        notesLines++;
        writeHTMLDocumentPostamble(out, notesLines);
        writePending(*notesFile, out);
        notesFile->close();
        notesFile = nullptr;
        if (verbose) std::cerr << notesFileName << ": " << notesLines << " lines.\n";
    }
    if (verbose) std::cerr << mainFileName << ": " << mainLines << " lines.\n";
}
