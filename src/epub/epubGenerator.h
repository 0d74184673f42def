// Turns the tagged line stream into an EPUB 3 book that it writes itself:
// a title page with the text before the first chapter, one XHTML document
// per chapter, a notes document whose notes the chapters point to, a
// navigation document, a package document with the book's metadata, and a
// style sheet, all in one ZIP archive named by the output.
//
// The documents are written as the text streams through, into spool files
// beside the output; the archive is made from them when the text ends.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "epub/bookArchive.h"
#include "epub/bookIdentifier.h"
#include "parser/taggedLine.h"
#include "parser/taggedLineWriter.h"
#include "pipeline/linePool.h"
#include "pipeline/options.h"
#include "pipeline/textComponent.h"

namespace quirn {

class EPUBGenerationSink final : public textSink {
public:
    // The output of SETTINGS names the book's file; it is replaced only when
    // the book is complete.
    EPUBGenerationSink(const options& settings, diagnostics& messages);
    ~EPUBGenerationSink() override = default;

    std::string componentName() const override { return "EPUBGenerationSink"; }
    // One tagged line.
    void put(std::string taggedLine) override;
    // Completes the book if the stream ended without its end-of-text line.
    void eof() override;

    // The language of the book's metadata: the babel language as a language
    // tag, English without --babel.
    static std::string languageTag(const options& settings);
    // Reads a SOURCE_DATE_EPOCH value into SECONDS; false when it is not a
    // count of seconds that a date of four-digit years can show.
    static bool readEpoch(const std::string& text, std::time_t& seconds);
    // Words with every run of blanks made one, and none at either end.
    static std::string collapseBlanks(const std::string& text);

private:
    enum class passageKind { None, Text, Blockquote, RagRight, RagLeft, Centred, Table };

    // The document the text is written into, opened when first needed.
    void openDocument(const std::string& file, const std::string& documentTitle);
    void closeDocument();
    void ensureDocument();
    void writeTitlePage();
    void chapterBreak();

    void frontMatterLine(bodyState state, tagFlag flag, const std::string& text);
    void chapterHeadingLine(bodyState state, tagFlag flag, const std::string& text);
    void passageBegin(passageKind kind);
    void passageLine(const std::string& text);
    void passageEnd();
    void headingLine(const std::string& text, std::string& markup, std::string& plain, const char* separator);

    // One line of text by its inline conventions: its text into TARGET, its
    // plain words (no markup, no notes) into PLAIN where one is kept, and
    // note text into the notes document.
    // DROPINDENT leaves out the blanks that start the line; STREAMING lets
    // the text of a long line go to the document as it is converted.
    void convertLine(std::string_view line, std::string& target, std::string* plain, bool dropIndent = false,
                     bool streaming = false);
    struct lineTarget;
    void writeToken(const inlineToken& token, std::string_view line, lineTarget& into);
    void writeNoteToken(const inlineToken& token, std::string_view bytes, lineTarget& into);
    // Applies the substitutions to PIECE from MARK on.
    void substituteFrom(std::string& piece, std::size_t mark);
    // Closes the mathematics, notes and italics still open where a passage,
    // heading, title or author ends, writing the closing tags into TARGET.
    void containOpenGroups(std::string& target, const char* noteMessage);

    void openNote(std::string& target);
    void closeNote(bool italicOpen);
    void writeNotePiece();
    void handleSpecial(const std::string& text, std::string& target);

    void finishBook();
    std::string documentHead(const std::string& documentTitle) const;
    std::string navigationDocument() const;
    std::string coverDocument() const;
    std::string coverImage() const;
    std::string packageDocument();
    std::string bookTitle() const;

    options opts;
    diagnostics& log;
    // The tag, the specials and substitutions (their texts in UTF-8, as
    // the converted text is), the inline conventions and what they carry
    // from line to line.
    taggedLineWriter writer;
    bookArchive archive;
    spoolFile documents;
    spoolFile notes;

    std::time_t modified = 0;
    std::string commentDate;
    std::string language;
    std::deque<std::string> headCommands;

    // The front matter, as markup for the title page and as plain words for
    // the metadata.
    std::string titleMarkup, titlePlain, authorMarkup, authorPlain;
    bool titleSeen = false;
    bool authorSeen = false;
    bool frontMatterDone = false;
    // The chapter heading being collected.
    std::string headingMarkup, numberPlain, namePlain;
    bool headingPending = false;

    struct document {
        std::string file;
        std::string label;
        std::uint64_t offset;
        std::uint64_t length;
    };
    std::vector<document> written;
    bool documentOpen = false;
    int chapterCount = 0;
    // The document that holds the note references being written.
    std::string noteHome;

    passageKind passage = passageKind::None;
    // The passage has had a line of text; it has had a line of any kind.
    bool passageHasLine = false;
    bool passageWritten = false;

    int noteCount = 0;
    // Note text of the line being converted, waiting for its substitutions.
    std::string notePiece;
    std::string linePiece;

    bookIdentifier identity;

    bool finished = false;
};

}  // namespace quirn
