// The line tests behind etextBodyParserFilter's classifyLine and
// isLineSpecial, on a line the caller keeps: stages that test every line
// call these and spare a copy of it.
#pragma once

#include <string>

#include "parser/taggedLine.h"

namespace quirn {

namespace lineLayout {

bodyState classify(const std::string& line);
bool isSpecial(const std::string& line);

}  // namespace lineLayout

}  // namespace quirn
