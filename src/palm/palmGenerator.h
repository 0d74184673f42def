// Turns the tagged line stream into a Palm Markup Language document.
//
// Unlike the LaTeX output, text is assembled before it is written: a
// paragraph goes out as one long line when it ends, the title, author and
// chapter headings are collected first, and footnotes are moved into a notes
// section written at the end of the document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parser/taggedLine.h"
#include "parser/taggedLineWriter.h"
#include "pipeline/linePool.h"
#include "pipeline/options.h"
#include "pipeline/textComponent.h"

namespace quirn {

class PalmGenerationFilter final : public textFilter {
public:
    PalmGenerationFilter(const options& settings, diagnostics& messages)
        : opts(settings), log(messages),
          writer(*this, messages, palmInlineRules(settings.frenchPunctuation), "Palm", settings.utf8)
    {
    }
    ~PalmGenerationFilter() override = default;
    std::string componentName() const override { return "PalmGenerationFilter"; }
    void put(std::string line) override;
    // While a footnote is open every line goes into the notes instead.
    void emit(std::string line, textComponent* destination = nullptr) override;

    // The Palm form of one line's text, substitutions applied. May open and
    // close footnotes, emitting their notes.
    std::string quotePalmString(const std::string& text);
    // True for a Substitute special, valid or not; a valid one is recorded.
    bool isSubstitution(const std::string& line) { return writer.isSubstitution(line); }
    void emitq(const std::string& text) { emit(quotePalmString(text)); }

    static std::string pruneIndent(std::string s);

private:
    void frontMatter(bodyState kind, tagFlag flag, const std::string& text);
    void headingLine(bodyState kind, tagFlag flag, const std::string& text);
    void generateFilledParagraph(bodyState state, const std::string& prefix, tagFlag flag, const std::string& text);
    void generateAlignedParagraph(bodyState state, const std::string& prefix, tagFlag flag, const std::string& text);
    void fillParagraph(const std::string& prefix, const std::string& converted);
    void collectHeading(std::string& collected, const std::string& converted);
    void writeAlignedLine(const std::string& prefix, const std::string& converted);
    void specialCommandLine(const std::string& text);
    void titleBlock();
    static std::string titleValue(const std::string& title);
    void chapterHeading();
    void endText();
    void finishOpenSections();

    // quotePalmString on a part of a line the caller keeps. The result lives
    // in `quoted` until the next call.
    const std::string& quoteText(std::string_view text);
    void writeToken(const inlineToken& token, std::string_view text, std::string& result, std::size_t& referenceEnd);
    // The text of a line from its first character other than a blank.
    static std::string_view unindented(const std::string& s);

    // The plain run text[I, END) in Palm form.
    void quotePlain(std::string_view text, std::size_t i, std::size_t end, std::string& result);
    // Footnote mechanics of quotePalmString; RESULT is the line's output so far.
    void openFootnote(std::string& result);
    void closeFootnote(std::string& result, bool italicOpen);
    // What the end of a passage or heading of kind KIND must close.
    void closeOpenGroups(bodyState kind);
    void appendToPassage(bodyState kind, std::string line);

    options opts;
    diagnostics& log;
    // The tag, the specials, the inline conventions and what they carry
    // from line to line.
    taggedLineWriter writer;
    bool titleSeen = false;
    bool authorSeen = false;
    bool inFootnote = false;
    // The aligned passage ending now closes italics with its closing code.
    bool italicClosing = false;
    // The filled paragraph being collected has written its opening code.
    bool passageOpened = false;
    bool inTable = false;
    std::string title;
    std::string author;
    std::string chapterNumber;
    std::string chapterName;
    std::string paragraph;
    std::int32_t alignedLineCount = 0;
    std::int32_t chapterCount = 0;
    std::int32_t footnoteCount = 0;
    // The notes section in blocks of lines joined by line ends, each block
    // written as one line; a long note is a block of its own, moved in
    // rather than copied, so that the notes take little more room than
    // their text.
    std::vector<std::string> noteBlocks;
    bool noteBlockOpen = false;
    std::size_t noteLineCount = 0;
    void addNoteLine(std::string line);
    std::string footnoteText;
    std::string savedLine;
    // The result of quoteText: one buffer, reused from line to line.
    std::string quoted;

    // What the end of the text must still finish, so that nothing collected
    // is dropped when the stream stops early: the block whose End has not
    // come, and a title or chapter number still waiting for the section that
    // writes it.
    bool blockOpen = false;
    bodyState openBlock = bodyState::BeginText;
    bool authorDue = false;
    bool chapterNameDue = false;
};

}  // namespace quirn
