// What every format does alike with the tagged line stream, held by each
// generator: the tag taken off, the special command lines read (the text's
// escapes, Substitute specials), a line's inline conventions read a bounded
// part at a time, and the italics, mathematics and notes that a passage
// leaves open closed at its end and opened again on its next text line. The
// generator supplies only what its format writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parser/taggedLine.h"
#include "pipeline/diagnostics.h"
#include "pipeline/textComponent.h"
#include "text/inlineScanner.h"
#include "text/textSubstituter.h"

namespace quirn {

class taggedLineWriter {
public:
    // Writes the substitution texts in the form the format's output has.
    using encoder = void (*)(std::string& out, std::string_view text);

    // STAGE is the generator that holds the writer: messages name its line.
    // FORMAT names it in the message of a faulty Substitute special; a
    // writer without one takes no Substitute specials (they are commands).
    taggedLineWriter(textComponent& stage, diagnostics& log, const inlineRules& rules, const char* format, bool utf8,
                     encoder encode = nullptr);

    // The kind and flag of a tagged line, whose tag LINE loses.
    struct tagged {
        char tag;
        bodyState state;
        tagFlag flag;
    };
    // Every line passes here: it is written inline.
    tagged untag(std::string& line) const
    {
        if (line.size() < 2) notHandled(line.empty() ? '\0' : line[0], tagFlag::Body);
        const tagged kind{line[0], stateOfTag(line[0]), flagOf(line)};
        removeTag(line);
        return kind;
    }
    // A line of a kind the generator has no use for: the run stops.
    [[noreturn]] void notHandled(char tag, tagFlag flag) const;

    // Whether the special command LINE is read rather than written: the
    // text's declaration of its escapes (which turns them on) or a
    // Substitute special (recorded, or reported when faulty).
    bool readsSpecial(const std::string& line);
    // Whether LINE is a Substitute special (recorded when valid, reported
    // when faulty).
    bool isSubstitution(const std::string& line);
    // TEXT with the recorded substitutions applied.
    std::string substituted(std::string text)
    {
        if (substitutions.empty()) return text;
        return applySubstitutions(substitutions, std::move(text), stage, log);
    }
    bool substitutes() const { return !substitutions.empty(); }

    // The tokens of a line, read a bounded part at a time (see tokenParts).
    void startLine(std::string_view line) { parts.start(scanner, line); }
    bool lineAsItStands() const { return parts.asItStands(); }
    template <class Token, class Between>
    void forEachToken(Token&& token, Between&& between)
    {
        parts.forEach(scanner, std::forward<Token>(token), std::forward<Between>(between));
    }
    template <class Token>
    void forEachToken(Token&& token)
    {
        parts.forEach(scanner, std::forward<Token>(token));
    }

    // Italics opened by TOKEN: a run still open at a passage end is
    // reported by the line that opened it.
    void italicOpened(const inlineToken& token)
    {
        italics.opened(token, scanner.rules(), stage.hasSource() ? stage.getSourceLineNumber() : 0);
    }

    // Where a passage or heading ends. Each closes what is open and says
    // whether it was, for the format to write its closing; italics and
    // mathematics open again on the next text line, a note does not: its
    // closing bracket may never come.
    bool closeMath()
    {
        if (!scanner.math()) return false;
        scanner.setMath(false);
        reopenMath = true;
        return true;
    }
    // The text's italics; their opening line is reported once.
    bool closeItalic()
    {
        if (!scanner.italic()) return false;
        closeOpenItalic();
        return true;
    }
    // The notes open, said to the user with MESSAGE: how many, and whether
    // italics were open in the innermost. The text's own italics, which
    // the notes kept aside, come back.
    struct openNotes {
        std::int32_t depth;
        bool italic;
    };
    openNotes closeNotes(const char* message = "Footnote not closed at end of passage.");
    // What a text line starts with when the passage before left italics or
    // mathematics open: ITALIC and MATH (either may be null: the format
    // does not reopen it here).
    std::string reopening(const char* italic, const char* math)
    {
        if (!reopenItalic && !reopenMath) return std::string();
        return reopeningMarkup(italic, math);
    }

    inlineScanner scanner;

private:
    void closeOpenItalic();
    std::string reopeningMarkup(const char* italic, const char* math);

    textComponent& stage;
    diagnostics& log;
    const char* formatName;
    bool utf8;
    encoder encode;
    textSubstituter substitutions;
    italicRun italics;
    tokenParts parts;
    bool reopenItalic = false;
    bool reopenMath = false;
};

}  // namespace quirn
