// The lettering of the cover picture: a bitmap font drawn for quirn, with
// printable ASCII, the Latin-1 letters and the typographic marks the EPUB
// generator writes (curly quotes, the dash, the ellipsis).
#pragma once

#include <array>
#include <cstdint>

namespace quirn {
namespace coverFont {

// A letter's cell, in rows from the top: three rows for the accents of
// capitals, nine from the capitals' top to the baseline, three below it.
constexpr int rows = 15;
constexpr int baseline = 12;
// The blank column between two letters.
constexpr int spacing = 1;

struct letter {
    int width = 0;
    // Bit (width - 1 - x) of a row is the pixel in column x.
    std::array<std::uint16_t, rows> bits{};
    bool ink(int x, int y) const { return ((bits[static_cast<std::size_t>(y)] >> (width - 1 - x)) & 1U) != 0; }
};

// The letter drawn for the character C (a Unicode code point): accented
// letters are made from their base letter and the accent; a character the
// font has no letter for is drawn as "?".
letter letterFor(char32_t c);

}  // namespace coverFont
}  // namespace quirn
