// The line test behind etextBodyParserFilter's classifyLine, on a line the
// caller keeps: stages that test every line call it and spare a copy of it.
#pragma once

#include <string>

#include "parser/taggedLine.h"

namespace quirn {

namespace lineLayout {

bodyState classify(const std::string& line);

}  // namespace lineLayout

}  // namespace quirn
