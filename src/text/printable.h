// Any line made printable, for messages that show a faulty line: the audit's
// and the generators' reports of a faulty Substitute special.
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

}  // namespace printable
}  // namespace quirn
