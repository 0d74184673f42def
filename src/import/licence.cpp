// The licence header and footer around a downloaded book, the "Title:" and
// "Author:" lines of the header, and the body's blocks of lines.
#include "import/importRules.h"

namespace quirn {
namespace importRules {

namespace {

// WORD (upper case ASCII) at position P of TEXT, in any case.
bool hasWordAt(const std::string& text, std::size_t p, const char* word)
{
    // Walks WORD and TEXT together, folding only ASCII a-z to upper case. WORD must already be
    // upper case, and running off the end of TEXT fails. E.g. "Start of" at 0 matches "START OF".
    for (; *word; ++word, ++p) {
        if (p >= text.size()) return false;
        unsigned char c = static_cast<unsigned char>(text[p]);
        if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 0x20);
        if (c != static_cast<unsigned char>(*word)) return false;
    }
    return true;
}

// "***", blanks, then WORD.
bool isStarMarker(const std::string& line, const char* word)
{
    const std::string content = contentOf(line);
    if (content.compare(0, 3, "***") != 0) return false;
    // find_first_not_of skips any further stars and blanks, so "*** START OF" and "*****START OF"
    // both match.
    std::size_t p = content.find_first_not_of("* ");
    return p != std::string::npos && hasWordAt(content, p, word);
}

bool endsWithStars(const std::string& line)
{
    const std::string content = contentOf(line);
    return content.size() >= 3 && content.compare(content.size() - 3, 3, "***") == 0;
}

// "End of the Project Gutenberg EBook of ..." before the end marker.
bool isEndNotice(const std::string& line)
{
    const std::string content = contentOf(line);
    return hasWordAt(content, 0, "END OF THE PROJECT GUTENBERG") || hasWordAt(content, 0, "END OF PROJECT GUTENBERG");
}

std::vector<std::string> fieldLines(const std::vector<std::string>& lines, std::size_t end, const char* label)
{
    const std::string prefix(label);
    std::vector<std::string> field;
    for (std::size_t i = 0; i < end; ++i) {
        // Only the first line that begins exactly with LABEL is read, at column 0 and in the same
        // case. An empty remainder is skipped, but its indented continuations are still taken. The
        // field ends at an empty or unindented line, or at END.
        if (lines[i].compare(0, prefix.size(), prefix) != 0) continue;
        std::string first = contentOf(lines[i].substr(prefix.size()));
        if (!first.empty()) field.push_back(first);
        // Continuation lines are indented.
        for (std::size_t j = i + 1; j < end && !lines[j].empty() && lines[j][0] == ' '; ++j)
            field.push_back(contentOf(lines[j]));
        break;
    }
    return field;
}

}  // namespace

// Either the starred form or the old form counts; the old form must start at the line's content.
bool isStartMarker(const std::string& line)
{
    // The old header's last line: "*END*THE SMALL PRINT! ...".
    return isStarMarker(line, "START OF") || hasWordAt(contentOf(line), 0, "*END*THE SMALL PRINT");
}

bool isEndMarker(const std::string& line)
{
    return isStarMarker(line, "END OF");
}

bookSections findSections(const std::vector<std::string>& lines)
{
    bookSections sections;
    const std::size_t n = lines.size();
    // Stays at the line count unless an end marker or end notice is found.
    sections.bodyEnd = n;
    for (std::size_t i = 0; i < n; ++i) {
        if (!isStartMarker(lines[i])) continue;
        sections.startMarker = true;
        sections.bodyBegin = i + 1;
        // A marker wrapped over two lines ends on the second.
        if (isStarMarker(lines[i], "START OF") && !endsWithStars(lines[i]) && i + 1 < n && endsWithStars(lines[i + 1]))
            sections.bodyBegin = i + 2;
        break;
    }
    for (std::size_t i = sections.bodyBegin; i < n; ++i) {
        if (isEndMarker(lines[i])) {
            sections.endMarker = true;
            sections.bodyEnd = i;
            // Walks back over empty lines before the end marker. An end notice just above them
            // also leaves the body, so those empty lines fall into the epilogue.
            std::size_t j = i;
            while (j > sections.bodyBegin && lines[j - 1].empty()) --j;
            if (j > sections.bodyBegin && isEndNotice(lines[j - 1])) sections.bodyEnd = j - 1;
            break;
        }
    }
    // Without an end marker, the first end notice after bodyBegin ends the body instead.
    if (!sections.endMarker) {
        for (std::size_t i = sections.bodyBegin; i < n; ++i)
            if (isEndNotice(lines[i])) {
                sections.endMarker = true;
                sections.bodyEnd = i;
                break;
            }
    }
    return sections;
}

headerFields readHeaderFields(const std::vector<std::string>& lines, std::size_t end)
{
    headerFields fields;
    fields.title = fieldLines(lines, end, "Title:");
    fields.author = fieldLines(lines, end, "Author:");
    if (fields.author.empty()) fields.author = fieldLines(lines, end, "Authors:");
    return fields;
}

std::vector<block> splitBlocks(const std::vector<std::string>& lines, std::size_t begin, std::size_t end)
{
    std::vector<block> blocks;
    block current;
    // Lines that are empty or hold only blanks separate blocks, so no block is ever empty. Each
    // kept line records its index i into LINES.
    for (std::size_t i = begin; i < end; ++i) {
        if (lines[i].find_first_not_of(' ') == std::string::npos) {
            if (!current.empty()) blocks.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back({lines[i], i});
        }
    }
    if (!current.empty()) blocks.push_back(std::move(current));
    return blocks;
}

}  // namespace importRules
}  // namespace quirn
