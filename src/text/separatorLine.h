// The line that sets off a book's prologue and its epilogue from its text.
#pragma once

#include <string>

namespace quirn {

// 34 pairs of "<>", alone on the line.
inline const std::string separatorLine = "<><><><><><><><><><><><><><><><><><><><><><><><><><><><><><><><><><>";

}  // namespace quirn
