// The frame of every HTML document: construction, the routing of emitted
// lines, and the head, body start and tail that each file of the set carries.
#include <utility>

#include "html/htmlGenerator.h"
#include "pipeline/outputFile.h"
#include "text/programInfo.h"

namespace quirn {

namespace {

// TEXT fit to stand between the double quotes of an attribute value.
std::string attributeValue(const std::string& text)
{
    std::string value;
    value.reserve(text.size());
    for (char c : text) {
        if (c == '"')
            value += "&#34;";
        else
            value += c;
    }
    return value;
}

}  // namespace

HTMLGenerationSink::HTMLGenerationSink(const options& settings, diagnostics& messages, outputFiles& outputs)
    : opts(settings), log(messages), files(outputs),
      writer(*this, messages, htmlInlineRules(settings.frenchPunctuation), nullptr, settings.utf8),
      translationDate(settings.runDate), singleFile(settings.singleFile)
{
    if (settings.output == "-") throw runFailure(1, "Cannot write HTML document set to standard output.");
    baseName = settings.output;
    const std::size_t slash = baseName.rfind('/');
    linkName = slash == std::string::npos ? baseName : baseName.substr(slash + 1);
    setFolder = slash == std::string::npos ? std::string() : baseName.substr(0, slash + 1);
    setFootnotePad(60);
    markCopiedBytes();
}

void HTMLGenerationSink::emit(std::string line, textComponent* /*destination*/)
{
    lineNumber++;
    if (!singleFile && !inFootnote && chapterFile != nullptr) {
        chapterBody += line;
        chapterBody += '\n';
        chapterBodyLines++;
    } else if (!singleFile && inFootnote) {
        notesFile->writeLine(line);
        notesLines++;
    } else {
        baseFile().writeLine(line);
        mainLines++;
    }
    giveBackRoom(room, line);
}

outputFile& HTMLGenerationSink::baseFile()
{
    if (mainFile == nullptr) {
        mainFileName = baseName + ".html";
        mainFile = &files.open(mainFileName);
    }
    return *mainFile;
}

void HTMLGenerationSink::writeHTMLDocumentPreamble(std::string& out, const std::string& documentTitle, int& lineCount)
{
    out += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n"
           "<html version=\"-//W3C//DTD HTML 3.2 Final//EN\">\n"
           "<!--  ";
    out += translatedByText(translationDate);
    // The text is written as its own Latin-1 bytes; without this line a
    // browser guesses the encoding, and may guess wrong.
    out += "-->\n<head>\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\">\n"
           "<title>";
    out += documentTitle;
    out += "</title>\n";
    if (titleSeen) {
        out += "<meta name=\"description\" content=\"" + attributeValue(elideNewLines(documentTitle)) + "\">\n";
        lineCount++;
    }
    if (authorSeen) {
        out += "<meta name=\"author\" content=\"" + attributeValue(elideNewLines(author)) + "\">\n";
        lineCount++;
    }
    out += "<style type=\"text/css\">\n"
           "    DIV.bodycopy {\n"
           "    margin-left: 15%;\n"
           "    margin-right: 10%\n"
           "}\n"
           "</style>\n";
    lineCount += 12;  // the fixed lines: all of the above but description and author
    for (const std::string& command : headCommands) {
        out += command;
        out += '\n';
        lineCount++;
    }
}

void HTMLGenerationSink::writeHTMLDocumentBodyStart(std::string& out, int& lineCount)
{
    out += "</head>\n\n<body bgcolor=\"#FFFFFF\">\n";
    lineCount += 3;
}

void HTMLGenerationSink::writeHTMLDocumentPostamble(std::string& out, int& lineCount)
{
    out += "</body>\n</html>\n";
    lineCount += 2;
}

std::string HTMLGenerationSink::elideNewLines(std::string text)
{
    for (char& c : text)
        if (c == '\n') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace quirn
