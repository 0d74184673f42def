// What the program says of itself, in its texts and at the head of every
// document it generates.
#pragma once

#include <string>

namespace quirn {

extern const char* const programName;
extern const char* const programVersion;
extern const char* const programDate;

// The words that open the comment heading every generated document, up to
// and including DATE (the run's date as ctime writes it).
std::string translatedByText(const std::string& date);

}  // namespace quirn
