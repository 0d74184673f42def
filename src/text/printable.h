// Lines made fit for messages: any line made printable, for the messages that
// show a faulty line (the audit's, and the generators' reports of a faulty
// Substitute special), and Latin-1 text in UTF-8.
#pragma once

#include <string>

namespace quirn {
namespace printable {

// Printable ASCII and the Latin-1 letters and signs from 0xA1 up.
inline bool isPermissibleByte(unsigned int c)
{
    return (c >= 0x20 && c <= 0x7E) || (c > 0xA0 && c <= 0xFF);
}

// Bytes outside the permitted set, and blanks that only trail, are shown as
// "\x" and two hexadecimal digits.
std::string quoteArbitraryString(const std::string& s);

// Latin-1 text in UTF-8: every byte from 0x80 up becomes the two bytes of
// its character, so that a message quoting a text read as UTF-8 shows it
// in the character set it came in.
std::string asUTF8(const std::string& latin1);

// A line quoted in a message: made printable, and in UTF-8 for a text
// read as UTF-8.
inline std::string quoteLine(const std::string& line, bool utf8)
{
    return utf8 ? asUTF8(quoteArbitraryString(line)) : quoteArbitraryString(line);
}

}  // namespace printable
}  // namespace quirn
