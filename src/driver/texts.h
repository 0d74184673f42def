// The texts the program prints about itself.
#pragma once

#include <string>

extern const char* const programName;
extern const char* const programVersion;
extern const char* const programDate;

// The local time of the run as ctime writes it: 24 characters, without
// its line end.
std::string runDate();
// The words that open the comment heading every generated document, up to
// and including the date.
std::string translatedByText(const std::string& date = runDate());

std::string usageText();
std::string versionText();
std::string copyrightText();
