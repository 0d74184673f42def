/*
 * Makes a line printable for messages and widens Latin-1 bytes to UTF-8. quoteLine in the header
 * runs the escaping first, so the hex escapes it adds are ASCII and pass through the widening
 * unchanged.
 */
#include "text/printable.h"

namespace quirn {
namespace printable {

std::string quoteArbitraryString(const std::string& s)
{
    static const char hex[] = "0123456789abcdef";
    // Blanks from trailingFrom on are trailing. For "ab  " the last non-blank is at 1, so
    // trailingFrom is 2 and both blanks show as \x20. An empty or all-blank line gives 0, so every
    // blank shows.
    std::size_t trailingFrom = s.find_last_not_of(' ');
    trailingFrom = trailingFrom == std::string::npos ? 0 : trailingFrom + 1;
    std::string shown;
    shown.reserve(s.size() + 16);
    for (std::size_t i = 0; i < s.size(); i++) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b == ' ' && i >= trailingFrom) {
            shown += "\\x20";
        } else if (isPermissibleByte(b)) {
            shown += static_cast<char>(b);
        } else {
            shown += "\\x";
            shown += hex[b >> 4];
            shown += hex[b & 0xF];
        }
    }
    return shown;
}

std::string asUTF8(const std::string& latin1)
{
    std::string text;
    text.reserve(latin1.size() + 8);
    for (char c : latin1) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text += c;
        } else {
            // Byte 0xE9 becomes 0xC3 then 0xA9: the top two bits go into the lead byte and the low
            // six into the continuation byte.
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

}  // namespace printable
}  // namespace quirn
