/*
 * Makes the form every conversion reads: trailing white space trimmed, then tabs expanded to stops
 * every tabInterval columns. cleaned hands back the line itself when nothing changes, else fills
 * the caller's scratch, which is valid until its next use. Because trimming comes first, trailing
 * tabs never become blanks. originalColumn maps a cleaned index back to the line's own column.
 */
#include "text/cleanLine.h"

#include "text/bytes.h"

namespace quirn {
namespace cleanLine {

std::size_t trimmedLength(const std::string& line)
{
    std::size_t keep = line.size();
    while (keep > 0 && isWhiteSpace(line[keep - 1])) keep--;
    return keep;
}

void expandTabs(const std::string& line, int interval, std::string& out)
{
    out.clear();
    out.reserve(line.size() + static_cast<std::size_t>(interval));
    long column = 0;
    for (char c : line) {
        if (c == '\t') {
            // A tab standing on a stop still gives a full interval: at column 8 with interval 8,
            // it writes eight blanks, reaching 16.
            do {
                out += ' ';
                column++;
            } while (column % interval != 0);
        } else {
            out += c;
            column++;
        }
    }
}

const std::string& cleaned(const std::string& line, std::string& scratch)
{
    const std::size_t keep = trimmedLength(line);
    const bool tabs = std::char_traits<char>::find(line.data(), keep, '\t') != nullptr;
    if (keep == line.size() && !tabs) return line;
    if (!tabs) {
        scratch.assign(line, 0, keep);
        return scratch;
    }
    expandTabs(line.substr(0, keep), tabInterval, scratch);
    return scratch;
}

std::size_t originalColumn(const std::string& line, std::size_t index)
{
    std::size_t column = 0;  // of the cleaned form, before byte i
    for (std::size_t i = 0; i < line.size(); i++) {
        std::size_t next = column + 1;
        // A tab at column 3 jumps to 8, so cleaned indexes 3 to 7 all report the tab's own column,
        // i + 1.
        if (line[i] == '\t') next = (column / tabInterval + 1) * tabInterval;
        if (index < next) return i + 1;
        column = next;
    }
    // An index past the cleaned form reports the column just after the line's last byte.
    return line.size() + 1;
}

}  // namespace cleanLine
}  // namespace quirn
