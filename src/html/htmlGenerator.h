// Turns the tagged line stream into an HTML 3.2 document set that it writes
// itself: a base file with the title, the author, the text before the first
// chapter and a contents table; one file per chapter with links and
// navigation panels; one file of notes; and the five button images. In
// single-file mode the whole book goes into the base file, chapters as
// headings and footnotes inline.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "parser/taggedLine.h"
#include "parser/taggedLineWriter.h"
#include "pipeline/linePool.h"
#include "pipeline/options.h"
#include "pipeline/outputFile.h"
#include "pipeline/textComponent.h"

namespace quirn {

class HTMLGenerationSink final : public textSink {
public:
    // The output name of SETTINGS is the stem of every file name of the
    // set, used as given; every file is opened through OUTPUTS. The button
    // images are written beside the base file.
    HTMLGenerationSink(const options& settings, diagnostics& messages, outputFiles& outputs);
    ~HTMLGenerationSink() override = default;

    std::string componentName() const override { return "HTMLGenerationSink"; }
    // One tagged line.
    void put(std::string taggedLine) override;
    // Sends LINE to where the document stands: the base file, the body of
    // the open chapter, or the notes file. DESTINATION is ignored.
    void emit(std::string line, textComponent* destination = nullptr) override;

    const std::string& getBaseName() const { return baseName; }
    void setFootnotePad(int lines) { footnotePad = lines; }
    int getFootnotePad() const { return footnotePad; }

    // "<", ">" and "&" as references, other control bytes than white space in
    // caret notation; everything else unchanged.
    static std::string quoteHTMLString(const std::string& text);
    // TEXT from its first character other than a space.
    static std::string pruneIndent(const std::string& text);
    static int linesIn(const std::string& text);
    // Line ends become spaces; trailing spaces go.
    static std::string elideNewLines(std::string text);

    // One line of text as HTML: escaped, then italics, shaded passages,
    // footnotes and French spacing. Footnotes may emit lines and open the
    // notes file; italics, passages and notes carry over between calls.
    std::string translateHTMLString(std::string text);
    // The same for a text line of a passage: italics and mathematics that
    // the end of the passage before closed open again.
    std::string translatePassageLine(std::string text);
    // A heading's text (title, author, chapter number or name), translated
    // and closed as a passage of its own.
    std::string translateHeading(const std::string& text);

private:
    // A heading line as the document's title and the contents show it:
    // escaped, without its indentation or the text's escapes, conventions
    // as they stand.
    std::string shownText(const std::string& text) const;
    // The translation, its result starting with START.
    std::string translateLine(std::string text, std::string start);
    void writeToken(const inlineToken& token, const std::string& text, std::string& result);
    // Tells the scanner which bytes the escaping copies as they stand.
    void markCopiedBytes();
    // Closes what is open where a passage or heading ends; the closings
    // join PENDING, the unwritten end of its last line.
    void closeOpenGroups(std::string& pending);
    // A note that opens at DEPTH (1: outermost), or closes from it.
    void openFootnote(std::string& result, int depth);
    void closeFootnote(std::string& result, int depth, bool italicOpen);
    // Notes set inline: in single-file mode, and within a note.
    void openInlineNote(std::string& result);
    void closeInlineNote(std::string& result);
    // The title and author, and the chapter headings: gathered, to be
    // written where the document needs them.
    void frontMatter(bodyState state, tagFlag flag, const std::string& text);
    void headingLine(bodyState state, tagFlag flag, const std::string& text);
    void flushBreak();
    void generateAlignedParagraph(const char* alignment, tagFlag flag, std::string text, const char* lineSuffix);

    // The fixed parts of every document, appended to OUT; LINECOUNT grows by
    // the lines they make.
    void writeHTMLDocumentPreamble(std::string& out, const std::string& documentTitle, int& lineCount);
    void writeHTMLDocumentBodyStart(std::string& out, int& lineCount);
    void writeHTMLDocumentPostamble(std::string& out, int& lineCount);

    // The base file, created when first needed.
    outputFile& baseFile();
    void writeBaseOpening();
    void chapterBreak();
    void singleFileHeading();
    void writeContentsRow(const std::string& chapterLink, const std::string& rowNumber, const std::string& rowName);
    void completeChapterFile(bool anotherFollows);
    void chapterFileHead(std::string& out, int previous, int next);
    void endOfText();
    void createNavigationPanel(std::string& out, int previous, int next, bool asParagraph);
    void createNavButtons();
    void createNavButton(const std::string& name, const unsigned char* data, std::size_t length);

    options opts;
    diagnostics& log;
    outputFiles& files;
    // The tag, the specials, the inline conventions and what they carry
    // from line to line.
    taggedLineWriter writer;
    bool inFootnote = false;  // note text goes to the notes file (document set)
    bool titleSeen = false;
    bool authorSeen = false;
    std::string baseName;
    // The files of a set, the button images too, lie in one folder and name
    // one another from there: by the last path component of the base name.
    std::string linkName;
    std::string setFolder;  // the base name's folder, slash included; empty for the current one
    std::string translationDate;
    std::string mainFileName;
    outputFile* mainFile = nullptr;
    outputFile* chapterFile = nullptr;
    outputFile* notesFile = nullptr;
    std::string title;   // escaped title lines, joined by spaces
    std::string author;  // escaped author lines, joined by spaces
    // The same as the text has them, for the headings that translate them.
    std::string titleText;
    std::string authorText;
    int chapterCount = 0;
    std::string chapterNumber;  // escaped lines, each with its line end
    std::string chapterName;
    std::string openChapterNumber;
    std::string openChapterName;
    // The same as the text has them.
    std::string chapterNumberText;
    std::string chapterNameText;
    // The open chapter's heading, translated.
    std::string openChapterNumberHTML;
    std::string openChapterNameHTML;
    // While a heading is translated, the text before a note's mark gathers
    // here instead of being written: the heading is written as a whole.
    std::string* headingText = nullptr;
    // The note references of the heading translated last.
    std::vector<std::string> headingReferences;
    // HEADING without the note references of the heading last translated.
    std::string withoutReferences(std::string heading) const;
    // The closing markup of each open inline note, innermost last.
    std::vector<const char*> inlineNoteClosings;

    std::string openChapterTitle;
    bool singleFile;
    std::string notesFileName;
    int footnoteCount = 0;
    bool breakPending = false;  // an inline note was closed since the last chapter heading
    int footnotePad = 60;
    // The open chapter's body, line ends included, and its count of lines:
    // the chapter's head depends on whether another chapter follows, known
    // only when one starts.
    std::string chapterBody;
    int chapterBodyLines = 0;
    int mainLines = 0;
    int chapterLines = 0;
    int notesLines = 0;
    std::deque<std::string> headCommands;
    bool baseOpeningWritten = false;
    // A line of a table block is being translated: it stands inside <pre>,
    // where a footnote reference may not be set as a superscript.
    bool inTableLine = false;
};

}  // namespace quirn
