// What a block of lines is: prose, a quotation, a ragged passage (verse,
// letters, lists), centred lines or a table, told from its shape alone.
#include <algorithm>

#include "import/importRules.h"

namespace quirn {
namespace importRules {

namespace {

constexpr std::size_t defaultWidth = 72;
// A line's middle may be this far from the middle of the text and still
// count as centred.
constexpr std::size_t centreTolerance = 3;
// Lines of one centred group that all start in the same column start this
// far in at least; a narrower group so indented is a quotation.
constexpr std::size_t centredGroupIndent = 10;
// A single indented line before unindented ones opens a paragraph, unless
// it stands further in than this.
constexpr std::size_t paragraphIndent = 8;
// The widest line of a prose paragraph ends within this many columns of
// the book's width, and its lines fill this many percent of the widest on
// average; a quotation's lines are held to a closer margin and fill.
constexpr std::size_t verseMargin = 18;
constexpr std::size_t indentedVerseMargin = 10;
constexpr std::size_t proseFill = 86;
constexpr std::size_t indentedProseFill = 90;
// One line indented this far or further is quoted, not set ragged.
constexpr std::size_t quotationIndent = 4;
// Rows of ornaments between sections are no longer than this.
constexpr std::size_t longestOrnament = 40;
// A line of verse is no longer than this, whatever the book's width; a
// stanza of capitalised lines has this many lines at least.
constexpr std::size_t longestVerse = 60;
constexpr std::size_t shortestCapitalStanza = 3;

bool opensWithCapital(const std::string& content)
{
    std::size_t i = 0;
    while (i < content.size() && std::string("\"'`(_").find(content[i]) != std::string::npos) ++i;
    return i < content.size() && isUpperLetter(static_cast<unsigned char>(content[i]));
}

bool allShort(const block& lines)
{
    return std::all_of(lines.begin(), lines.end(), [](const bodyLine& l) {
        const std::string content = contentOf(l.text);
        return !content.empty() && content.size() <= longestVerse && !hasInnerGap(content);
    });
}

bool hasText(const std::string& line)
{
    return std::any_of(line.begin(), line.end(), [](char c) { return isAlphanumeric(static_cast<unsigned char>(c)); });
}

std::size_t endOf(const std::string& line)
{
    return line.find_last_not_of(' ') + 1;
}

}  // namespace

std::size_t bookWidth(const std::vector<block>& blocks)
{
    std::vector<std::size_t> widths;
    for (const auto& b : blocks) {
        if (b.size() < 3) continue;
        if (std::any_of(b.begin(), b.end(), [](const bodyLine& l) { return indentOf(l.text) > 1; })) continue;
        std::size_t widest = 0;
        for (const auto& line : b) widest = std::max(widest, endOf(line.text));
        widths.push_back(widest);
    }
    if (widths.empty()) return defaultWidth;
    std::nth_element(widths.begin(), widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
    return widths[widths.size() / 2];
}

bool isCentredLine(const std::string& line, std::size_t width)
{
    const std::size_t indent = indentOf(line);
    const std::size_t length = endOf(line) - std::min(indent, endOf(line));
    if (length == 0 || indent < 3) return false;
    const std::size_t twiceMiddle = 2 * indent + length;
    const std::size_t distance = twiceMiddle > width ? twiceMiddle - width : width - twiceMiddle;
    return distance <= 2 * centreTolerance;
}

bool isCentredRun(const block& run, std::size_t width)
{
    if (run.empty()) return false;
    for (const auto& line : run)
        if (!isCentredLine(line.text, width)) return false;
    if (run.size() == 1) return true;
    const std::size_t indent = indentOf(run.front().text);
    const bool sameIndent =
        std::all_of(run.begin(), run.end(), [&](const bodyLine& l) { return indentOf(l.text) == indent; });
    return !sameIndent || indent >= centredGroupIndent;
}

bool isTableBlock(const block& lines)
{
    std::size_t gaps = 0;
    for (const auto& line : lines)
        if (hasInnerGap(line.text) && hasText(line.text)) ++gaps;
    const bool firstRow = hasInnerGap(lines.front().text) && hasText(lines.front().text);
    // Two lines of which only the second has a gap are no table to set off.
    if (gaps > 0 && gaps * 2 >= lines.size() && (firstRow || lines.size() > 2)) return true;
    // A row whose last column runs on below it.
    const std::size_t indent = indentOf(lines.front().text);
    return firstRow &&
           std::all_of(lines.begin() + 1, lines.end(), [&](const bodyLine& l) { return indentOf(l.text) > indent; });
}

bool isVerseBlock(const block& lines)
{
    if (lines.size() < 2 || !allShort(lines)) return false;
    // A paragraph's first line indented, the rest flush: prose.
    const std::size_t second = indentOf(lines[1].text);
    bool changes = false;
    for (std::size_t i = 2; i < lines.size(); ++i) changes = changes || indentOf(lines[i].text) != second;
    const bool firstOnly = !changes && indentOf(lines[0].text) > second;
    if (firstOnly) return false;
    // Lines indented in turn, or nested: verse, whose lines the sense breaks.
    return changes || indentOf(lines[0].text) != second;
}

std::vector<block> splitRuns(const block& lines)
{
    // One blank before a line is a slip, or a quotation mark hung out of an
    // indented passage: the line goes with the lines next to it.
    std::vector<bool> indented(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) indented[i] = indentOf(lines[i].text) >= 2;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (indentOf(lines[i].text) == 1)
            indented[i] = i > 0 ? indented[i - 1] : lines.size() > 1 && indentOf(lines[1].text) >= 2;
    std::vector<block> runs;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (runs.empty() || indented[i] != indented[i - 1]) runs.emplace_back();
        runs.back().push_back(lines[i]);
    }
    std::vector<block> merged;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const bool opensParagraph = runs[i].size() == 1 && indentOf(runs[i].front().text) >= 2 &&
                                    indentOf(runs[i].front().text) <= paragraphIndent && i + 1 < runs.size();
        if (opensParagraph) {
            runs[i + 1].insert(runs[i + 1].begin(), runs[i].front());
            continue;
        }
        merged.push_back(std::move(runs[i]));
    }
    return merged;
}

runLayout classifyRun(const block& run, std::size_t width)
{
    // Lines without a word: a short one is an ornament between sections,
    // a long one the border of a table.
    if (std::none_of(run.begin(), run.end(), [](const bodyLine& l) { return hasText(l.text); }))
        return std::all_of(run.begin(), run.end(),
                           [](const bodyLine& l) { return singleSpaced(l.text).size() <= longestOrnament; })
                   ? runLayout::Centred
                   : runLayout::Ragged;
    if (isCentredRun(run, width)) return runLayout::Centred;
    const bool indented =
        std::none_of(run.begin(), run.end(), [](const bodyLine& l) { return indentOf(l.text) == 0; }) &&
        std::any_of(run.begin(), run.end(), [](const bodyLine& l) { return indentOf(l.text) >= 2; });
    const runLayout prose = indented ? runLayout::Quotation : runLayout::Text;
    // One short line indented by two or three blanks is set as it stands,
    // like a line of a title page; further in, or long, it is quoted.
    if (run.size() < 2)
        return indented && indentOf(run.front().text) < quotationIndent &&
                       endOf(run.front().text) + indentedVerseMargin <= width
                   ? runLayout::Ragged
                   : prose;
    // Prose fills its lines to about the book's width, all but the last;
    // lines that stop well short of it, or short of one another, break
    // where the sense does. The last line says nothing either way.
    std::size_t widest = 0, total = 0;
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
        widest = std::max(widest, endOf(run[i].text));
        total += endOf(run[i].text);
    }
    const std::size_t margin = indented ? indentedVerseMargin : verseMargin;
    const std::size_t fill = indented ? indentedProseFill : proseFill;
    if (widest + margin <= width) return runLayout::Ragged;
    // Verse in a book as narrow as its verse: every line opens with a
    // capital and none is long.
    if (run.size() >= shortestCapitalStanza && allShort(run) &&
        std::all_of(run.begin(), run.end(), [](const bodyLine& l) { return opensWithCapital(contentOf(l.text)); }))
        return runLayout::Ragged;
    if (total * 100 < fill * widest * (run.size() - 1)) return runLayout::Ragged;
    return prose;
}

}  // namespace importRules
}  // namespace quirn
