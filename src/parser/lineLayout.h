// The line tests behind etextBodyParserFilter's classifyLine and
// isLineSpecial, on a line the caller keeps: stages that test every line
// call these and spare a copy of it.
#pragma once

#include <string>

#include "parser/taggedLine.h"
#include "text/specialLine.h"

namespace quirn {

namespace lineLayout {

bodyState classify(const std::string& line);
inline bool isSpecial(const std::string& line)
{
    return specialLine::isSpecial(line);
}

}  // namespace lineLayout

}  // namespace quirn
