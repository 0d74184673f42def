// The syntax of special command lines: "<><><>Special:", the format name, one
// blank, the command text and a closing "<><><>". The parser, the stripping
// filter, the audit and every generator read it alike.
#pragma once

#include <string>

namespace quirn {
namespace specialLine {

// The whole test of the form; isSpecial asks it of lines ending in '>'.
bool hasSpecialForm(const std::string& line);
// Most lines fail on their last byte, before any call.
inline bool isSpecial(const std::string& line)
{
    return !line.empty() && line.back() == '>' && hasSpecialForm(line);
}
// Format name of a special command, or " - invalid -" without the marker.
std::string formatName(const std::string& line);
// Command text of a special command.
std::string command(const std::string& line);
// Whether LINE is the text's declaration of its escapes,
// "<><><>Special:Text escapes<><><>": a special command line for a format
// that no generator writes, read by every format and by the audit.
bool isEscapeDeclaration(const std::string& line);

}  // namespace specialLine
}  // namespace quirn
