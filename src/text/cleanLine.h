// A line as every conversion reads it: trailing white space removed (the CR
// of a CRLF line end among it) and tabs expanded. The cleaning filters make
// this form; a stage that sees lines as they stand (the audit of a check
// run) reads it too where it must judge a line as a conversion would.
#pragma once

#include <cstddef>
#include <string>

namespace quirn {
namespace cleanLine {

// Conversions set a tab stop every eight columns.
constexpr int tabInterval = 8;

// How much of LINE is left without its trailing white space.
std::size_t trimmedLength(const std::string& line);
// LINE with each tab filled with blanks to the next stop every INTERVAL
// columns (INTERVAL >= 1), every other byte one column, into OUT.
void expandTabs(const std::string& line, int interval, std::string& out);
// LINE as a conversion reads it: LINE itself when there is nothing to
// clean, else SCRATCH holding the cleaned form.
const std::string& cleaned(const std::string& line, std::string& scratch);
// The column (from 1) in LINE of the byte at INDEX of its cleaned form; a
// blank a tab became counts as the tab's column.
std::size_t originalColumn(const std::string& line, std::size_t index);

}  // namespace cleanLine
}  // namespace quirn
