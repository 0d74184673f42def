/*
 * Reads special command lines. The form test wants the opening marker after any leading blanks and
 * a closing marker as the line's last bytes. The format name is whatever follows the opening
 * marker up to the first blank. The command is the text between that blank and the last closing
 * marker.
 */
#include "text/specialLine.h"

namespace quirn {
namespace specialLine {

namespace {

const std::string specialMarker = "<><><>Special:";
const std::string closingMarker = "<><><>";

}  // namespace

bool hasSpecialForm(const std::string& line)
{
    std::size_t p = line.find_first_not_of(' ');
    if (p == std::string::npos) return false;
    // Only blanks stand before p, so the marker cannot occur earlier.
    if (line.compare(p, specialMarker.size(), specialMarker) != 0) return false;
    std::size_t last = line.rfind(closingMarker);
    return last != std::string::npos && last + closingMarker.size() == line.size();
}

std::string formatName(const std::string& line)
{
    std::size_t marker = line.find(specialMarker);
    if (marker == std::string::npos) return " - invalid -";
    std::size_t q = marker + specialMarker.size();
    std::size_t space = line.find(' ', q);
    if (space == std::string::npos) return line.substr(q);
    return line.substr(q, space - q);
}

std::string command(const std::string& line)
{
    std::size_t marker = line.find(specialMarker);
    if (marker == std::string::npos) return std::string();
    // The search starts one byte past the marker, so a blank right after "Special:" is read as
    // part of the format name rather than as the separator.
    std::size_t space = line.find(' ', marker + specialMarker.size() + 1);
    if (space == std::string::npos) return std::string();
    std::size_t last = line.rfind(closingMarker);
    // The opening marker begins with the closing one, so rfind can land inside it; last <= space
    // turns that case into an empty command.
    if (last == std::string::npos || last <= space) return std::string();
    return line.substr(space + 1, last - space - 1);
}

bool isEscapeDeclaration(const std::string& line)
{
    return isSpecial(line) && formatName(line) == "Text" && command(line) == "escapes";
}

}  // namespace specialLine
}  // namespace quirn
