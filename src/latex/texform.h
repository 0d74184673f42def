// LaTeX forms of the Latin-1 characters, for documents written without an
// input encoding.
#pragma once

namespace quirn {

// Indexed by byte value minus 0xA1; the no-break space 0xA0 has no entry
// (it is written as a tie).
constexpr int texformFirst = 0xA1;
constexpr int texformCount = 95;
extern const char* const texform[texformCount];

}  // namespace quirn
