// The texts the program prints about itself.
#pragma once

#include <string>

extern const char* const programName;
extern const char* const programVersion;
extern const char* const programDate;

std::string usageText();
std::string versionText();
std::string copyrightText();
