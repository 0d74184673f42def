/*
 * Holds the program's name constants and builds the attribution sentence, ending in the run's
 * date, from them.
 */
#include "text/programInfo.h"

namespace quirn {

const char* const programName = "quirn";
const char* const programVersion = "3.0.1";
const char* const programDate = "2001-09-28";

std::string translatedByText(const std::string& date)
{
    return std::string("Translated by ") + programName + " " + programVersion + " (" + programDate + ") on " + date;
}

}  // namespace quirn
