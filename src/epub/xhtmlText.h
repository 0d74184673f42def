// Latin-1 text as the UTF-8 character data of an XHTML document. Every byte
// of a text has a form that keeps the document well-formed: the three
// markup characters become references, and control bytes, which XML cannot
// carry, are written in caret notation as the other formats write them.
#pragma once

#include <string>
#include <string_view>

namespace quirn {
namespace xhtml {

// TEXT as character data: "&", "<" and ">" as references, tab and line
// feed as they are, every other control byte in caret notation ("^A" for
// 0x01, "^?" for delete, "M-^@" for 0x80), and every other byte as its
// character in UTF-8.
void appendText(std::string& out, std::string_view text);
// The same, fit to stand between the double quotes of an attribute value.
void appendAttribute(std::string& out, std::string_view text);
// An author's own markup: converted to UTF-8 and kept from holding control
// bytes, but not escaped.
void appendMarkup(std::string& out, std::string_view text);
// Whether appendText writes the byte B as it stands.
bool copiedAsText(unsigned char b);
// One Latin-1 character in UTF-8.
void appendCharacter(std::string& out, unsigned char c);

inline std::string text(std::string_view latin1)
{
    std::string out;
    appendText(out, latin1);
    return out;
}

}  // namespace xhtml
}  // namespace quirn
