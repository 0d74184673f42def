// The syntax of special command lines: "<><><>Special:", the format name, one
// blank, the command text and a closing "<><><>". The parser, the stripping
// filter, the audit and every generator read it alike.
#pragma once

#include <string>

namespace quirn {
namespace specialLine {

bool isSpecial(const std::string& line);
// Format name of a special command, or " - invalid -" without the marker.
std::string formatName(const std::string& line);
// Command text of a special command.
std::string command(const std::string& line);

}  // namespace specialLine
}  // namespace quirn
