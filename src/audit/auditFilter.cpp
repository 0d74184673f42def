#include "audit/auditFilter.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "parser/lineLayout.h"
#include "text/byteBlocks.h"
#include "text/bytes.h"
#include "text/cleanLine.h"
#include "text/specialLine.h"

namespace quirn {

namespace {

// Two blanks after one of these end a sentence; they are not a fault.
bool isSentenceEnd(char c)
{
    return c == '.' || c == '?' || c == '!' || c == '"' || c == '\'';
}

std::string lowerHex(unsigned int value)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// Kinds of byte the character checks look for.
enum : unsigned {
    HasTab = 1,        // a tab
    HasForbidden = 2,  // outside the permitted set (a tab included)
    HasHigh = 4        // above 0x7E, forbidden where only ASCII is permitted
};

// The kinds of each byte value.
struct kindTable {
    unsigned char kinds[256];
};

constexpr kindTable makeKindTable()
{
    kindTable table{};
    for (int b = 0; b < 256; b++) {
        unsigned kinds = 0;
        if (b == '\t') kinds |= HasTab;
        if (b < 0x20 || (b >= 0x7F && b <= 0xA0)) kinds |= HasForbidden;
        if (b > 0x7E) kinds |= HasHigh;
        table.kinds[b] = static_cast<unsigned char>(kinds);
    }
    return table;
}

constexpr kindTable byteKind = makeKindTable();

const unsigned char* bytesOf(const std::string& line)
{
    return reinterpret_cast<const unsigned char*>(line.data());
}

// Which kinds of byte occur in the line: the usual line of printable ASCII
// passes in blocks; from its first other byte on, each kind is gathered a
// block at a time, and the bytes after the last whole block looked up.
unsigned byteKinds(const std::string& line)
{
    using byteBlocks::splat;
    const unsigned char* bytes = bytesOf(line);
    const std::size_t n = line.size();
    std::size_t i = byteBlocks::find(bytes, 0, n, 'A', [](byteBlocks::block here, byteBlocks::block) {
        return (here < splat(0x20)) | (here > splat(0x7E));
    });
    byteBlocks::mask tab{}, forbidden{}, high{};
    for (; i + byteBlocks::width <= n; i += byteBlocks::width) {
        const byteBlocks::block here = byteBlocks::load(bytes + i);
        tab |= here == splat('\t');
        // Below the blank, or from 0x7F to 0xA0.
        forbidden |= (here < splat(0x20)) | ((here - splat(0x7F)) <= splat(0xA0 - 0x7F));
        high |= here > splat(0x7E);
    }
    unsigned kinds = 0;
    if (byteBlocks::any(tab)) kinds |= HasTab;
    if (byteBlocks::any(forbidden)) kinds |= HasForbidden;
    if (byteBlocks::any(high)) kinds |= HasHigh;
    for (; i < n; i++) kinds |= byteKind.kinds[bytes[i]];
    return kinds;
}

// Where two blanks next stand in a row from FROM on, or the line's length.
std::size_t findDoubleBlank(const std::string& line, std::size_t from)
{
    return byteBlocks::find(bytesOf(line), from, line.size(), 'A', [](byteBlocks::block here, byteBlocks::block next) {
        return (here == byteBlocks::splat(' ')) & (next == byteBlocks::splat(' '));
    });
}

// A centred line's indent and the room at its right differ by more than
// TOLERANCE; tables (whose lines may be centred) are left alone. Returns
// whether a table goes on after LINE.
template <class Report>
bool checkCentring(const std::string& line, bool withinTable, unsigned int maxLength, int tolerance, Report& report)
{
    const bodyState lineClass = lineLayout::classify(line);
    if (lineClass == bodyState::Table) return true;
    if (lineClass == bodyState::ParBreak) return false;
    if (!withinTable && lineClass == bodyState::Centred) {
        const std::size_t indent = firstNonBlank(line);
        const long long left = static_cast<long long>(indent == std::string::npos ? line.size() : indent);
        const long long right = static_cast<long long>(maxLength) - static_cast<long long>(line.size());
        if (std::llabs(left - right) > tolerance)
            report("Dubious centred line.  " + std::to_string(left) + " spaces at left, " + std::to_string(right) +
                   " spaces at right.");
    }
    return withinTable;
}

// Two blanks in a row after the text has begun (FIRSTTEXT), but after a
// sentence's end, where they are the custom.
template <class Report>
void checkEmbeddedSpace(const std::string& line, std::size_t firstText, Report& report)
{
    std::size_t from = firstText;
    for (;;) {
        const std::size_t p = findDoubleBlank(line, from);
        if (p == line.size()) break;
        // p lies beyond the first non-blank byte, so p-1 is inside the line.
        if (isSentenceEnd(line[p - 1])) {
            if (p + 2 < line.size() && line[p + 2] == ' ') {
                report("Line contains extra embedded space after sentence end in column " + std::to_string(p + 1) +
                       ".");
                from = p + 3;
            } else {
                from = p + 2;
            }
        } else {
            report("Line contains extra embedded space in column " + std::to_string(p + 1) + ".");
            from = p + 2;
        }
    }
}

}  // namespace

auditFilter::auditFilter(unsigned int length, diagnostics& messages, auditCriteria set)
    : maxLength(length), log(&messages), criteria(set),
      marks([this](long long number, const std::string& message, const std::string& text) {
          // A mark of the line being audited joins its findings; one found
          // at the end of a passage gets a display line of its own.
          if (number == auditedLine) {
              issueMessage(message, *log);
              markReported = true;
          } else {
              const bool seen = std::find(namedLines.begin(), namedLines.end(), number) != namedLines.end();
              log->earlierLineMessage(number, message, seen);
              if (!seen) namedLines.push_back(number);
              log->lineShown(number, quoteLine(text));
          }
      })
{
}

std::string auditFilter::quoteLine(const std::string& line) const
{
    return printable::quoteLine(line, showUTF8);
}

void auditFilter::noteNamedLines()
{
    // A line is counted once however many findings name it: of the lines
    // with findings, those a mark still open may name again are kept.
    const long long noteLine = marks.openNoteLine();
    const long long italicLine = marks.openItalicLine();
    auto named = [&](long long line) { return line == noteLine || line == italicLine; };
    namedLines.erase(std::remove_if(namedLines.begin(), namedLines.end(), [&](long long line) { return !named(line); }),
                     namedLines.end());
    const long long line = getSourceLineNumber();
    if (named(line) && log->latestFindingLine() == line &&
        std::find(namedLines.begin(), namedLines.end(), line) == namedLines.end())
        namedLines.push_back(line);
}

void auditFilter::eof()
{
    if (criteria & UnbalancedMarks) marks.finish();
    textFilter::eof();
}

// Every check's test runs here, on every line; what a finding says is
// written by a function of its own, called only where there is one.
void auditFilter::put(std::string line)
{
    const bool special = specialLine::isSpecial(line);
    lineReported = false;
    if (criteria & UnbalancedMarks) {
        markReported = false;
        auditedLine = getSourceLineNumber();
        // The marks pair as a conversion reads them: a line of blanks, or
        // of a CR alone, ends a passage there.
        const std::string& read = cleanLine::cleaned(line, cleanedLine);
        marks.line(read, line, auditedLine, specialLine::isSpecial(read));
        auditedLine = -1;
        lineReported = markReported;
    }

    if (criteria & TrailingSpace) {
        std::size_t count = 0;
        while (count < line.size() && isWhiteSpace(line[line.size() - 1 - count])) count++;
        if (count != 0) reportTrailingSpace(count);
    }
    if ((criteria & TrailingHyphen) && line.size() > 1 && line.back() == '-' &&
        isISOletter(static_cast<unsigned char>(line[line.size() - 2])))
        report("Line contains an apparent hyphen at the end.");

    // The tab messages come before the length message, and the invalid
    // character messages after it: one pass finds whether any is due.
    const unsigned kinds = (criteria & (TabCharacters | InvalidCharacters)) ? byteKinds(line) : 0;
    if ((criteria & TabCharacters) && (kinds & HasTab)) reportTabs(line);
    if ((criteria & LineLength) && !special && line.size() > maxLength) reportLength(line.size());
    const bool isoPermitted = static_cast<bool>(criteria & ISOCharacters);
    if ((criteria & InvalidCharacters) && (kinds & (isoPermitted ? HasForbidden : HasForbidden | HasHigh)))
        reportInvalidCharacters(line, isoPermitted);

    const auto reportHere = [this](const std::string& message) { report(message); };
    if ((criteria & DubiousCentring) && !special)
        withinTable = checkCentring(line, withinTable, maxLength, centringTolerance, reportHere);

    // The indentation, up to the first text, is layout, not a fault.
    const std::size_t firstText = firstNonBlank(line);
    if ((criteria & EmbeddedSpace) && !withinTable && !special && firstText != std::string::npos)
        checkEmbeddedSpace(line, firstText, reportHere);

    if (criteria & DoubleBlank) {
        if (firstText == std::string::npos && previousLineBlank) report("This and previous line are both blank.");
        previousLineBlank = firstText == std::string::npos;
    }

    // The text's declaration of its escapes is part of the text, not a command.
    if ((criteria & SpecialCommands) && special && !specialLine::isEscapeDeclaration(line))
        report("Special command present in text.");

    if (lineReported) log->lineShown(getSourceLineNumber(), quoteLine(line));
    if (criteria & UnbalancedMarks) noteNamedLines();

    emit(std::move(line), nullptr);
}

void auditFilter::report(const std::string& message)
{
    issueMessage(message, *log);
    lineReported = true;
}

void auditFilter::reportTrailingSpace(std::size_t count)
{
    report("Line contains " + std::to_string(count) + " white space character" + (count == 1 ? "" : "s") +
           " at the end.");
}

void auditFilter::reportTabs(const std::string& line)
{
    for (std::size_t i = 0; i < line.size(); i++)
        if (line[i] == '\t') report("Line contains tab character in column " + std::to_string(i + 1) + ".");
}

void auditFilter::reportLength(std::size_t length)
{
    report("Line (length " + std::to_string(length) + ") exceeds maximum of " + std::to_string(maxLength) +
           " characters.");
}

void auditFilter::reportInvalidCharacters(const std::string& line, bool isoPermitted)
{
    const bool tabsReported = static_cast<bool>(criteria & TabCharacters);
    for (std::size_t i = 0; i < line.size(); i++) {
        unsigned char b = static_cast<unsigned char>(line[i]);
        if (b == '\t' && tabsReported) continue;
        if (!isCharacterPermissible(b) || (!isoPermitted && b > 0x7E))
            report("Invalid character 0x" + lowerHex(b) + " in column " + std::to_string(i + 1) + ".");
    }
}

}  // namespace quirn
