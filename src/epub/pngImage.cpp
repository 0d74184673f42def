#include "epub/pngImage.h"

#include <zlib.h>

namespace quirn {

namespace {

void appendNumber(std::string& out, std::uint32_t value)
{
    out += static_cast<char>((value >> 24) & 0xFF);
    out += static_cast<char>((value >> 16) & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// The bits of a deflate stream, packed from each byte's low bit up.
class bitWriter {
public:
    explicit bitWriter(std::string& target) : out(target) {}
    // The low COUNT bits of VALUE, lowest first: extra bits and headers.
    void bits(std::uint32_t value, int count)
    {
        for (int k = 0; k < count; k++) put((value >> k) & 1U);
    }
    // A Huffman code of COUNT bits, highest first.
    void code(std::uint32_t value, int count)
    {
        for (int k = count - 1; k >= 0; k--) put((value >> k) & 1U);
    }
    void finish()
    {
        if (used > 0) out += static_cast<char>(pending);
        pending = 0;
        used = 0;
    }

private:
    void put(std::uint32_t bit)
    {
        pending = static_cast<unsigned char>(pending | (bit << used));
        if (++used == 8) finish();
    }
    std::string& out;
    unsigned char pending = 0;
    int used = 0;
};

// A literal byte or the end of the block (256), and the length codes
// (257 and up), in the fixed code of deflate.
void fixedCode(bitWriter& w, unsigned symbol)
{
    if (symbol < 144)
        w.code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.code(symbol - 256, 7);
    else
        w.code(0xC0 + symbol - 280, 8);
}

// A copy of LENGTH (3 to 258) bytes from DISTANCE back.
void copyCode(bitWriter& w, unsigned length, unsigned distance)
{
    static const unsigned short lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const unsigned char lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const unsigned short distanceBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                                  33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    unsigned l = 28;
    while (lengthBase[l] > length) l--;
    fixedCode(w, 257 + l);
    w.bits(length - lengthBase[l], lengthExtra[l]);
    unsigned d = 29;
    while (distanceBase[d] > distance) d--;
    w.code(d, 5);
    w.bits(distance - distanceBase[d], d < 4 ? 0 : static_cast<int>(d / 2 - 1));
}

// RAW as a zlib stream of one deflate block in the fixed code. Copies are
// sought at two distances only, the byte before and the row above, which is
// where a drawing of few colours repeats itself; the result depends on
// nothing but these bytes, whatever library or version is at hand.
std::string deflated(const std::string& raw, std::size_t rowStride)
{
    std::string out = "\x78\x01";
    bitWriter w(out);
    w.bits(1, 1);  // the last block
    w.bits(1, 2);  // in the fixed code
    const std::size_t n = raw.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t best = 0, bestDistance = 0;
        for (std::size_t distance : {std::size_t{1}, rowStride}) {
            if (distance == 0 || distance > i || distance > 32768) continue;
            std::size_t length = 0;
            while (length < 258 && i + length < n && raw[i + length] == raw[i + length - distance]) length++;
            if (length > best) {
                best = length;
                bestDistance = distance;
            }
        }
        if (best >= 3) {
            copyCode(w, static_cast<unsigned>(best), static_cast<unsigned>(bestDistance));
            i += best;
        } else {
            fixedCode(w, static_cast<unsigned char>(raw[i]));
            i++;
        }
    }
    fixedCode(w, 256);
    w.finish();
    std::uint32_t a = 1, b = 0;
    for (char c : raw) {
        a = (a + static_cast<unsigned char>(c)) % 65521U;
        b = (b + a) % 65521U;
    }
    appendNumber(out, (b << 16) | a);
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
    const std::string packed = deflated(raw, rowBytes + 1);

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
