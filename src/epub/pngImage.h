// A picture of a few colours as the bytes of a PNG file: signature, header,
// palette, the pixels deflated by zlib, and the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quirn {

struct indexedPicture {
    int width = 0;
    int height = 0;
    // Colours as 0xRRGGBB, at most 256.
    std::vector<std::uint32_t> palette;
    // One palette index a pixel, row by row from the top.
    std::vector<unsigned char> pixels;
};

// The picture as a PNG file of indexed colour, at the fewest bits a pixel
// (1, 2, 4 or 8) that its palette needs.
std::string pngFile(const indexedPicture& picture);

}  // namespace quirn
