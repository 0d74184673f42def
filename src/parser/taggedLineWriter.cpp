/*
 * Does the format-independent part of writing tagged lines: special lines turn on the scanner's
 * escapes or fill the substitution table, and passage ends close italics and mathematics while
 * setting flags that reopeningMarkup clears on the next text line.
 */
#include "parser/taggedLineWriter.h"

#include "pipeline/check.h"
#include "text/printable.h"
#include "text/specialLine.h"

namespace quirn {

taggedLineWriter::taggedLineWriter(textComponent& owner, diagnostics& messages, const inlineRules& rules,
                                   const char* format, bool utf8Input, encoder encodeText)
    : scanner(rules), stage(owner), log(messages), formatName(format), utf8(utf8Input), encode(encodeText)
{
}

void taggedLineWriter::notHandled(char tag, tagFlag flag) const
{
    // Code 1 ends the run, and tagDisplayName lets even a foreign tag byte be named.
    throw runFailure(1, "*** State " + tagDisplayName(tag) + " " + static_cast<char>(flag) + " not handled in " +
                            stage.componentName() + " ***");
}

bool taggedLineWriter::readsSpecial(const std::string& line)
{
    if (specialLine::isEscapeDeclaration(line)) {
        scanner.setEscapes(true);
        return true;
    }
    return isSubstitution(line);
}

bool taggedLineWriter::isSubstitution(const std::string& line)
{
    // Without a format name, Substitute specials are not read here and the generator writes them
    // like other commands.
    if (formatName == nullptr) return false;
    std::string from;
    std::string to;
    switch (parseSubstituteSpecial(line, from, to)) {
    case substituteSpecial::NotSubstitute: return false;
    case substituteSpecial::Valid:
        // Both sides are encoded before they are recorded, so the table holds them in the output's
        // form.
        if (encode != nullptr) {
            std::string fromOut;
            std::string toOut;
            encode(fromOut, from);
            encode(toOut, to);
            from = std::move(fromOut);
            to = std::move(toOut);
        }
        substitutions.addSubstitution(from, to);
        return true;
    case substituteSpecial::Invalid: break;
    }
    // A faulty Substitute special is still consumed, after its message and the quoted line.
    stage.issueMessage(std::string("Invalid ") + formatName + " Substitute special", log);
    stage.issueMessage(printable::quoteLine(line, utf8), log);
    return true;
}

void taggedLineWriter::closeOpenItalic()
{
    scanner.setItalic(false);
    // The next reopening call will start with italic markup; the opening line is reported only
    // once.
    reopenItalic = true;
    long long opened = 0;
    if (italics.unreported(opened)) log.lineMessage(opened, "Italics not closed at end of passage.");
}

taggedLineWriter::openNotes taggedLineWriter::closeNotes(const char* message)
{
    stage.issueMessage(message, log);
    const openNotes open{scanner.noteDepth(), scanner.italic()};
    scanner.closeNotes();
    return open;
}

std::string taggedLineWriter::reopeningMarkup(const char* italic, const char* math)
{
    std::string markup;
    // A flag clears only when the format gives markup for it, so a null leaves it set for a later
    // call.
    if (reopenItalic && italic != nullptr) {
        markup += italic;
        scanner.setItalic(true);
        reopenItalic = false;
    }
    if (reopenMath && math != nullptr) {
        markup += math;
        scanner.setMath(true);
        reopenMath = false;
    }
    return markup;
}

}  // namespace quirn
