#include "epub/pngImage.h"

#include <zlib.h>

#include <new>

namespace quirn {

namespace {

void appendNumber(std::string& out, std::uint32_t value)
{
    out += static_cast<char>((value >> 24) & 0xFF);
    out += static_cast<char>((value >> 16) & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// RAW as a zlib stream, at zlib's strongest level: the same bytes for the
// same picture wherever the same zlib is at hand, as with the book's own
// archive.
std::string deflated(const std::string& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::bad_alloc();  // the only way it fails with room enough
    out.resize(size);
    return out;
}

// A chunk: its length, its type and data, and the CRC of type and data.
void appendChunk(std::string& out, const char* type, const std::string& data)
{
    appendNumber(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out += type;
    out += data;
    const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
    appendNumber(out,
                 static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::string pngFile(const indexedPicture& picture)
{
    const std::size_t colours = picture.palette.size();
    const int depth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
    const std::size_t width = static_cast<std::size_t>(picture.width);
    const std::size_t height = static_cast<std::size_t>(picture.height);
    const std::size_t rowBytes = (width * static_cast<std::size_t>(depth) + 7) / 8;

    // Each row is led by its filter, none, and packs its pixels from the
    // high bits of each byte down.
    std::string raw((rowBytes + 1) * height, '\0');
    for (std::size_t y = 0; y < height; y++) {
        unsigned char* row = reinterpret_cast<unsigned char*>(&raw[y * (rowBytes + 1) + 1]);
        for (std::size_t x = 0; x < width; x++) {
            const unsigned index = picture.pixels[y * width + x];
            const std::size_t bit = x * static_cast<std::size_t>(depth);
            const unsigned shift = 8U - static_cast<unsigned>(depth) - static_cast<unsigned>(bit % 8);
            row[bit / 8] = static_cast<unsigned char>(row[bit / 8] | (index << shift));
        }
    }
    const std::string packed = deflated(raw);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendNumber(header, static_cast<std::uint32_t>(width));
    appendNumber(header, static_cast<std::uint32_t>(height));
    // Bit depth, colour type 3 (indexed), deflate, adaptive filters, no
    // interlace.
    header += static_cast<char>(depth);
    header += '\x03';
    header += std::string(3, '\0');
    appendChunk(png, "IHDR", header);
    std::string palette;
    for (std::uint32_t colour : picture.palette) {
        palette += static_cast<char>((colour >> 16) & 0xFF);
        palette += static_cast<char>((colour >> 8) & 0xFF);
        palette += static_cast<char>(colour & 0xFF);
    }
    appendChunk(png, "PLTE", palette);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", std::string());
    return png;
}

}  // namespace quirn
