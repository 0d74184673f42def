#include "latex/latexGenerator.h"

#include <utility>

#include "text/printable.h"
#include "conditioning/characterSets.h"
#include "text/programInfo.h"
#include "latex/texform.h"
#include "parser/bodyParser.h"
#include "parser/lineLayout.h"
#include "pipeline/check.h"

namespace quirn {

namespace {

// Characters written between two dollar signs outside mathematics.
constexpr const char* mathModeQuoted = "|<>";
// Signs that take a small tie before them under French spacing.
constexpr const char* punctuation = "?!:;";
// Characters that always take a backslash, also inside mathematics.
constexpr const char* quotedCharacters = "$&%#";
// Characters that take a backslash outside mathematics.
constexpr const char* quotedTextCharacters = "{}";

constexpr bool isWhiteControl(unsigned char b) { return b == 0x09 || (b >= 0x0A && b <= 0x0D); }

// What may follow a sign for it to count as ending a clause.
constexpr bool endsFrenchClause(unsigned char b) { return isWhiteControl(b) || b == ' ' || b == 0xBB || b == ','; }

// Latin-1 characters that the latin1 input encoding accepts only in
// mathematics: the signs, the superscripts and the micro sign.
constexpr bool isMathOnlyLatin1(unsigned char b)
{
    return b == 0xAC || b == 0xB1 || b == 0xB2 || b == 0xB3 || b == 0xB5 || b == 0xB9 || b == 0xD7 || b == 0xF7;
}

// The sets above as bits of one table, looked up instead of searched.
enum : unsigned char { InMathModeQuoted = 1, InPunctuation = 2, InQuotedCharacters = 4, InQuotedTextCharacters = 8 };

// How a byte reads to the quoting in one state of it. A Plain byte is
// copied as it stands whatever its neighbours, with one exception that the
// scan checks for: a blank or two before a bracket open a footnote. A Dash,
// Dot or Sign is copied too unless the bytes after it make a dash, an
// ellipsis or a clause end; any other byte takes a rule of its own.
enum : unsigned char { Plain, Special, Bracket, Dash, Dot, Sign };

struct byteTables {
    unsigned char sets[256];
    // Outside mathematics, by latin1 input encoding (2) and French spacing (1).
    unsigned char text[4][256];
    unsigned char math[256];
};

constexpr void markClass(unsigned char (&table)[256], const char* set, unsigned char value)
{
    for (; *set != '\0'; ++set) table[static_cast<unsigned char>(*set)] = value;
}

constexpr void fillClasses(unsigned char (&table)[256], bool math, bool babel, bool french)
{
    for (int b = 0; b < 256; b++) {
        const unsigned char u = static_cast<unsigned char>(b);
        const bool copied = (u >= 0x20 && u < 0x7F) || isWhiteControl(u);
        // The latin1 input encoding takes a letter of the text as it stands.
        const bool latin1Letter = babel && !math && u >= 0xA1 && !isMathOnlyLatin1(u);
        table[b] = copied || latin1Letter ? Plain : Special;
    }
    // The backslash may start mathematics, and a backslash copied as it
    // stands depends on what its next character is written as.
    markClass(table, "\\~", Special);
    markClass(table, quotedCharacters, Special);
    if (math) return;
    markClass(table, "_]^\"", Special);
    markClass(table, mathModeQuoted, Special);
    markClass(table, quotedTextCharacters, Special);
    if (french) markClass(table, punctuation, Sign);
    table[static_cast<unsigned char>('[')] = Bracket;
    table[static_cast<unsigned char>('-')] = Dash;
    table[static_cast<unsigned char>('.')] = Dot;
}

constexpr void addToSet(unsigned char (&table)[256], const char* set, unsigned char bit)
{
    for (; *set != '\0'; ++set) table[static_cast<unsigned char>(*set)] |= bit;
}

constexpr byteTables makeByteTables()
{
    byteTables t{};
    addToSet(t.sets, mathModeQuoted, InMathModeQuoted);
    addToSet(t.sets, punctuation, InPunctuation);
    addToSet(t.sets, quotedCharacters, InQuotedCharacters);
    addToSet(t.sets, quotedTextCharacters, InQuotedTextCharacters);
    for (int variant = 0; variant < 4; variant++) fillClasses(t.text[variant], false, variant >= 2, variant % 2 == 1);
    fillClasses(t.math, true, false, false);
    return t;
}

constexpr byteTables tables = makeByteTables();

bool isOneOf(char c, unsigned char set) { return (tables.sets[static_cast<unsigned char>(c)] & set) != 0; }

} // namespace

void LaTeXGenerationFilter::put(std::string line)
{
    QUIRN_ASSERT(line.size() >= 2);
    const char tag = line[0];
    const tagFlag flag = static_cast<tagFlag>(line[1]);
    std::string text = std::move(line);
    text.erase(0, 2);

    switch (stateOfTag(tag)) {
    case bodyState::BeginText:
        writePreamble();
        break;
    case bodyState::Declarations:
        if (flag == tagFlag::Body) {
            QUIRN_ASSERT(etextBodyParserFilter::isLineSpecial(text));
            handleSpecial(text);
        }
        break;
    case bodyState::Title:
        switch (flag) {
        case tagFlag::Begin: openArgument(bodyState::Title, "\\title{"); break;
        case tagFlag::Body: emitq(std::move(text)); break;
        case tagFlag::End: closeArgument(); break;
        case tagFlag::Void: titleSeen = false; break;
        }
        break;
    case bodyState::Author:
        switch (flag) {
        case tagFlag::Begin: openArgument(bodyState::Author, "\\author{"); break;
        case tagFlag::Body: emitq(std::move(text)); break;
        case tagFlag::End:
            closeArgument();
            startDocument();
            break;
        case tagFlag::Void: startDocument(); break;
        }
        break;
    case bodyState::Text:
        switch (flag) {
        case tagFlag::Begin:
            closeOpenGroups();
            emit(std::string());
            quoteOpen = false;
            break;
        case tagFlag::Body:
            if (lineLayout::isSpecial(text))
                handleSpecial(text);
            else
                emitq(std::move(text));
            break;
        case tagFlag::End: closeOpenGroups(); break;
        case tagFlag::Void: break;
        }
        break;
    case bodyState::Blockquote:
        generateAlignedParagraph("quote", flag, std::move(text), "");
        break;
    case bodyState::RagRight:
        generateAlignedParagraph("flushleft", flag, std::move(text), "\\\\");
        break;
    case bodyState::RagLeft:
        generateAlignedParagraph("flushright", flag, std::move(text), "\\\\");
        break;
    case bodyState::Table:
        if (flag == tagFlag::Begin) inTable = true;
        generateAlignedParagraph("verbatim", flag, std::move(text), "");
        if (flag == tagFlag::End) inTable = false;
        break;
    case bodyState::Centred:
        generateAlignedParagraph("center", flag, std::move(text), "\\\\");
        break;
    case bodyState::ChapNum:
        // LaTeX numbers the chapters itself.
        break;
    case bodyState::ChapName:
        switch (flag) {
        case tagFlag::Begin:
            closeOpenGroups();
            if (!contentsWritten) {
                emit("\\tableofcontents");
                contentsWritten = true;
            }
            openArgument(bodyState::ChapName, "\\chapter{");
            break;
        case tagFlag::Body: emitq(std::move(text)); break;
        case tagFlag::End: closeArgument(); break;
        case tagFlag::Void:
            closeOpenGroups();
            emit("\\chapter{}");
            break;
        }
        break;
    case bodyState::EndText:
        finishDocument();
        break;
    default:
        notHandled(tag, flag);
    }
}

void LaTeXGenerationFilter::notHandled(char tag, tagFlag flag) const
{
    throw runFailure(1, "*** State " + tagDisplayName(tag) + " " + static_cast<char>(flag) + " not handled in LaTeXGenerationFilter ***");
}

void LaTeXGenerationFilter::emitq(std::string text) { emit(quoteTextLine(std::move(text))); }

namespace {

std::size_t leadingBlanks(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos ? line.size() : first;
}

} // namespace

std::string LaTeXGenerationFilter::quoteTextLine(std::string text)
{
    if (!reopenItalic && !reopenMath) return quoteLaTeXString(std::move(text));
    std::string reopening;
    if (reopenItalic) {
        reopening += "{\\it ";
        italicActive = true;
        reopenItalic = false;
    }
    if (reopenMath) {
        reopening += "\\(";
        inMath = true;
        reopenMath = false;
    }
    std::string quoted = quoteLaTeXString(std::move(text));
    if (!reopening.empty()) quoted.insert(leadingBlanks(quoted), reopening);
    return quoted;
}

// Mathematics lies inside the italics and footnotes it was opened in, and
// italics and footnotes both end with a brace, so the order of the braces
// does not matter. A footnote is not carried into the next passage: its
// closing bracket may never come, and a passage inside a footnote's
// argument would not compile.
void LaTeXGenerationFilter::closeOpenGroups()
{
    std::string closing;
    if (inMath) {
        closing += "\\)";
        inMath = false;
        reopenMath = true;
    }
    if (italicActive) {
        closing += "}";
        italicActive = false;
        reopenItalic = true;
    }
    if (footnoteDepth > 0) {
        issueMessage("Footnote not closed at end of passage.", log);
        closing.append(static_cast<std::size_t>(footnoteDepth), '}');
        footnoteDepth = 0;
    }
    if (!closing.empty()) emit(std::move(closing));
}

void LaTeXGenerationFilter::generateAlignedParagraph(const char* environment, tagFlag flag, std::string text,
                                                     const char* lineSuffix)
{
    switch (flag) {
    case tagFlag::Begin:
        closeOpenGroups();
        emit(std::string());
        emit(std::string("\\begin{") + environment + "}");
        quoteOpen = false;
        lineBroken = false;
        openEnvironment = environment;
        break;
    case tagFlag::Body:
        if (lineLayout::isSpecial(text)) {
            handleSpecial(text);
        } else if (inTable) {
            emit(quoteLaTeXString(std::move(text)));
        } else {
            std::string quoted = quoteTextLine(std::move(text));
            if (*lineSuffix != '\0') {
                protectFromLineBreak(quoted);
                lineBroken = true;
                // The line break ends a paragraph line, which mathematics
                // cannot span: it goes on at the start of the next line.
                if (inMath) {
                    quoted += "\\)";
                    inMath = false;
                    reopenMath = true;
                }
            }
            quoted += lineSuffix;
            emit(std::move(quoted));
        }
        break;
    case tagFlag::End:
        closeOpenGroups();
        emit(std::string("\\end{") + environment + "}");
        openEnvironment.clear();
        break;
    default: break;
    }
}

// A line break "\\" meets two neighbours: it reads a star or a bracket that
// starts the next line as its own argument, and a backslash that ends its
// own line as part of itself.
void LaTeXGenerationFilter::protectFromLineBreak(std::string& quoted) const
{
    const std::size_t start = leadingBlanks(quoted);
    if (lineBroken && start < quoted.size() && (quoted[start] == '*' || quoted[start] == '['))
        quoted.insert(start, "{}");
    const std::size_t lastOther = quoted.find_last_not_of('\\');
    const std::size_t trailing = quoted.size() - (lastOther == std::string::npos ? 0 : lastOther + 1);
    if (trailing % 2 == 1) quoted += inMath ? "backslash{}" : "textbackslash{}";
}

void LaTeXGenerationFilter::handleSpecial(const std::string& text)
{
    if (!isSubstitution(text)) emit(etextBodyParserFilter::specialCommand(text));
}

bool LaTeXGenerationFilter::isSubstitution(const std::string& line)
{
    std::string from;
    std::string to;
    switch (parseSubstituteSpecial(line, from, to)) {
    case substituteSpecial::NotSubstitute: return false;
    case substituteSpecial::Valid: substitutions.addSubstitution(from, to); return true;
    case substituteSpecial::Invalid: break;
    }
    issueMessage("Invalid LaTeX Substitute special", log);
    issueMessage(printable::quoteArbitraryString(line), log);
    return true;
}

void LaTeXGenerationFilter::writePreamble()
{
    emit("\\documentclass{book}");
    emit("% " + translatedByText(opts.runDate));
    if (opts.babel) {
        emit("\\usepackage[" + opts.babelLanguage + "]{babel}");
        emit("\\usepackage[latin1]{inputenc}");
        emit("\\usepackage[T1]{fontenc}");
    } else if (opts.frenchPunctuation) {
        emit("\\frenchspacing");
    }
    // Without it \maketitle prints the day of typesetting as if it were the
    // book's date. Set here, before the declarations, a LaTeX special among
    // them can still give the book a date of its own.
    emit("\\date{}");
    preambleWritten = true;
}

void LaTeXGenerationFilter::startDocument()
{
    const bool frontMatter = titleSeen || authorSeen;
    if (frontMatter) {
        if (!titleSeen) emit("\\title{}");
        if (!authorSeen) emit("\\author{}");
    }
    emit("\\begin{document}");
    if (frontMatter) emit("\\maketitle");
    documentStarted = true;
}

void LaTeXGenerationFilter::openArgument(bodyState kind, const char* command)
{
    emit(command);
    argumentOpen = true;
    argumentKind = kind;
}

void LaTeXGenerationFilter::closeArgument()
{
    closeOpenGroups();
    emit("}");
    argumentOpen = false;
    if (argumentKind == bodyState::Title) titleSeen = true;
    if (argumentKind == bodyState::Author) authorSeen = true;
}

// The text may end with anything still open; whatever is, is closed from
// the inside out, so that the document compiles and keeps all its text.
void LaTeXGenerationFilter::finishDocument()
{
    // Nothing written inside verbatim counts as markup, so it ends first.
    if (inTable && openEnvironment == "verbatim") {
        emit("\\end{verbatim}");
        openEnvironment.clear();
        inTable = false;
    }
    std::string closing;
    if (inMath) closing += "\\)";
    if (italicActive) closing += "}";
    if (footnoteDepth > 0) {
        issueMessage("Unclosed footnote at end of text.", log);
        closing.append(static_cast<std::size_t>(footnoteDepth), '}');
    }
    inMath = false;
    italicActive = false;
    footnoteDepth = 0;
    if (!closing.empty()) emit(std::move(closing));
    if (argumentOpen) closeArgument();
    if (!openEnvironment.empty()) {
        emit("\\end{" + openEnvironment + "}");
        openEnvironment.clear();
    }
    inTable = false;

    // A body that ended before its front matter was settled still makes a
    // whole document.
    if (!preambleWritten) writePreamble();
    if (!documentStarted) startDocument();
    emit("\\end{document}");
    if (opts.verbose) log.message("LaTeX: " + std::to_string(getLineNumber()) + " lines output.");
}

void LaTeXGenerationFilter::appendArgumentSafe(std::string& result, const char* form) const
{
    // Text commands complain in mathematics; a box takes them back to text.
    if (inMath) {
        result += "\\mbox{";
        result += form;
        result += "}";
    } else {
        result += form;
    }
}

std::string LaTeXGenerationFilter::quoteTableString(const std::string& text) const
{
    std::string result;
    result.reserve(text.size() + 8);
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b <= 0x1F) {
            if (isWhiteControl(b)) {
                result += c;
            } else {
                result += '^';
                result += static_cast<char>(b + 0x40);
            }
        } else if (b >= 0xA1) {
            // Without the latin1 input encoding, verbatim would print a byte
            // it has no glyph for; the ASCII spelling keeps it readable. The
            // mathematical ones would stop LaTeX inside verbatim.
            if (opts.babel && !isMathOnlyLatin1(b))
                result += c;
            else
                result += flattenISO[b - 0xA0];
        } else if (b < 0x7F) {
            result += c;
        }
    }
    return substituted(std::move(result));
}

std::size_t LaTeXGenerationFilter::plainRunEnd(const std::string& text, std::size_t i) const
{
    const std::size_t n = text.size();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* classes = inMath ? tables.math : tables.text[(opts.babel ? 2 : 0) + (opts.frenchPunctuation ? 1 : 0)];
    const std::size_t start = i;
    for (;;) {
        while (i + 4 <= n && (classes[s[i]] | classes[s[i + 1]] | classes[s[i + 2]] | classes[s[i + 3]]) == Plain)
            i += 4;
        while (i < n && classes[s[i]] == Plain) i++;
        if (i == n) return i;
        switch (classes[s[i]]) {
        case Bracket:
            // The footnote it opens starts at the blanks before it.
            if (i > start && s[i - 1] == ' ') {
                i--;
                if (i > start && s[i - 1] == ' ') i--;
            }
            return i;
        case Dash:
            if (i + 1 < n && s[i + 1] == '-') return i;
            break;
        case Dot:
            if (i + 1 < n && s[i + 1] == '.') return i;
            break;
        case Sign:
            if (i + 1 == n || endsFrenchClause(s[i + 1])) return i;
            break;
        default: return i;
        }
        i++;
    }
}

std::string LaTeXGenerationFilter::quoteLaTeXString(std::string text)
{
    if (inTable) return quoteTableString(text);

    const std::size_t n = text.size();
    std::size_t i = plainRunEnd(text, 0);
    // A line that no rule touches is its own LaTeX form.
    if (i == n) return substituted(std::move(text));

    std::string result;
    result.reserve(n + n / 4 + 16);
    result.append(text, 0, i);
    // A backslash copied from the text is read by LaTeX together with the
    // character after it. Where that character is not copied as it stands,
    // the backslash would join the markup written for it ("\}" would keep a
    // footnote open, "\\footnote{" would open a stray group), so it is then
    // written as the backslash sign. A backslash in front of a character
    // that takes one anyway already is its escape.
    std::size_t openBackslash = std::string::npos;
    bool openBackslashInMath = false;
    while (i < n) {
        if (openBackslash == std::string::npos) {
            // Bytes copied as they stand go over in one piece.
            const std::size_t end = plainRunEnd(text, i);
            if (end > i) {
                result.append(text, i, end - i);
                i = end;
                if (i == n) break;
            }
        }
        const std::size_t mark = result.size();
        const bool wasMath = inMath;
        const char c = text[i];
        const quoteStep step = quoteCharacter(text, i, result);
        if (openBackslash != std::string::npos) {
            if (step == quoteStep::Escaped)
                result.erase(mark, 1);
            else if (step != quoteStep::Copied || c == '[' || c == ']')
                result.insert(openBackslash + 1, openBackslashInMath ? "backslash{}" : "textbackslash{}");
            openBackslash = std::string::npos;
        } else if (step == quoteStep::Copied && c == '\\') {
            openBackslash = mark;
            openBackslashInMath = wasMath;
        }
    }
    return substituted(std::move(result));
}

LaTeXGenerationFilter::quoteStep LaTeXGenerationFilter::quoteCharacter(const std::string& text, std::size_t& i,
                                                                       std::string& result)
{
    const std::size_t n = text.size();
    const char c = text[i];
    const unsigned char b = static_cast<unsigned char>(c);
    i++;

    if (b <= 0x1F) {
        if (isWhiteControl(b)) {
            result += c;
            return quoteStep::Copied;
        }
        if (withinArgument()) {
            // The caret notation, with the letters that are special to
            // LaTeX in their text forms.
            std::string form = "\\textasciicircum{}";
            const char letter = static_cast<char>(b + 0x40);
            if (letter == '\\')
                form += "\\textbackslash{}";
            else if (letter == '^')
                form += "\\textasciicircum{}";
            else if (letter == '_')
                form += "\\_";
            else
                form += letter;
            appendArgumentSafe(result, form.c_str());
        } else {
            result += "\\verb+^";
            result += static_cast<char>(b + 0x40);
            result += '+';
        }
        return quoteStep::Markup;
    }
    if (b >= 0xA1) {
        // Inside mathematics a character of the text is boxed back into
        // text (its form may itself switch to mathematics); under babel
        // the encoding's mathematical ones need mathematics around them.
        if (!opts.babel) {
            if (inMath) result += "\\mbox{";
            result += texform[b - texformFirst];
            if (inMath) result += '}';
        } else if (isMathOnlyLatin1(b)) {
            if (!inMath) result += '$';
            result += c;
            if (!inMath) result += '$';
        } else {
            if (inMath) result += "\\mbox{";
            result += c;
            if (inMath) result += '}';
        }
        return quoteStep::Markup;
    }
    // The no-break space is a tie, in mathematics too; delete and the C1
    // controls are dropped.
    if (b == 0xA0) result += '~';
    if (b >= 0x7F) return quoteStep::Markup;

    // Italics.
    if (c == '_' && !inMath) {
        italicActive = !italicActive;
        result += italicActive ? "{\\it " : "}";
        return quoteStep::Markup;
    }
    // Mathematics: the parenthesis follows and is copied as it stands.
    if (c == '\\' && i < n && (text[i] == '(' || text[i] == ')')) {
        result += c;
        inMath = text[i] == '(';
        return quoteStep::Markup;
    }
    if (!inMath) {
        // Footnote start, taking up to two blanks before the bracket.
        if (i + 1 < n) {
            std::size_t consumed = 0;
            if (c == '[')
                consumed = 1;
            else if (c == ' ' && text[i] == '[')
                consumed = 2;
            else if (c == ' ' && text[i] == ' ' && text[i + 1] == '[')
                consumed = 3;
            if (consumed > 0) {
                footnoteDepth++;
                result += "\\footnote{";
                i += consumed - 1;
                return quoteStep::Markup;
            }
        }
        // Footnote end. A stray bracket stays a bracket: an unbalanced
        // brace would stop LaTeX.
        if (c == ']') {
            if (footnoteDepth > 0) {
                footnoteDepth--;
                result += '}';
            } else {
                result += ']';
                issueMessage("Mismatched end of footnote (\"]\") bracket.", log);
            }
            return quoteStep::Markup;
        }
        if (c == '-' && i < n && text[i] == '-') {
            result += "---";
            i++;
            return quoteStep::Markup;
        }
        if (c == '.' && i + 1 < n && text[i] == '.' && text[i + 1] == '.') {
            result += "\\ldots\\ ";
            i += 2;
            return quoteStep::Markup;
        }
    }
    // Tilde and caret; \verb cannot stand in the argument of a command.
    if (c == '~' || (c == '^' && !inMath)) {
        if (withinArgument()) {
            appendArgumentSafe(result, c == '~' ? "\\textasciitilde{}" : "\\textasciicircum{}");
        } else {
            result += "\\verb+";
            result += c;
            result += '+';
        }
        return quoteStep::Markup;
    }
    if (!inMath) {
        if (isOneOf(c, InMathModeQuoted)) {
            result += '$';
            result += c;
            result += '$';
            return quoteStep::Markup;
        }
        if (c == '"') {
            result += quoteOpen ? "''" : "``";
            quoteOpen = !quoteOpen;
            return quoteStep::Markup;
        }
        if (opts.frenchPunctuation && isOneOf(c, InPunctuation) &&
            (i == n || endsFrenchClause(static_cast<unsigned char>(text[i])))) {
            result += "{\\small~}";
            result += c;
            return quoteStep::Markup;
        }
    }
    if (isOneOf(c, InQuotedCharacters) || (!inMath && isOneOf(c, InQuotedTextCharacters))) {
        result += '\\';
        result += c;
        return quoteStep::Escaped;
    }
    result += c;
    return quoteStep::Copied;
}

}  // namespace quirn
