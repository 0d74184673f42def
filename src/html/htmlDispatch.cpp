// The tagged line dispatch: the base file's opening, chapter files completed
// one chapter behind the input, the contents table, and the end of the set.
#include <string>

#include "html/htmlGenerator.h"
#include "parser/bodyParser.h"
#include "parser/taggedLine.h"
#include "pipeline/check.h"
#include "pipeline/outputFile.h"
#include "text/specialLine.h"

namespace quirn {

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
    std::string& text = taggedLine;
    const auto [tag, state, flag] = writer.untag(text);

    switch (state) {
    case bodyState::BeginText: baseFile(); break;
    case bodyState::Declarations:
        if (flag == tagFlag::Body) {
            QUIRN_ASSERT(specialLine::isSpecial(text));
            if (!writer.readsSpecial(text)) headCommands.push_back(etextBodyParserFilter::specialCommand(text));
        }
        break;
    case bodyState::Title:
    case bodyState::Author: frontMatter(state, flag, text); break;
    case bodyState::Text: generateAlignedParagraph("justify", flag, std::move(text), ""); break;
    case bodyState::Blockquote: generateAlignedParagraph("quote", flag, std::move(text), ""); break;
    case bodyState::RagRight: generateAlignedParagraph("left", flag, std::move(text), "<br>"); break;
    case bodyState::RagLeft: generateAlignedParagraph("right", flag, std::move(text), "<br>"); break;
    case bodyState::Table: generateAlignedParagraph("table", flag, std::move(text), ""); break;
    case bodyState::Centred: generateAlignedParagraph("center", flag, std::move(text), "<br>"); break;
    case bodyState::ChapNum:
    case bodyState::ChapName: headingLine(state, flag, text); break;
    case bodyState::EndText: endOfText(); break;
    default: writer.notHandled(tag, flag);
    }
    // Moved on where it was written; otherwise its room serves a later line.
    giveBackRoom(room, taggedLine);
}

void HTMLGenerationSink::frontMatter(bodyState state, tagFlag flag, const std::string& text)
{
    if (state == bodyState::Title) {
        if (flag == tagFlag::Void) {
            titleSeen = false;
            title.clear();
            titleText.clear();
        } else if (flag == tagFlag::Begin) {
            title.clear();
            titleText.clear();
        } else if (flag == tagFlag::Body) {
            if (!title.empty()) title += ' ';
            if (!titleText.empty()) titleText += ' ';
            titleText += pruneIndent(text);
            title += shownText(text);
            titleSeen = true;
        }
        return;
    }
    if (flag == tagFlag::Begin) {
        author.clear();
        authorText.clear();
    } else if (flag == tagFlag::Body) {
        if (!author.empty()) author += ' ';
        if (!authorText.empty()) authorText += ' ';
        authorText += pruneIndent(text);
        author += shownText(text);
    } else if (flag == tagFlag::End) {
        authorSeen = true;
        writeBaseOpening();
    } else if (flag == tagFlag::Void) {
        writeBaseOpening();
    }
}

void HTMLGenerationSink::headingLine(bodyState state, tagFlag flag, const std::string& text)
{
    if (state == bodyState::ChapNum) {
        if (flag == tagFlag::Void || flag == tagFlag::Begin) {
            chapterNumber.clear();
            chapterNumberText.clear();
        } else if (flag == tagFlag::Body) {
            chapterNumberText += pruneIndent(text) + "\n";
            chapterNumber += shownText(text) + "\n";
        }
        return;
    }
    if (flag == tagFlag::Begin) {
        chapterName.clear();
        chapterNameText.clear();
    } else if (flag == tagFlag::Body) {
        chapterNameText += pruneIndent(text) + "\n";
        chapterName += shownText(text) + "\n";
    } else if (flag == tagFlag::Void) {
        chapterName.clear();
        chapterNameText.clear();
        chapterBreak();
    } else if (flag == tagFlag::End) {
        chapterBreak();
    }
}

std::string HTMLGenerationSink::shownText(const std::string& text) const
{
    std::string shown = pruneIndent(text);
    writer.scanner.dropEscapes(shown);
    return quoteHTMLString(shown);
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
        out += translateHeading(titleText) + "</h1>\n";
        mainLines++;
    }
    if (authorSeen) {
        out += "<h2 align=center>";
        writePending(file, out);
        out += translateHeading(authorText) + "</h2>\n";
        mainLines++;
    }
    writePending(file, out);
}

void HTMLGenerationSink::chapterBreak()
{
    flushBreak();
    if (singleFile) {
        singleFileHeading();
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
    const std::string chapterLink = linkName + "_chap" + std::to_string(chapterCount) + ".html";
    chapterFile = &files.open(setFolder + chapterLink);
    openChapterTitle = title;
    if (!chapterNumber.empty()) openChapterTitle += ": " + chapterNumber;
    openChapterNumber = chapterNumber;
    openChapterName = chapterName;
    // The heading is read once, where it stands in the text: the contents
    // row and the chapter file show the same translation.
    openChapterNumberHTML = chapterNumberText.empty() ? std::string() : translateHeading(chapterNumberText);
    // A link may not hold another: the row shows the number and the name
    // without their note references. A number that holds a note is shown
    // as read, so that the note's text stays out of the contents.
    std::string rowNumber = elideNewLines(chapterNumber);
    if (!chapterNumberText.empty() && !headingReferences.empty())
        rowNumber = withoutReferences(elideNewLines(openChapterNumberHTML));
    openChapterNameHTML = chapterNameText.empty() ? std::string() : translateHeading(chapterNameText);
    const std::string rowName = withoutReferences(elideNewLines(openChapterNameHTML));

    writeContentsRow(chapterLink, rowNumber, rowName);
}

// In a single file the heading stands in the text, number over name.
void HTMLGenerationSink::singleFileHeading()
{
    outputFile& file = baseFile();
    std::string out = "<h2 align=center style=\"margin-left: 5%; margin-right: 5%;\">\n";
    mainLines++;
    if (!chapterNumber.empty()) {
        writePending(file, out);
        out += translateHeading(chapterNumberText);
        mainLines += linesIn(chapterNumber);
    }
    out += chapterRule;
    mainLines++;
    if (!chapterName.empty()) {
        writePending(file, out);
        out += translateHeading(chapterNameText);
        mainLines += linesIn(chapterName);
    }
    out += "</h2>\n";
    mainLines++;
    writePending(file, out);
}

void HTMLGenerationSink::writeContentsRow(const std::string& chapterLink, const std::string& rowNumber,
                                          const std::string& rowName)
{
    // A heading without a number shows none: the count of headings is not
    // the book's numbering. Only a heading with neither gets the count, so
    // that its row has something to follow.
    std::string row = "<tr><th align=right width=\"15%\">";
    if (!chapterNumber.empty())
        row += "<a href=\"" + chapterLink + "\">" + rowNumber + "</a>";
    else if (chapterName.empty())
        row += "<a href=\"" + chapterLink + "\">" + std::to_string(chapterCount) + ".</a>";
    row += " <td width=\"5%\">&nbsp; <td width=\"80%\"><a href=\"" + chapterLink + "\">";
    outputFile& file = baseFile();
    writePending(file, row);
    row += rowName + "</a>\n";
    mainLines++;
    writePending(file, row);
}

std::string HTMLGenerationSink::withoutReferences(std::string heading) const
{
    for (const std::string& reference : headingReferences) {
        const std::size_t at = heading.find(reference);
        if (at != std::string::npos) heading.erase(at, reference.size());
    }
    return heading;
}

void HTMLGenerationSink::completeChapterFile(bool anotherFollows)
{
    const int k = chapterCount;
    const int previous = k - 1;
    const int next = anotherFollows ? k + 1 : 0;
    outputFile& file = *chapterFile;

    std::string out;
    chapterFileHead(out, previous, next);
    out += "<div class=\"bodycopy\">\n"
           "<h1 align=center style=\"margin-left: 5%; margin-right: 5%;\">\n";
    chapterLines += 2;
    // The heading's translations could emit lines; they would join the body
    // queue, which is written after the heading in any case.
    if (!openChapterNumber.empty()) {
        out += openChapterNumberHTML;
        chapterLines += linesIn(openChapterNumber);
    }
    out += chapterRule;
    chapterLines++;
    if (!openChapterName.empty()) {
        out += openChapterNameHTML;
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
    files.close(file);
    chapterFile = nullptr;
    if (opts.verbose)
        log.message(baseName + "_chap" + std::to_string(k) + ".html: " + std::to_string(chapterLines) + " lines.");
}

// A chapter file's head: its links to the contents and its neighbours,
// and the title with the navigation panel.
void HTMLGenerationSink::chapterFileHead(std::string& out, int previous, int next)
{
    const int k = chapterCount;
    const bool anotherFollows = next != 0;
    writeHTMLDocumentPreamble(out, openChapterTitle, chapterLines);
    out += "<link href=\"" + linkName + ".html\" rel=parent rev=child>\n";
    chapterLines++;
    if (k > 1) {
        out += "<link href=\"" + linkName + "_chap" + std::to_string(k - 1) + ".html\" rel=prev rev=next>\n";
        chapterLines++;
    }
    if (anotherFollows) {
        out += "<link href=\"" + linkName + "_chap" + std::to_string(k + 1) + ".html\" rel=next rev=prev>\n";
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
}

void HTMLGenerationSink::endOfText()
{
    std::string closing;
    closeOpenGroups(closing);
    if (!closing.empty()) emit(std::move(closing));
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
        if (opts.verbose) log.message(notesFileName + ": " + std::to_string(notesLines) + " lines.");
    }
    if (opts.verbose) log.message(mainFileName + ": " + std::to_string(mainLines) + " lines.");
}

}  // namespace quirn
