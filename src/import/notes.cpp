// Footnotes as downloaded books mark them, moved to their references as
// quirn notes; the rest of the text escaped (see escapes.cpp).
//
// A note is found first, then the reference it belongs to: the nearest one
// before it with the same mark that no other note has taken. Notes that
// follow each other with no text between them (the notes of a chapter or
// of the book gathered at its end) take theirs from the last to the first,
// so that a mark used again in each chapter pairs in order.
#include <algorithm>
#include <map>

#include "import/conventionRules.h"

namespace quirn {
namespace importRules {

namespace {

// "[123]", "***": longer marks are no note marks.
constexpr std::size_t longestMark = 3;
// A "[Footnote ...]" note spans this many paragraphs at most; one that does
// not close by then is text.
constexpr std::size_t longestNote = 12;
constexpr std::size_t longestNoteLines = 150;
// The label of a "[Footnote 12:" note stands this close to its start.
constexpr std::size_t labelReach = 16;
// Captions are centred lines of this width at most, narrower on a narrow
// book, so that they read as centred on it.
constexpr std::size_t captionWidth = 50;
constexpr std::size_t captionMargin = 8;
constexpr std::size_t narrowestCaption = 20;
// Lines of one centred group that share an indent must stand this far in.
constexpr std::size_t centredGroupIndent = 10;
// The report quotes this much of a note's start.
constexpr std::size_t quotedStart = 40;

struct place {
    std::size_t unit = 0;
    std::size_t slot = 0;
    bool operator<(const place& other) const { return unit != other.unit ? unit < other.unit : slot < other.slot; }
};

struct reference {
    place at;
    std::size_t begin = 0, end = 0;
    std::string label;
    bool taken = false;
};

struct note {
    place first, last;
    // Where the note ends in its last line (after its closing bracket);
    // npos: at the line's end.
    std::size_t end = std::string::npos;
    std::string label;
    std::string text;
    bool bracketed = false;  // "[Footnote ...]"
    bool symbol = false;     // "*text"
    bool afterText = true;   // text stands between this note and the one before
    std::size_t raw = 0;
    std::string opening;
    const reference* taken = nullptr;
};

bool isBlank(char c)
{
    return c == ' ';
}

bool isSymbolMark(char c)
{
    return c == '*' || c == '+';
}

// A note's mark: a number, one letter, or a few asterisks or plus signs.
bool isMark(const std::string& s)
{
    if (s.empty() || s.size() > longestMark) return false;
    if (allDigits(s)) return true;
    if (s.size() == 1 && isAsciiLetter(s[0])) return true;
    return isSymbolMark(s[0]) && s.find_first_not_of(s[0]) == std::string::npos;
}

enum class markKind { Number, Letter, Symbol };

markKind kindOf(const std::string& mark)
{
    if (allDigits(mark)) return markKind::Number;
    if (mark.size() == 1 && isAsciiLetter(mark[0])) return markKind::Letter;
    return markKind::Symbol;
}

std::vector<std::string*> slotsOf(unit& u)
{
    std::vector<std::string*> slots;
    if (u.kind == unitKind::Heading) {
        slots.push_back(&u.number);
        for (auto& line : u.name) slots.push_back(&line);
    } else {
        for (auto& line : u.lines) slots.push_back(&line.text);
    }
    return slots;
}

std::size_t slotCount(const unit& u)
{
    return u.kind == unitKind::Heading ? 1 + u.name.size() : u.lines.size();
}

std::string& slotText(unit& u, std::size_t slot)
{
    if (u.kind == unitKind::Heading) return slot == 0 ? u.number : u.name[slot - 1];
    return u.lines[slot].text;
}

std::size_t rawOf(const unit& u, std::size_t slot)
{
    if (u.lines.empty()) return 0;
    return u.lines[std::min(slot, u.lines.size() - 1)].raw;
}

bool startsWithNoCase(const std::string& text, std::size_t at, const char* word)
{
    for (std::size_t k = 0; word[k] != '\0'; ++k) {
        if (at + k >= text.size()) return false;
        if (lowerLetter(static_cast<unsigned char>(text[at + k])) != static_cast<unsigned char>(word[k])) return false;
    }
    return true;
}

// "[1]" at AT in TEXT: the mark, or empty.
std::string bracketMark(const std::string& text, std::size_t at)
{
    if (at >= text.size() || text[at] != '[') return std::string();
    const std::size_t close = text.find(']', at + 1);
    if (close == std::string::npos || close > at + 1 + longestMark) return std::string();
    std::string mark = text.substr(at + 1, close - at - 1);
    return isMark(mark) ? mark : std::string();
}

// A bare "*", "**" or "+" at I (the first of its run) after a word, or after
// a blank that follows one, at a line's or word's end; not one of a row of
// asterisks ("* * *").
std::size_t symbolReference(const std::string& text, std::size_t i)
{
    const char c = text[i];
    if (i > 0 && text[i - 1] == c) return 0;
    std::size_t run = 0;
    while (i + run < text.size() && text[i + run] == c) ++run;
    if (run > longestMark) return 0;
    const std::size_t end = i + run;
    const bool atEnd = end == text.size() || isBlank(text[end]);
    const bool glued = i > 0 && !isBlank(text[i - 1]) && text[i - 1] != '[';
    const bool spaced = i >= 2 && isBlank(text[i - 1]) && !isBlank(text[i - 2]) && text[i - 2] != c;
    if (!glued && !(spaced && atEnd)) return 0;
    if (!atEnd) {
        const unsigned char after = static_cast<unsigned char>(text[end]);
        if (isAlphanumeric(after) || after == '[' || after == '*' || after == '+' || after == '\'') return 0;
    }
    if (c == '+' && (!atEnd || isDigit(text[i - 1]))) return 0;
    // The next word is no asterisk of a row.
    const std::size_t next = text.find_first_not_of(' ', end);
    if (next != std::string::npos && text[next] == c) return 0;
    return run;
}

void findReferences(const std::string& text, place at, std::vector<reference>& found)
{
    // A mark that opens a line stands for itself or opens a note: a
    // reference follows its word.
    const std::size_t first = text.find_first_not_of(' ');
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') {
            const std::string mark = bracketMark(text, i);
            if (mark.empty() || i == first) continue;
            found.push_back({at, i, i + mark.size() + 2, mark, false});
            i += mark.size() + 1;
        } else if (isSymbolMark(text[i])) {
            const std::size_t run = symbolReference(text, i);
            if (run == 0) continue;
            found.push_back({at, i, i + run, text.substr(i, run), false});
            i += run - 1;
        }
    }
}

// The closing bracket that matches the one at OPEN in SLOT of unit U,
// within this paragraph and the next few; FOUND and END say where.
bool closingBracket(std::vector<unit>& units, place open, std::size_t from, place& found, std::size_t& end)
{
    int depth = 0;
    std::size_t lines = 0;
    for (std::size_t u = open.unit; u < units.size() && u < open.unit + longestNote; ++u) {
        if (units[u].kind != unitKind::Paragraph) return false;
        for (std::size_t s = u == open.unit ? open.slot : 0; s < slotCount(units[u]); ++s) {
            if (++lines > longestNoteLines) return false;
            const std::string& text = slotText(units[u], s);
            for (std::size_t i = u == open.unit && s == open.slot ? from : 0; i < text.size(); ++i) {
                if (text[i] == '[') ++depth;
                if (text[i] == ']' && --depth == 0) {
                    found = {u, s};
                    end = i + 1;
                    return true;
                }
            }
        }
    }
    return false;
}

// The note text of the lines from FIRST to LAST, without what opens it
// (SKIP bytes of the first line's content) and after END of the last.
std::string noteText(std::vector<unit>& units, place first, place last, std::size_t skip, std::size_t end)
{
    std::vector<std::string> parts;
    for (std::size_t u = first.unit; u <= last.unit; ++u) {
        const std::size_t from = u == first.unit ? first.slot : 0;
        const std::size_t to = u == last.unit ? last.slot : slotCount(units[u]) - 1;
        for (std::size_t s = from; s <= to; ++s) {
            std::string text = slotText(units[u], s);
            if (u == last.unit && s == last.slot && end != std::string::npos) text.resize(end);
            text = contentOf(text);
            if (u == first.unit && s == first.slot) text = text.substr(std::min(skip, text.size()));
            parts.push_back(text);
        }
    }
    return joinedWords(parts);
}

// A "[1] text" or "*text" note opening LINE: its mark and the length of
// its opening, or an empty mark.
std::string paragraphNoteMark(const std::string& content, std::size_t& opening, bool& symbol)
{
    symbol = false;
    std::string mark = bracketMark(content, 0);
    if (!mark.empty()) {
        opening = mark.size() + 2;
        // A mark alone on its line is no note, nor is one explained in a
        // key of signs ("[1]  = Whole-note").
        const std::size_t text = content.find_first_not_of(' ', opening);
        return text == std::string::npos || content[text] == '=' ? std::string() : mark;
    }
    if (content.empty() || !isSymbolMark(content[0])) return std::string();
    std::size_t run = 0;
    while (run < content.size() && content[run] == content[0]) ++run;
    const std::size_t text = content.find_first_not_of(' ', run);
    if (run > longestMark || text == std::string::npos || isSymbolMark(content[text])) return std::string();
    opening = run;
    symbol = true;
    return content.substr(0, run);
}

std::string quoted(const std::string& text)
{
    return text.size() > quotedStart ? text.substr(0, quotedStart) + "..." : text;
}

// The notes of the paragraphs read in order.
struct noteReader {
    std::vector<unit>& units;
    std::vector<note>& notes;
    // Whether text stands between the last note found and the place read.
    bool textSince;

    // Reads the paragraph at U; the unit it read to, the last of a note
    // that runs on past it.
    std::size_t readParagraph(std::size_t u);
    // A "[Footnote ...]" note that opens N's first line, CONTENT, INDENT
    // in: whether it closes, and then N is added.
    bool readBracketedNote(note& n, const std::string& content, std::size_t indent);
    // A "[1] text" or "*text" note that opens N's first line, CONTENT, one
    // of the SLOTS of its paragraph: whether it is one, and then N is added.
    bool readParagraphNote(note& n, const std::string& content, const std::vector<std::string*>& slots);
};

std::size_t noteReader::readParagraph(std::size_t u)
{
    const std::vector<std::string*> slots = slotsOf(units[u]);
    bool afterNote = false;
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const std::string content = contentOf(*slots[s]);
        const std::size_t indent = indentOf(*slots[s]);
        note n;
        n.first = {u, s};
        n.raw = rawOf(units[u], s);
        n.opening = quoted(content);
        if (startsWithNoCase(content, 0, "[footnote")) {
            if (readBracketedNote(n, content, indent)) {
                afterNote = true;
                if (n.last.unit != u) {
                    // The rest of that paragraph is read on from there.
                    const std::string& last = slotText(units[n.last.unit], n.last.slot);
                    if (last.find_first_not_of(' ', n.end) != std::string::npos) textSince = true;
                    if (n.last.slot + 1 < slotCount(units[n.last.unit])) textSince = true;
                    return n.last.unit;
                }
                s = n.last.slot;
                if (slots[s]->find_first_not_of(' ', n.end) != std::string::npos) textSince = true;
                continue;
            }
        } else if ((s == 0 || afterNote) && !content.empty()) {
            if (readParagraphNote(n, content, slots)) {
                afterNote = true;
                s = n.last.slot;
                continue;
            }
        }
        afterNote = false;
        textSince = true;
    }
    return u;
}

bool noteReader::readBracketedNote(note& n, const std::string& content, std::size_t indent)
{
    const std::size_t colon = content.find(':');
    std::size_t textStart = std::string("[footnote").size();
    if (colon != std::string::npos && colon < labelReach) {
        n.label = contentOf(content.substr(textStart, colon - textStart));
        textStart = colon + 1;
    }
    if (!n.label.empty() && !isMark(n.label)) n.label = "?";
    std::size_t end = 0;
    if (!closingBracket(units, n.first, indent, n.last, end)) return false;
    n.bracketed = true;
    // The text ends before the closing bracket.
    n.text = noteText(units, n.first, n.last, textStart, end - 1);
    n.end = end;
    n.afterText = textSince;
    notes.push_back(n);
    textSince = false;
    return true;
}

bool noteReader::readParagraphNote(note& n, const std::string& content, const std::vector<std::string*>& slots)
{
    std::size_t opening = 0;
    bool symbol = false;
    n.label = paragraphNoteMark(content, opening, symbol);
    if (n.label.empty()) return false;
    // The note runs to the next note's mark or the paragraph's end.
    std::size_t last = n.first.slot;
    std::size_t nextOpening = 0;
    bool nextSymbol = false;
    while (last + 1 < slots.size() && paragraphNoteMark(contentOf(*slots[last + 1]), nextOpening, nextSymbol).empty() &&
           !startsWithNoCase(contentOf(*slots[last + 1]), 0, "[footnote"))
        ++last;
    n.symbol = symbol;
    n.last = {n.first.unit, last};
    n.text = noteText(units, n.first, n.last, opening, std::string::npos);
    n.afterText = textSince;
    notes.push_back(n);
    textSince = false;
    return true;
}

// The notes of the paragraphs, in order.
std::vector<note> findNotes(std::vector<unit>& units)
{
    std::vector<note> notes;
    noteReader reader{units, notes, true};
    for (std::size_t u = 0; u < units.size(); ++u) {
        if (units[u].kind != unitKind::Paragraph) {
            reader.textSince = true;
            continue;
        }
        u = reader.readParagraph(u);
    }
    return notes;
}

// The key under which a mark's references are found: "[01]" is "[1]", and
// "[Footnote: ...]" goes with an asterisk.
std::string markKey(const std::string& mark)
{
    if (mark.empty()) return "*";
    if (!allDigits(mark)) return mark;
    return mark.substr(std::min(mark.find_first_not_of('0'), mark.size() - 1));
}

// Pairs each note with its reference; see the head of this file.
void pairNotes(std::vector<note>& notes, std::vector<reference>& references)
{
    // The references of each mark in order; each entry's "left" leads to
    // the nearest one at or before it that is not yet taken (one past the
    // index, 0 for none), so that many notes of one mark pair in linear time.
    struct markReferences {
        std::vector<std::size_t> indices;
        std::vector<std::size_t> left;
    };
    std::map<std::string, markReferences> marks;
    for (std::size_t r = 0; r < references.size(); ++r) {
        markReferences& m = marks[markKey(references[r].label)];
        m.indices.push_back(r);
        m.left.push_back(m.indices.size());
    }
    auto untakenAtOrBefore = [](markReferences& m, std::size_t oneBased) {
        std::size_t root = oneBased;
        while (root != 0 && m.left[root - 1] != root) root = m.left[root - 1];
        while (oneBased != root) {
            const std::size_t next = m.left[oneBased - 1];
            m.left[oneBased - 1] = root;
            oneBased = next;
        }
        return root;
    };
    std::size_t groupStart = 0;
    for (std::size_t i = 0; i <= notes.size(); ++i) {
        if (i < notes.size() && (i == 0 || !notes[i].afterText)) continue;
        for (std::size_t k = i; k-- > groupStart;) {
            note& n = notes[k];
            const auto entry = marks.find(markKey(n.label));
            if (entry == marks.end() || n.label == "?") continue;
            markReferences* m = &entry->second;
            // The references before the note.
            const auto before = std::partition_point(m->indices.begin(), m->indices.end(),
                                                     [&](std::size_t r) { return references[r].at < n.first; });
            const std::size_t found = untakenAtOrBefore(*m, static_cast<std::size_t>(before - m->indices.begin()));
            if (found == 0) continue;
            reference& ref = references[m->indices[found - 1]];
            ref.taken = true;
            n.taken = &ref;
            m->left[found - 1] = found - 1;
        }
        groupStart = i;
    }
}

// The laid-out form of each slot of U: escaped, its references replaced by
// their notes' text. Italics pair within the unit.
void layOutSlots(unit& u, const std::vector<std::pair<const reference*, std::string>>& inserts)
{
    const std::vector<std::string*> slots = slotsOf(u);
    std::string flat;
    std::vector<std::size_t> starts;
    for (const std::string* slot : slots) {
        if (!flat.empty() || !starts.empty()) flat += '\n';
        starts.push_back(flat.size());
        flat += *slot;
    }
    const std::vector<bool> marks = italicMarks(flat);
    // INSERTS come in the order of their references.
    auto insert = inserts.begin();
    for (std::size_t s = 0; s < slots.size(); ++s) {
        const std::string& text = *slots[s];
        std::string out;
        out.reserve(text.size() + text.size() / 8);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (insert != inserts.end() && insert->first->at.slot == s && insert->first->begin == i) {
                out += insert->second;
                i = insert->first->end - 1;
                ++insert;
                continue;
            }
            const char c = text[i];
            if ((c == '[' || c == ']' || c == '\\' || c == '_') && !marks[starts[s] + i]) out += '\\';
            out += c;
        }
        *slots[s] = out;
    }
}

// The bracket that opens TEXT closes at its end.
bool isOneBracket(const std::string& text)
{
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '[') ++depth;
        if (text[i] == ']' && --depth == 0) return i + 1 == text.size();
    }
    return false;
}

bool isCaption(const unit& u)
{
    if (u.kind != unitKind::Paragraph || u.lines.empty()) return false;
    std::vector<std::string> contents;
    for (const auto& line : u.lines) contents.push_back(line.text);
    const std::string text = joinedWords(contents);
    return (startsWithNoCase(text, 0, "[illustration") || startsWithNoCase(text, 0, "[music")) && isOneBracket(text);
}

// The caption's lines centred on WIDTH, so that the layout sets them as a
// centred passage.
void centreCaption(unit& u, std::size_t width)
{
    std::vector<std::string> contents;
    for (const auto& line : u.lines) contents.push_back(line.text);
    const std::size_t wrap =
        std::max(narrowestCaption, std::min(captionWidth, width > captionMargin ? width - captionMargin : 0));
    const std::vector<std::string> lines = wrapped({joinedWords(contents)}, wrap, std::string());
    block centredLines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t length = lines[i].size();
        const std::size_t indent = std::max<std::size_t>(3, length < width ? (width - length + 1) / 2 : 0);
        centredLines.push_back({std::string(indent, ' ') + lines[i], u.lines[std::min(i, u.lines.size() - 1)].raw});
    }
    // Lines that share an indent near the margin read as a quotation.
    const std::size_t indent = indentOf(centredLines.front().text);
    const bool shared = std::all_of(centredLines.begin(), centredLines.end(),
                                    [&](const bodyLine& l) { return indentOf(l.text) == indent; });
    if (centredLines.size() > 1 && shared && indent < centredGroupIndent) centredLines.back().text.insert(0, " ");
    u.lines = centredLines;
    u.caption = true;
}

// Prose and quotations that a note made longer, wrapped again, so that
// the layout still reads them as prose and quotations: a long line among
// short ones would read as verse.
block rewrapped(const block& lines, const std::vector<bool>& lengthened,
                const std::vector<std::pair<std::size_t, runLayout>>& runs)
{
    block result;
    std::size_t first = 0;
    for (const auto& run : runs) {
        const auto begin = lines.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = begin + static_cast<std::ptrdiff_t>(run.first);
        const bool prose = run.second == runLayout::Text || run.second == runLayout::Quotation;
        const bool longer =
            std::any_of(lengthened.begin() + static_cast<std::ptrdiff_t>(first),
                        lengthened.begin() + static_cast<std::ptrdiff_t>(first + run.first), [](bool b) { return b; });
        if (!prose || !longer) {
            result.insert(result.end(), begin, end);
        } else {
            std::vector<std::string> contents;
            std::size_t indent = std::string::npos;
            for (auto line = begin; line != end; ++line) {
                contents.push_back(line->text);
                indent = std::min(indent, indentOf(line->text));
            }
            const bool quotation = run.second == runLayout::Quotation;
            const std::vector<std::string> wrappedLines = wrapped(contents, quotation ? quotationWidth : textWidth,
                                                                  quotation ? std::string(indent, ' ') : std::string());
            for (std::size_t i = 0; i < wrappedLines.size(); ++i)
                result.push_back(
                    {wrappedLines[i], (begin + static_cast<std::ptrdiff_t>(std::min(i, run.first - 1)))->raw});
        }
        first += run.first;
    }
    return result;
}

// For each unit, the notes' texts that go into it, each with the
// reference whose place it takes.
using noteInserts = std::vector<std::pair<const reference*, std::string>>;

// A flag for each slot of each unit, all clear.
std::vector<std::vector<bool>> slotFlags(const std::vector<unit>& units)
{
    std::vector<std::vector<bool>> flags(units.size());
    for (std::size_t u = 0; u < units.size(); ++u) flags[u].assign(slotCount(units[u]), false);
    return flags;
}

// Sets the flags of the slots that note N spans.
void flagNote(const note& n, std::vector<std::vector<bool>>& flags)
{
    for (std::size_t u = n.first.unit; u <= n.last.unit; ++u)
        for (std::size_t s = u == n.first.unit ? n.first.slot : 0;
             s < flags[u].size() && (u < n.last.unit || s <= n.last.slot); ++s)
            flags[u][s] = true;
}

// The references outside the notes.
std::vector<reference> referencesOutside(std::vector<unit>& units, const std::vector<note>& notes)
{
    std::vector<std::vector<bool>> inNote = slotFlags(units);
    for (const auto& n : notes) flagNote(n, inNote);
    std::vector<reference> references;
    for (std::size_t u = 0; u < units.size(); ++u) {
        for (std::size_t s = 0; s < slotCount(units[u]); ++s)
            if (!inNote[u][s]) findReferences(slotText(units[u], s), {u, s}, references);
    }
    return references;
}

// What pairs with nothing stays text; the report names it. A mark of a
// kind no note uses ("[a]" in a book whose notes are numbered, "+" in
// a sum) is no reference.
void reportUnpaired(std::vector<unit>& units, const std::vector<note>& notes, const std::vector<reference>& references,
                    conventionFindings& findings)
{
    bool kinds[3] = {false, false, false};
    for (const auto& n : notes) {
        if (n.taken) {
            ++findings.notesMoved;
            kinds[static_cast<int>(kindOf(n.taken->label))] = true;
            continue;
        }
        if (!n.symbol) findings.notesWithoutReference.push_back({n.raw, n.opening});
    }
    for (const auto& ref : references) {
        if (ref.taken || !kinds[static_cast<int>(kindOf(ref.label))]) continue;
        findings.referencesWithoutNote.push_back(
            {rawOf(units[ref.at.unit], ref.at.slot),
             slotText(units[ref.at.unit], ref.at.slot).substr(ref.begin, ref.end - ref.begin)});
    }
}

// Each note's text in its reference's place, in the order of the
// references within each unit.
std::vector<noteInserts> insertsOf(std::size_t unitCount, const std::vector<note>& notes)
{
    std::vector<noteInserts> inserts(unitCount);
    for (const auto& n : notes) {
        if (!n.taken) continue;
        const std::string text = laidOutText(n.text);
        // A note mark needs two bytes after its bracket on the line, or a
        // blank before it, wherever the line is broken.
        const std::size_t firstWord = text.find(' ');
        const bool blank = (firstWord == std::string::npos ? text.size() : firstWord) < 2;
        inserts[n.taken->at.unit].push_back({n.taken, (blank ? " [" : "[") + text + "]"});
    }
    for (auto& unitInserts : inserts)
        std::sort(unitInserts.begin(), unitInserts.end(), [](const auto& a, const auto& b) {
            return a.first->at.slot != b.first->at.slot ? a.first->at.slot < b.first->at.slot
                                                        : a.first->begin < b.first->begin;
        });
    return inserts;
}

// The notes' own lines go; what follows a note's closing bracket on
// its last line stays. For each slot of each unit, whether it goes.
std::vector<std::vector<bool>> dropNoteLines(std::vector<unit>& units, const std::vector<note>& notes)
{
    std::vector<std::vector<bool>> gone = slotFlags(units);
    for (const auto& n : notes) {
        if (!n.taken) continue;
        flagNote(n, gone);
        if (n.end == std::string::npos) continue;
        std::string& last = slotText(units[n.last.unit], n.last.slot);
        if (last.find_first_not_of(' ', n.end) == std::string::npos) continue;
        last = std::string(indentOf(last), ' ') + contentOf(last.substr(n.end));
        gone[n.last.unit][n.last.slot] = false;
    }
    return gone;
}

// The lines of U, no heading, laid out with the notes INSERTS, without
// those that are GONE.
void layOutLines(unit& u, const noteInserts& inserts, const std::vector<bool>& gone, std::size_t width)
{
    // The runs of the paragraph as the layout will read them, told from
    // its lines before the notes lengthen some of them.
    std::vector<bool> noted(u.lines.size(), false);
    for (const auto& in : inserts) noted[in.first->at.slot] = true;
    block kept;
    std::vector<bool> lengthened;
    for (std::size_t s = 0; s < u.lines.size(); ++s) {
        if (gone[s]) continue;
        kept.push_back(u.lines[s]);
        lengthened.push_back(noted[s]);
    }
    std::vector<std::pair<std::size_t, runLayout>> runs;
    if (u.kind == unitKind::Paragraph && !inserts.empty() && !kept.empty() && !isTableBlock(kept))
        for (const auto& run : splitRuns(kept)) runs.push_back({run.size(), classifyRun(run, width)});
    layOutSlots(u, inserts);
    kept.clear();
    for (std::size_t s = 0; s < u.lines.size(); ++s)
        if (!gone[s]) kept.push_back(u.lines[s]);
    u.lines = runs.empty() ? kept : rewrapped(kept, lengthened, runs);
}

}  // namespace

void translateConventions(std::vector<unit>& units, std::size_t width, conventionFindings& findings)
{
    std::vector<note> notes = findNotes(units);
    std::vector<reference> references = referencesOutside(units, notes);
    pairNotes(notes, references);
    reportUnpaired(units, notes, references, findings);
    const std::vector<noteInserts> inserts = insertsOf(units.size(), notes);
    const std::vector<std::vector<bool>> gone = dropNoteLines(units, notes);

    for (std::size_t u = 0; u < units.size(); ++u) {
        const bool caption = isCaption(units[u]);
        if (units[u].kind == unitKind::Heading) {
            layOutSlots(units[u], inserts[u]);
            continue;
        }
        layOutLines(units[u], inserts[u], gone[u], width);
        if (caption && !units[u].lines.empty()) {
            centreCaption(units[u], width);
            ++findings.illustrations;
        }
    }
    units.erase(std::remove_if(units.begin(), units.end(),
                               [](const unit& u) { return u.kind == unitKind::Paragraph && u.lines.empty(); }),
                units.end());
}

}  // namespace importRules
}  // namespace quirn
