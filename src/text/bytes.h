// Byte tests shared by the stages. Lines are Latin-1 byte strings: these
// never consult the locale, and no byte from 0x80 up is white space (a
// trailing no-break space is text, not layout).
#pragma once

#include <cstddef>
#include <string>

namespace quirn {

// The six white-space bytes of the C locale: blank, tab, line feed,
// vertical tab, form feed and carriage return.
inline bool isWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The ASCII digits and letters, in which numbers, note marks and language
// tags are written.
inline bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
inline bool isAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// A number written in digits alone: TEXT is not empty and holds nothing else.
inline bool allDigits(const std::string& text)
{
    for (char c : text)
        if (!isDigit(static_cast<unsigned char>(c))) return false;
    return !text.empty();
}

// Where the first byte other than a blank stands in LINE, or npos when
// there is none. Lines start with text or a short indent: a plain loop
// costs less than the library's search.
inline std::size_t firstNonBlank(const std::string& line)
{
    const std::size_t n = line.size();
    for (std::size_t i = 0; i < n; i++)
        if (line[i] != ' ') return i;
    return std::string::npos;
}

}  // namespace quirn
