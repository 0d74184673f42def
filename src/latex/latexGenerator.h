// Turns the tagged line stream into a LaTeX book.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "parser/taggedLine.h"
#include "parser/taggedLineWriter.h"
#include "pipeline/linePool.h"
#include "pipeline/options.h"
#include "pipeline/textComponent.h"
#include "text/inlineScanner.h"

namespace quirn {

class LaTeXGenerationFilter final : public textFilter {
public:
    LaTeXGenerationFilter(const options& settings, diagnostics& messages);
    ~LaTeXGenerationFilter() override = default;
    std::string componentName() const override { return "LaTeXGenerationFilter"; }
    // One tagged line; its output is emitted at once.
    void put(std::string line) override;

    // The LaTeX form of one line of text, substitutions applied. Italics,
    // mathematics, footnotes and the double-quote state carry over from
    // call to call.
    std::string quoteLaTeXString(std::string text);
    // True when LINE, a whole special command line, is a Substitute special:
    // a valid one has been recorded, a faulty one reported.
    bool isSubstitution(const std::string& line) { return writer.isSubstitution(line); }

private:
    // How one step of the quoting wrote its character: as it stands, with a
    // backslash in front, or as markup of its own (or not at all).
    enum class quoteStep { Copied, Escaped, Markup };
    // Writes the byte C of a plain run by the escaping rules.
    quoteStep escapeCharacter(char c, std::string& result) const;
    quoteStep escapeControl(unsigned char b, std::string& result) const;
    void escapeLatin1(unsigned char b, std::string& result) const;
    // One token of a line's conventions, written into RESULT.
    void writeToken(const inlineToken& token, const std::string& text, std::string& result);
    // Where the bytes from I on (before END) that are copied as they stand end.
    std::size_t copiedRunEnd(const std::string& text, std::size_t i, std::size_t end) const;
    // The plain run text[I, END) as LaTeX; VERBATIM when the scanner found
    // no byte in it that is not copied as it stands.
    void quotePlain(const std::string& text, std::size_t i, std::size_t end, std::string& result,
                    bool verbatim = false);
    // MARKUP for a convention that starts with the byte C.
    void writeMarkup(const char* markup, char c, std::string& result);
    void writeEscaped(char c, std::string& result);
    // Keeps a backslash copied from the text from joining what follows it.
    void settleBackslash(quoteStep step, char c, std::size_t mark, bool wasMath, std::string& result);
    // A quoted line with the recorded substitutions applied.
    std::string substituted(std::string quoted) { return writer.substituted(std::move(quoted)); }

    // A line of text as a passage or heading writes it: quoted, with the
    // italics and mathematics that an earlier passage left open reopened.
    std::string quoteTextLine(std::string text);
    // Closes the italics, mathematics and footnotes still open where a
    // passage or heading ends, so that its closing markup is not caught
    // inside one of their groups.
    void closeOpenGroups();
    // The lines of each kind that LaTeX writes in a way of its own.
    void frontMatter(bodyState state, tagFlag flag, std::string& text);
    void textPassage(tagFlag flag, std::string& text);
    void chapterNumberLine(tagFlag flag, const std::string& text);
    void chapterNameLine(tagFlag flag, std::string& text);
    void emitq(std::string text);
    void generateAlignedParagraph(const char* environment, tagFlag flag, std::string text, const char* lineSuffix);
    // Keeps the "\\" line break from reading a neighbour as part of itself: a
    // star or bracket that starts a later line, a backslash that ends this one.
    void protectFromLineBreak(std::string& quoted) const;
    void handleSpecial(const std::string& text);
    void writePreamble();
    void startDocument();
    void finishDocument();
    // A chapter heading: numbered by LaTeX, or unnumbered with the book's
    // own number as its label, entered in the contents and the running head.
    void startHeading(bool named);
    void finishHeading();
    void openArgument(bodyState kind, const char* command);
    void closeArgument();

    // Characters that are written with \verb elsewhere, in a form that also
    // works inside the argument of another command.
    void appendArgumentSafe(std::string& result, const char* form) const;
    bool withinArgument() const { return argumentOpen || depthHere > 0; }
    // A table line inside verbatim: every character as it reads in the text.
    std::string quoteTableString(const std::string& text);

    options opts;
    diagnostics& log;
    // The tag, the specials, the inline conventions and what they carry
    // from line to line: italics, mathematics, notes, the double quotes.
    taggedLineWriter writer;
    // Mathematics and the depth of notes where the quoting of a line stands.
    bool mathHere = false;
    std::int32_t depthHere = 0;
    // Where a backslash copied from the text waits for its next character.
    std::size_t openBackslash = std::string::npos;
    bool openBackslashInMath = false;
    bool titleSeen = false;
    bool authorSeen = false;
    bool inTable = false;
    bool contentsWritten = false;
    // The number lines of the heading being read, LaTeX's count of the
    // chapters it numbered, and whether the book's numbers have been that
    // count so far.
    std::string headingNumber;
    int latexChapters = 0;
    bool plainCount = true;
    // An unnumbered heading's label and name, for the contents and the
    // running head.
    bool starredHeading = false;
    std::string headingLabel;
    std::string headingName;
    // A heading's lines are held until it ends: one that holds a note gives
    // the contents and the running head its name without the note, and the
    // notes of its number line go into it.
    bool holdingHeading = false;
    std::vector<std::string> heldHeading;
    std::string headingClosing;
    std::string numberNotes;
    // Out through the held heading while there is one.
    void write(std::string line);
    void writeHeldHeading();

    // What the end of the text may have to complete: a stream can end
    // anywhere, and the document must still compile.
    bool preambleWritten = false;
    bool documentStarted = false;
    bool argumentOpen = false;  // inside \title{, \author{ or \chapter{
    bodyState argumentKind = bodyState::BeginText;
    std::string openEnvironment;  // the aligned passage's environment

    // A text line of the current passage has ended with a line break.
    bool lineBroken = false;
};

}  // namespace quirn
