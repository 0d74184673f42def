#include "audit/markBalance.h"

#include <utility>

#include "parser/lineLayout.h"
#include "text/cleanLine.h"
#include "text/specialLine.h"

namespace quirn {

namespace {

// The marks that must pair are read as LaTeX reads them; dashes, ellipses
// and quotes change nothing about them, so the scanner need not stop at them.
inlineRules pairedMarkRules()
{
    inlineRules rules = latexInlineRules(false);
    rules.dashes = rules.ellipses = rules.quotes = rules.singleQuotes = false;
    return rules;
}

}  // namespace

markBalance::markBalance(reporter reportTo) : report(std::move(reportTo)), scanner(pairedMarkRules()) {}

void markBalance::endPassage()
{
    if (scanner.noteDepth() > 0)
        report(noteOpened.line,
               "Footnote bracket \"[\" in column " + std::to_string(noteOpened.column) +
                   " is not closed by the end of its passage.",
               noteOpened.text);
    if (scanner.italic())
        report(italicOpened.line,
               "Italics opened by \"_\" in column " + std::to_string(italicOpened.column) +
                   " are not closed by the end of their passage.",
               italicOpened.text);
    scanner.closeNotes();
    scanner.setItalic(false);
    scanner.setMath(false);
    scanner.resetQuotes();
    inPassage = false;
}

void markBalance::line(const std::string& text, long long number, bool special)
{
    line(text, text, number, special);
}

void markBalance::line(const std::string& text, const std::string& written, long long number, bool special)
{
    if (special) {
        if (specialLine::isEscapeDeclaration(text)) scanner.setEscapes(true);
        return;
    }
    const bodyState layout = lineLayout::classify(text);
    // A table goes on to the next blank line, whatever its lines look like.
    const bool continues =
        layout == passageLayout || (passageLayout == bodyState::Table && layout != bodyState::ParBreak);
    if (inPassage && (layout == bodyState::ParBreak || !continues)) endPassage();
    if (layout == bodyState::ParBreak) return;
    if (!inPassage) passageLayout = layout;
    inPassage = true;

    // The line is kept once for each mark that last opened in it, not once
    // for every mark: a long line may open thousands.
    const bool asWritten = &text == &written;
    auto column = [&](std::size_t index) { return asWritten ? index + 1 : cleanLine::originalColumn(written, index); };
    bool noteHere = false;
    bool italicHere = false;
    parts.start(scanner, text);
    parts.forEach(scanner, [&](const inlineToken& token) {
        switch (token.kind) {
        case inlineKind::NoteOpen:
            if (token.depth == 1) {
                noteOpened.line = number;
                noteOpened.column = column(token.end - 1);
                noteHere = true;
            }
            break;
        case inlineKind::StrayClose:
            report(number, "Bracket \"]\" in column " + std::to_string(column(token.begin)) + " closes no footnote.",
                   written);
            break;
        case inlineKind::ItalicOpen:
            italicOpened.line = number;
            italicOpened.column = column(token.begin);
            italicHere = true;
            break;
        default: break;
        }
    });
    if (noteHere) noteOpened.text = written;
    if (italicHere) italicOpened.text = written;
}

void markBalance::finish()
{
    if (inPassage) endPassage();
}

}  // namespace quirn
