// Byte tests shared by the stages. Lines are Latin-1 byte strings: these
// never consult the locale, and no byte from 0x80 up is white space (a
// trailing no-break space is text, not layout).
#pragma once

namespace quirn {

// The six white-space bytes of the C locale: blank, tab, line feed,
// vertical tab, form feed and carriage return.
inline bool isWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace quirn
