// The texts the program prints about itself.
#pragma once

#include <string>

namespace quirn {

// The local time of the run as ctime writes it: 24 characters, without
// its line end.
std::string runDate();

std::string usageText();
std::string versionText();
std::string copyrightText();

}  // namespace quirn
