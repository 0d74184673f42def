// Which way a single quote "'" in a line turns: most are apostrophes or
// closing quotes, written as a right quote; one that opens a quotation is
// written as a left quote. Plain text has one character for all of them,
// so the reading goes by what stands on either side.
#pragma once

#include <cstddef>
#include <string_view>

namespace quirn {
namespace singleQuotes {

// Whether the "'" at LINE[AT] opens a quotation. It does where a word
// starts after it and nothing of a word stands before it (the line's
// start, white space, an opening bracket or quote, a dash, an italics
// mark), unless what follows is an elision that people write with an
// apostrophe: 'tis, 'twas, 'em, 'neath, the '90s.
bool opens(std::string_view line, std::size_t at);

}  // namespace singleQuotes
}  // namespace quirn
