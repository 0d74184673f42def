#include "latex/latexGenerator.h"

#include <algorithm>
#include <utility>

#include "latex/texform.h"
#include "parser/bodyParser.h"
#include "parser/lineLayout.h"
#include "pipeline/check.h"
#include "text/flattenTable.h"
#include "text/printable.h"
#include "text/programInfo.h"
#include "text/specialLine.h"

namespace quirn {

namespace {

constexpr bool isWhiteControl(unsigned char b)
{
    return b == 0x09 || (b >= 0x0A && b <= 0x0D);
}

// Latin-1 characters that the latin1 input encoding accepts only in
// mathematics: the signs, the superscripts and the micro sign.
constexpr bool isMathOnlyLatin1(unsigned char b)
{
    return b == 0xAC || b == 0xB1 || b == 0xB2 || b == 0xB3 || b == 0xB5 || b == 0xB9 || b == 0xD7 || b == 0xF7;
}

// Which bytes of a plain run are copied as they stand: the rest take a rule
// of the escaping. A bracket is copied, but a backslash before one must not
// join it, so every byte after a backslash goes through the rules one by one.
struct escapeTables {
    // Outside mathematics, without the latin1 input encoding and with it.
    bool text[2][256];
    bool math[256];
};

constexpr void fillCopied(bool (&table)[256], bool math, bool babel)
{
    for (int b = 0; b < 256; b++) {
        const unsigned char u = static_cast<unsigned char>(b);
        const bool copied = (u >= 0x20 && u < 0x7F) || isWhiteControl(u);
        // The latin1 input encoding takes a letter of the text as it stands.
        const bool latin1Letter = babel && !math && u >= 0xA1 && !isMathOnlyLatin1(u);
        table[b] = copied || latin1Letter;
    }
    // A backslash copied as it stands depends on what its next character
    // is written as.
    for (char c : {'\\', '~', '$', '&', '%', '#'}) table[static_cast<unsigned char>(c)] = false;
    if (math) return;
    for (char c : {'^', '|', '<', '>', '{', '}'}) table[static_cast<unsigned char>(c)] = false;
}

constexpr escapeTables makeEscapeTables()
{
    escapeTables t{};
    fillCopied(t.text[0], false, false);
    fillCopied(t.text[1], false, true);
    fillCopied(t.math, true, false);
    return t;
}

constexpr escapeTables escapes = makeEscapeTables();

std::size_t leadingBlanks(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos ? line.size() : first;
}

int romanDigit(char c)
{
    switch (c) {
    case 'I': return 1;
    case 'V': return 5;
    case 'X': return 10;
    case 'L': return 50;
    case 'C': return 100;
    case 'D': return 500;
    case 'M': return 1000;
    default: return 0;
    }
}

// The value of one word of a number line: arabic, roman (either case), or a
// number word up to twenty; 0 when it is none.
int numberWordValue(std::string word)
{
    for (auto& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (word.empty()) return 0;
    if (word.find_first_not_of("0123456789") == std::string::npos) return word.size() <= 6 ? std::stoi(word) : 0;
    if (word.find_first_not_of("IVXLCDM") == std::string::npos && word.size() <= 12) {
        int value = 0;
        for (std::size_t i = 0; i < word.size(); ++i) {
            const int d = romanDigit(word[i]);
            value += i + 1 < word.size() && romanDigit(word[i + 1]) > d ? -d : d;
        }
        return value;
    }
    static const char* const cardinals[] = {"ONE",     "TWO",       "THREE",    "FOUR",     "FIVE",
                                            "SIX",     "SEVEN",     "EIGHT",    "NINE",     "TEN",
                                            "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN", "FIFTEEN",
                                            "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN", "TWENTY"};
    static const char* const ordinals[] = {"FIRST",     "SECOND",      "THIRD",      "FOURTH",     "FIFTH",
                                           "SIXTH",     "SEVENTH",     "EIGHTH",     "NINTH",      "TENTH",
                                           "ELEVENTH",  "TWELFTH",     "THIRTEENTH", "FOURTEENTH", "FIFTEENTH",
                                           "SIXTEENTH", "SEVENTEENTH", "EIGHTEENTH", "NINETEENTH", "TWENTIETH"};
    for (int i = 0; i < 20; ++i)
        if (word == cardinals[i] || word == ordinals[i]) return i + 1;
    return 0;
}

// The number a heading's number line gives ("CHAPTER IV." 4, "Book the
// First" 1), or 0 when it holds none.
int headingNumberValue(const std::string& numberLine)
{
    std::string word;
    for (std::size_t i = 0; i <= numberLine.size(); ++i) {
        const char c = i < numberLine.size() ? numberLine[i] : ' ';
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            word += c;
            continue;
        }
        const int value = numberWordValue(word);
        if (value > 0) return value;
        word.clear();
    }
    return 0;
}

const std::string noteOpening = "\\footnote{";

// What a walk over the braces of quoted LaTeX found.
struct braceWalk {
    // Where the walk stopped.
    std::size_t end = 0;
    // The groups open there.
    long open = 0;
    // The closing braces met while no group was open.
    long unopened = 0;
    // Whether it stopped inside a formula.
    bool inMath = false;
    // Whether a formula closed that it did not open, or opened inside one.
    bool mathUnpaired = false;
};

// The one walk over the braces of quoted LaTeX. A backslash takes the
// character after it as its own, so "\{", "\}" and "\\" open and close
// nothing. A formula, "\(" to "\)", is the author's own: its braces are
// copied as written and count for nothing here. From FROM inside OPEN
// groups it steps over them, to just after the brace that closes the last
// or to the text's end; with none open it reads to the end. KEPT, when
// given, receives what the walk passes but the closing braces that close
// nothing and a backslash at the end, which would take a brace put after
// it for its own.
braceWalk walkBraces(const std::string& text, std::size_t from, long open, std::string* kept = nullptr)
{
    braceWalk walk;
    walk.open = open;
    const bool overGroup = open > 0;
    std::size_t i = from;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            if (i + 1 == text.size()) {
                ++i;
                break;
            }
            const char next = text[i + 1];
            if (next == '(' || next == ')') {
                if (walk.inMath == (next == '(')) walk.mathUnpaired = true;
                walk.inMath = next == '(';
            }
            if (kept != nullptr) kept->append(text, i, 2);
            i += 2;
            continue;
        }
        ++i;
        if (walk.inMath) {
            if (kept != nullptr) *kept += c;
            continue;
        }
        if (c == '}') {
            if (walk.open == 0) {
                ++walk.unopened;
                continue;
            }
            --walk.open;
            if (kept != nullptr) *kept += c;
            if (overGroup && walk.open == 0) break;
            continue;
        }
        if (c == '{') ++walk.open;
        if (kept != nullptr) *kept += c;
    }
    walk.end = i;
    return walk;
}

// TEXT without its "\\footnote{...}" groups.
std::string notesTakenOut(const std::string& text)
{
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, noteOpening.size(), noteOpening) != 0) {
            result += text[i++];
            continue;
        }
        i = walkBraces(text, i + noteOpening.size(), 1).end;
    }
    return result;
}

// A heading as the contents and the running head carry it: without the
// notes its name holds, which cannot move into either. A brace that a note
// opened or closed across the lines of a heading would leave a group
// unbalanced without the note: such braces are dropped or closed.
std::string withoutNotes(const std::string& text)
{
    const std::string taken = notesTakenOut(text);
    std::string result;
    result.reserve(taken.size());
    const braceWalk walk = walkBraces(taken, 0, 0, &result);
    result.append(static_cast<std::size_t>(walk.open), '}');
    return result;
}

// How many more braces of quoted LaTeX open than close.
long braceDepth(const std::string& text)
{
    const braceWalk walk = walkBraces(text, 0, 0);
    return walk.open - walk.unopened;
}

// Whether every brace and every formula (\( to \)) of quoted LaTeX closes
// in it, and none closes what it did not open.
bool groupsPair(const std::string& text)
{
    const braceWalk walk = walkBraces(text, 0, 0);
    return walk.open == 0 && walk.unopened == 0 && !walk.inMath && !walk.mathUnpaired;
}

// Whether TEXT ends in a backslash that no other backslash escapes.
bool endsInLoneBackslash(const std::string& text)
{
    const std::size_t lastOther = text.find_last_not_of('\\');
    const std::size_t trailing = text.size() - (lastOther == std::string::npos ? 0 : lastOther + 1);
    return trailing % 2 == 1;
}

// TEXT followed by CLOSING, markup that begins with a backslash: a
// backslash that ends TEXT would take it for its own ("\\" a line break),
// so a space, which a formula ignores, stands between them.
std::string closedWith(std::string text, const std::string& closing)
{
    if (endsInLoneBackslash(text) && !closing.empty()) text += ' ';
    return text + closing;
}

// The notes of a quoted line, in order, each with its "\\footnote{" and
// closing brace.
std::string notesOf(const std::string& text)
{
    std::string notes;
    std::size_t i = 0;
    while ((i = text.find(noteOpening, i)) != std::string::npos) {
        const std::size_t start = i;
        const braceWalk walk = walkBraces(text, i + noteOpening.size(), 1);
        i = walk.end;
        notes.append(text, start, i - start);
        notes.append(static_cast<std::size_t>(walk.open), '}');
    }
    return notes;
}

}  // namespace

void LaTeXGenerationFilter::put(std::string line)
{
    std::string text = std::move(line);
    const auto [tag, state, flag] = writer.untag(text);

    switch (state) {
    case bodyState::BeginText: writePreamble(); break;
    case bodyState::Declarations:
        if (flag == tagFlag::Body) {
            QUIRN_ASSERT(specialLine::isSpecial(text));
            handleSpecial(text);
        }
        break;
    case bodyState::Title:
    case bodyState::Author: frontMatter(state, flag, text); break;
    case bodyState::Text: textPassage(flag, text); break;
    case bodyState::Blockquote: generateAlignedParagraph("quote", flag, std::move(text), ""); break;
    case bodyState::RagRight: generateAlignedParagraph("flushleft", flag, std::move(text), "\\\\"); break;
    case bodyState::RagLeft: generateAlignedParagraph("flushright", flag, std::move(text), "\\\\"); break;
    case bodyState::Table:
        if (flag == tagFlag::Begin) inTable = true;
        generateAlignedParagraph("verbatim", flag, std::move(text), "");
        if (flag == tagFlag::End) inTable = false;
        break;
    case bodyState::Centred: generateAlignedParagraph("center", flag, std::move(text), "\\\\"); break;
    case bodyState::ChapNum: chapterNumberLine(flag, text); break;
    case bodyState::ChapName: chapterNameLine(flag, text); break;
    case bodyState::EndText: finishDocument(); break;
    default: writer.notHandled(tag, flag);
    }
    // Moved on where it was written; otherwise its room serves a later line.
    giveBackRoom(room, text);
}

void LaTeXGenerationFilter::frontMatter(bodyState state, tagFlag flag, std::string& text)
{
    if (state == bodyState::Title) {
        switch (flag) {
        case tagFlag::Begin: openArgument(bodyState::Title, "\\title{"); break;
        case tagFlag::Body: emitq(std::move(text)); break;
        case tagFlag::End: closeArgument(); break;
        case tagFlag::Void: titleSeen = false; break;
        }
        return;
    }
    switch (flag) {
    case tagFlag::Begin: openArgument(bodyState::Author, "\\author{"); break;
    case tagFlag::Body: emitq(std::move(text)); break;
    case tagFlag::End:
        closeArgument();
        startDocument();
        break;
    case tagFlag::Void: startDocument(); break;
    }
}

inline void LaTeXGenerationFilter::textPassage(tagFlag flag, std::string& text)
{
    switch (flag) {
    case tagFlag::Begin:
        closeOpenGroups();
        emit(std::string());
        writer.scanner.resetQuotes();
        break;
    case tagFlag::Body:
        if (specialLine::isSpecial(text))
            handleSpecial(text);
        else
            emitq(std::move(text));
        break;
    case tagFlag::End: closeOpenGroups(); break;
    case tagFlag::Void: break;
    }
}

void LaTeXGenerationFilter::chapterNumberLine(tagFlag flag, const std::string& text)
{
    // LaTeX numbers the chapters itself while the book's numbers are
    // the plain count; otherwise the book's own number is the label.
    if (flag == tagFlag::Begin || flag == tagFlag::Void) headingNumber.clear();
    if (flag == tagFlag::Body) {
        const std::string numberText = specialLine::isSpecial(text) ? std::string() : text.substr(leadingBlanks(text));
        if (!numberText.empty()) headingNumber += (headingNumber.empty() ? "" : " ") + numberText;
    }
}

void LaTeXGenerationFilter::chapterNameLine(tagFlag flag, std::string& text)
{
    switch (flag) {
    case tagFlag::Begin:
        closeOpenGroups();
        if (!contentsWritten) {
            emit("\\tableofcontents");
            contentsWritten = true;
        }
        holdingHeading = true;
        startHeading(true);
        break;
    case tagFlag::Body: {
        std::string quoted = quoteTextLine(std::move(text));
        headingName += (headingName.empty() ? "" : " ") + quoted.substr(leadingBlanks(quoted));
        write(std::move(quoted));
        break;
    }
    case tagFlag::End:
        closeArgument();
        finishHeading();
        break;
    case tagFlag::Void:
        closeOpenGroups();
        holdingHeading = true;
        startHeading(false);
        if (argumentOpen) closeArgument();
        finishHeading();
        break;
    }
}

LaTeXGenerationFilter::LaTeXGenerationFilter(const options& settings, diagnostics& messages)
    : opts(settings), log(messages),
      writer(*this, messages, latexInlineRules(settings.frenchPunctuation), "LaTeX", settings.utf8)
{
    // The scanner marks the runs that this escaping copies whole.
    writer.scanner.setCopiedBytes(escapes.text[opts.babel ? 1 : 0], escapes.math);
}

void LaTeXGenerationFilter::emitq(std::string text)
{
    emit(quoteTextLine(std::move(text)));
}

std::string LaTeXGenerationFilter::quoteTextLine(std::string text)
{
    const std::string reopening = writer.reopening("{\\it ", "\\(");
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
    if (writer.closeMath()) closing += "\\)";
    if (writer.closeItalic()) closing += "}";
    if (writer.scanner.noteDepth() > 0) closing.append(static_cast<std::size_t>(writer.closeNotes().depth), '}');
    if (holdingHeading) headingClosing += closing;
    if (!closing.empty()) write(std::move(closing));
}

void LaTeXGenerationFilter::generateAlignedParagraph(const char* environment, tagFlag flag, std::string text,
                                                     const char* lineSuffix)
{
    switch (flag) {
    case tagFlag::Begin:
        closeOpenGroups();
        emit(std::string());
        emit(std::string("\\begin{") + environment + "}");
        writer.scanner.resetQuotes();
        lineBroken = false;
        openEnvironment = environment;
        break;
    case tagFlag::Body:
        if (specialLine::isSpecial(text)) {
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
                if (writer.closeMath()) quoted += "\\)";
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
    if (endsInLoneBackslash(quoted)) quoted += writer.scanner.math() ? "backslash{}" : "textbackslash{}";
}

void LaTeXGenerationFilter::handleSpecial(const std::string& text)
{
    if (!writer.readsSpecial(text)) emit(etextBodyParserFilter::specialCommand(text));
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

// A heading without a number line is unnumbered; one whose number is not
// the next of LaTeX's own count prints the book's number. Once the book
// leaves the plain count, it keeps its own numbers to the end.
void LaTeXGenerationFilter::startHeading(bool named)
{
    headingName.clear();
    headingLabel.clear();
    heldHeading.clear();
    headingClosing.clear();
    numberNotes.clear();
    starredHeading = false;
    if (!headingNumber.empty()) {
        if (plainCount && headingNumberValue(headingNumber) == latexChapters + 1) {
            ++latexChapters;
            // LaTeX prints the number; a note made on its line goes into
            // the heading.
            if (headingNumber.find('[') != std::string::npos) {
                numberNotes = notesOf(quoteLaTeXString(headingNumber));
                // Nothing of the number line is written but its notes,
                // which come closed: what it opened stays out of the text.
                if (writer.scanner.noteDepth() > 0) issueMessage("Footnote not closed at end of passage.", log);
                writer.scanner.closeNotes();
                writer.scanner.setItalic(false);
                writer.scanner.setMath(false);
            }
            headingNumber.clear();
            if (named)
                openArgument(bodyState::ChapName, "\\chapter{");
            else
                write("\\chapter{}");
            return;
        }
        plainCount = false;
        headingLabel = quoteLaTeXString(headingNumber);
        headingNumber.clear();
    }
    // A heading with neither number nor name stays as it was written.
    if (headingLabel.empty() && !named) {
        write("\\chapter{}");
        return;
    }
    starredHeading = true;
    // A line break cannot stand in mathematics: a formula the number line
    // left open closes before it and goes on in the name.
    if (named && writer.closeMath()) headingLabel = closedWith(std::move(headingLabel), "\\)");
    openArgument(bodyState::ChapName, "\\chapter*{");
    if (!headingLabel.empty()) write(headingLabel + (named ? "\\\\" : ""));
}

void LaTeXGenerationFilter::finishHeading()
{
    if (starredHeading) {
        // What closed at the heading's end belongs to its name.
        const std::string name = closedWith(headingName, headingClosing);
        std::string entry = headingLabel;
        if (!entry.empty() && !name.empty()) entry += " ";
        entry += name;
        entry = withoutNotes(entry);
        write("\\addcontentsline{toc}{chapter}{" + entry + "}");
        // The name alone where its braces and mathematics pair; otherwise
        // a group or formula opened on the number line runs into it, and
        // the mark is the whole entry.
        std::string mark = withoutNotes(name.empty() ? headingLabel : name);
        if (!groupsPair(mark)) mark = entry;
        write("\\markboth{" + mark + "}{" + mark + "}");
        starredHeading = false;
    }
    writeHeldHeading();
}

void LaTeXGenerationFilter::write(std::string line)
{
    if (holdingHeading)
        heldHeading.push_back(std::move(line));
    else
        emit(std::move(line));
}

// A numbered heading that holds a note gives the contents and the running
// head its name without the note (LaTeX cannot move a note into either),
// and takes the notes of its number line, which LaTeX does not print.
void LaTeXGenerationFilter::writeHeldHeading()
{
    holdingHeading = false;
    const bool noted = !numberNotes.empty() ||
                       std::any_of(heldHeading.begin(), heldHeading.end(),
                                   [](const std::string& l) { return l.find(noteOpening) != std::string::npos; });
    if (noted && !heldHeading.empty()) {
        std::string& opening = heldHeading.front();
        if (opening == "\\chapter{}") {
            opening = "\\chapter[{}]{" + numberNotes + "}";
        } else if (opening == "\\chapter{") {
            opening = "\\chapter[{" + withoutNotes(closedWith(headingName, headingClosing)) + "}]{";
            if (!numberNotes.empty()) heldHeading.insert(heldHeading.end() - 1, numberNotes);
        }
    }
    // The argument pairs its braces whatever its lines opened: a group that
    // a note's line end left open is closed before the argument ends.
    std::size_t argumentEnd = heldHeading.size();
    for (std::size_t k = 0; k < heldHeading.size(); ++k) {
        if (heldHeading[k].rfind("\\addcontentsline", 0) == 0) {
            argumentEnd = k;
            break;
        }
    }
    // Read as one text, so that a formula over several lines keeps its
    // braces its own.
    std::string argument;
    for (std::size_t k = 0; k < argumentEnd; ++k) argument += heldHeading[k] + "\n";
    const long depth = braceDepth(argument);
    if (depth > 0 && argumentEnd > 0)
        heldHeading.insert(heldHeading.begin() + static_cast<std::ptrdiff_t>(argumentEnd - 1),
                           std::string(static_cast<std::size_t>(depth), '}'));
    for (std::string& line : heldHeading) emit(std::move(line));
    heldHeading.clear();
    numberNotes.clear();
}

void LaTeXGenerationFilter::openArgument(bodyState kind, const char* command)
{
    write(command);
    argumentOpen = true;
    argumentKind = kind;
}

void LaTeXGenerationFilter::closeArgument()
{
    closeOpenGroups();
    write("}");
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
    if (writer.scanner.math()) closing += "\\)";
    if (writer.scanner.italic()) closing += "}";
    if (writer.scanner.noteDepth() > 0) {
        issueMessage("Unclosed footnote at end of text.", log);
        closing.append(static_cast<std::size_t>(writer.scanner.noteDepth()), '}');
    }
    writer.scanner.setMath(false);
    writer.scanner.setItalic(false);
    writer.scanner.closeNotes();
    if (holdingHeading) headingClosing += closing;
    if (!closing.empty()) write(std::move(closing));
    if (argumentOpen) closeArgument();
    if (holdingHeading) finishHeading();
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
    if (mathHere) {
        result += "\\mbox{";
        result += form;
        result += "}";
    } else {
        result += form;
    }
}

std::string LaTeXGenerationFilter::quoteTableString(const std::string& text)
{
    std::string result = lineWithRoom(room, text.size() + 8);
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b <= 0x1F) {
            // Only the tab is layout inside verbatim: a raw vertical tab
            // stops pdflatex, and a form feed or carriage return splits the row.
            if (b == '\t') {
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

std::size_t LaTeXGenerationFilter::copiedRunEnd(const std::string& text, std::size_t i, std::size_t end) const
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    const bool* copied = mathHere ? escapes.math : escapes.text[opts.babel ? 1 : 0];
    while (i + 4 <= end && copied[s[i]] && copied[s[i + 1]] && copied[s[i + 2]] && copied[s[i + 3]]) i += 4;
    while (i < end && copied[s[i]]) i++;
    return i;
}

// A backslash copied from the text is read by LaTeX together with the
// character after it. Where that character is not copied as it stands, the
// backslash would join the markup written for it ("\}" would keep a
// footnote open, "\\footnote{" would open a stray group), so it is then
// written as the backslash sign. A backslash in front of a character that
// takes one anyway already is its escape. STEP is how the character C was
// written from MARK on, WASMATH whether mathematics was open before it.
void LaTeXGenerationFilter::settleBackslash(quoteStep step, char c, std::size_t mark, bool wasMath, std::string& result)
{
    if (openBackslash != std::string::npos) {
        if (step == quoteStep::Escaped)
            result.erase(mark, 1);
        else if (step != quoteStep::Copied || c == '[' || c == ']' || c == '(' || c == ')')
            result.insert(openBackslash + 1, openBackslashInMath ? "backslash{}" : "textbackslash{}");
        openBackslash = std::string::npos;
    } else if (step == quoteStep::Copied && c == '\\') {
        openBackslash = mark;
        openBackslashInMath = wasMath;
    }
}

void LaTeXGenerationFilter::quotePlain(const std::string& text, std::size_t i, std::size_t end, std::string& result,
                                       bool verbatim)
{
    if (verbatim && openBackslash == std::string::npos) {
        result.append(text, i, end - i);
        return;
    }
    while (i < end) {
        if (openBackslash == std::string::npos) {
            // Bytes copied as they stand go over in one piece.
            const std::size_t runEnd = copiedRunEnd(text, i, end);
            if (runEnd > i) {
                result.append(text, i, runEnd - i);
                i = runEnd;
                if (i == end) break;
            }
        }
        const std::size_t mark = result.size();
        const char c = text[i];
        settleBackslash(escapeCharacter(c, result), c, mark, mathHere, result);
        i++;
    }
}

// A character the text escaped, as text: never a note, italics or the
// start of a command. Escapes are read outside mathematics only.
void LaTeXGenerationFilter::writeEscaped(char c, std::string& result)
{
    switch (c) {
    case '_': writeMarkup("\\_", c, result); break;
    case '\\': writeMarkup("\\textbackslash{}", c, result); break;
    default: {
        const char bracket[2] = {c, '\0'};
        writeMarkup(bracket, c, result);
        break;
    }
    }
}

void LaTeXGenerationFilter::writeMarkup(const char* markup, char c, std::string& result)
{
    const std::size_t mark = result.size();
    result += markup;
    settleBackslash(quoteStep::Markup, c, mark, mathHere, result);
}

std::string LaTeXGenerationFilter::quoteLaTeXString(std::string text)
{
    if (inTable) {
        // Verbatim reads no convention, but the text's escapes still say
        // which characters it holds.
        writer.scanner.dropEscapes(text);
        std::string result = quoteTableString(text);
        giveBackRoom(room, text);
        return result;
    }

    const std::size_t n = text.size();
    mathHere = writer.scanner.math();
    depthHere = writer.scanner.noteDepth();
    writer.startLine(text);
    // A line that no rule touches is its own LaTeX form.
    if (writer.lineAsItStands()) return substituted(std::move(text));

    std::string result = lineWithRoom(room, n + n / 4 + 16);
    openBackslash = std::string::npos;
    writer.forEachToken([&](const inlineToken& token) {
        // Most tokens are plain runs, written here without a further call.
        if (token.kind == inlineKind::Plain)
            quotePlain(text, token.begin, token.end, result, token.verbatim);
        else
            writeToken(token, text, result);
    });
    // The line is written anew: its room serves a later one.
    giveBackRoom(room, text);
    return substituted(std::move(result));
}

inline void LaTeXGenerationFilter::writeToken(const inlineToken& token, const std::string& text, std::string& result)
{
    const char c = text[token.begin];
    switch (token.kind) {
    case inlineKind::Plain: quotePlain(text, token.begin, token.end, result, token.verbatim); break;
    case inlineKind::ItalicOpen:
        writeMarkup("{\\it ", c, result);
        writer.italicOpened(token);
        break;
    case inlineKind::ItalicClose: writeMarkup("}", c, result); break;
    case inlineKind::MathOpen:
        writeMarkup("\\(", c, result);
        mathHere = true;
        break;
    case inlineKind::MathClose:
        writeMarkup("\\)", c, result);
        mathHere = false;
        break;
    case inlineKind::NoteOpen:
        writeMarkup("\\footnote{", c, result);
        depthHere = token.depth;
        break;
    case inlineKind::NoteClose:
        writeMarkup("}", c, result);
        depthHere = token.depth - 1;
        break;
    case inlineKind::StrayClose:
        // A stray bracket stays a bracket: an unbalanced brace would stop LaTeX.
        writeMarkup("]", c, result);
        issueMessage("Mismatched end of footnote (\"]\") bracket.", log);
        break;
    case inlineKind::Dash: writeMarkup("---", c, result); break;
    case inlineKind::Ellipsis: writeMarkup("\\ldots\\ ", c, result); break;
    case inlineKind::QuoteOpen: writeMarkup("``", c, result); break;
    case inlineKind::QuoteClose: writeMarkup("''", c, result); break;
    case inlineKind::SingleOpen: writeMarkup("`", c, result); break;
    case inlineKind::SingleClose: writeMarkup("'", c, result); break;
    case inlineKind::FrenchSign: {
        const char sign[2] = {c, '\0'};
        const std::size_t mark = result.size();
        result += "{\\small~}";
        result += sign;
        settleBackslash(quoteStep::Markup, c, mark, mathHere, result);
        break;
    }
    case inlineKind::GuillemetOpen:
        // Not a convention of this format: the scanner never sends it.
        quotePlain(text, token.begin, token.end, result);
        break;
    case inlineKind::Escaped: writeEscaped(text[token.end - 1], result); break;
    }
}

// A control character: white space as it stands, any other in the caret
// notation.
LaTeXGenerationFilter::quoteStep LaTeXGenerationFilter::escapeControl(unsigned char b, std::string& result) const
{
    if (isWhiteControl(b)) {
        result += static_cast<char>(b);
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

// A character of the upper half of ISO 8859-1.
void LaTeXGenerationFilter::escapeLatin1(unsigned char b, std::string& result) const
{
    const char c = static_cast<char>(b);
    // Inside mathematics a character of the text is boxed back into
    // text (its form may itself switch to mathematics); under babel
    // the encoding's mathematical ones need mathematics around them.
    if (!opts.babel) {
        if (mathHere) result += "\\mbox{";
        result += texform[b - texformFirst];
        if (mathHere) result += '}';
    } else if (isMathOnlyLatin1(b)) {
        if (!mathHere) result += '$';
        result += c;
        if (!mathHere) result += '$';
    } else {
        if (mathHere) result += "\\mbox{";
        result += c;
        if (mathHere) result += '}';
    }
}

LaTeXGenerationFilter::quoteStep LaTeXGenerationFilter::escapeCharacter(char c, std::string& result) const
{
    const unsigned char b = static_cast<unsigned char>(c);

    if (b <= 0x1F) return escapeControl(b, result);
    if (b >= 0xA1) {
        escapeLatin1(b, result);
        return quoteStep::Markup;
    }
    // The no-break space is a tie, in mathematics too; delete and the C1
    // controls are dropped.
    if (b == 0xA0) result += '~';
    if (b >= 0x7F) return quoteStep::Markup;

    // Tilde and caret; \verb cannot stand in the argument of a command.
    if (c == '~' || (c == '^' && !mathHere)) {
        if (withinArgument()) {
            appendArgumentSafe(result, c == '~' ? "\\textasciitilde{}" : "\\textasciicircum{}");
        } else {
            result += "\\verb+";
            result += c;
            result += '+';
        }
        return quoteStep::Markup;
    }
    if (!mathHere && (c == '|' || c == '<' || c == '>')) {
        result += '$';
        result += c;
        result += '$';
        return quoteStep::Markup;
    }
    if (c == '$' || c == '&' || c == '%' || c == '#' || (!mathHere && (c == '{' || c == '}'))) {
        result += '\\';
        result += c;
        return quoteStep::Escaped;
    }
    result += c;
    return quoteStep::Copied;
}

}  // namespace quirn
