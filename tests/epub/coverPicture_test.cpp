// The cover picture: the PNG files it is written as, read back chunk by
// chunk, and the text it is drawn from: references, UTF-8 and the wrapping
// of titles.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "epub/coverFont.h"
#include "epub/coverPicture.h"
#include "epub/pngImage.h"

using namespace quirn;

namespace {

// Reads four bytes at AT as one big-endian number, the way PNG stores lengths, sizes and CRCs; for
// example 00 00 01 02 gives 258. Because it uses at(), a chunk cut short throws std::out_of_range
// and fails the test rather than reading past the end.
std::uint32_t numberAt(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < 4; k++) value = (value << 8) | static_cast<unsigned char>(bytes.at(at + k));
    return value;
}

// TYPE is the four-letter chunk name; DATA is the payload without its length field or CRC.
struct chunk {
    std::string type;
    std::string data;
};

// The chunks of a PNG file, each checked against its CRC.
std::vector<chunk> chunksOf(const std::string& png)
{
    std::vector<chunk> chunks;
    // The eight-byte PNG signature must come first; chunk parsing starts right after it.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::size_t at = 8;
    // Every chunk needs at least 12 bytes: length, type and CRC. The loop stops when fewer remain,
    // and the check after it fails if any bytes are left over.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = numberAt(png, at);
        // The CRC covers the type and the data but not the length. That is why the type is taken
        // together with its data here.
        const std::string typed = png.substr(at + 4, 4 + length);
        // crc32 with a null buffer returns zlib's starting value, so this is the plain CRC-32 of
        // TYPED.
        const auto crc =
            crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
        EXPECT_EQ(numberAt(png, at + 8 + length), crc) << typed.substr(0, 4);
        chunks.push_back({typed.substr(0, 4), typed.substr(4)});
        // Skips the length, type, data and CRC to reach the next chunk.
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    return chunks;
}

// DEPTH is the bit depth the header must show for the palette size. In these cases 1 or 2 colours
// give 1, 3 or 4 give 2, 6 or 16 give 4, and 17 or 200 give 8.
struct pngCase {
    int width;
    int height;
    std::size_t colours;
    int depth;
    // Pixels in runs and rows repeated, as a drawing has them, rather than
    // varying from one to the next.
    bool runs;
};

TEST(coverPng, packsAndDeflatesThePixelsAtTheDepthThePaletteNeedsAndReadsBack)
{
    // Widths like 3 pixels at 1 bit leave a row that is not a whole number of bytes, which tests
    // the padding. The wide cases with runs give larger pictures with repetitive data.
    const std::vector<pngCase> cases = {
        {3, 2, 2, 1, false}, {5, 3, 4, 2, false},  {9, 1, 3, 2, false},   {7, 4, 16, 4, false},   {3, 3, 17, 8, false},
        {1, 1, 1, 1, false}, {600, 9, 6, 4, true}, {1500, 4, 2, 1, true}, {300, 7, 200, 8, true},
    };
    for (const pngCase& c : cases) {
        indexedPicture picture;
        picture.width = c.width;
        picture.height = c.height;
        // Colour k is 0x010203 times k. Colour 0 is all zeros and colour 1 is the bytes 01 02 03,
        // which the PLTE check looks for at offset 3.
        for (std::size_t k = 0; k < c.colours; k++) picture.palette.push_back(0x010203U * static_cast<unsigned>(k));
        for (int k = 0; k < c.width * c.height; k++) {
            // With runs, the value stays the same across spans of 37 columns and groups of 3 rows.
            // Otherwise it changes with every pixel: with 2 colours, k=0 gives 3%2=1 and k=1 gives
            // 10%2=0. The modulo keeps every index inside the palette.
            const int value = c.runs ? (k % c.width) / 37 * 7 + k / c.width / 3 + 3 : k * 7 + 3;
            picture.pixels.push_back(static_cast<unsigned char>(value % static_cast<int>(c.colours)));
        }
        const std::vector<chunk> chunks = chunksOf(pngFile(picture));
        // Exactly these four chunks, in this order; the writer adds no other chunk.
        ASSERT_EQ(chunks.size(), 4U);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(chunks[1].type, "PLTE");
        EXPECT_EQ(chunks[2].type, "IDAT");
        EXPECT_EQ(chunks[3].type, "IEND");
        const std::string& header = chunks[0].data;
        ASSERT_EQ(header.size(), 13U);
        EXPECT_EQ(numberAt(header, 0), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(numberAt(header, 4), static_cast<std::uint32_t>(c.height));
        // After width and height come five bytes: the bit depth, colour type 3 (indexed), then
        // zero for compression, filter and interlace.
        EXPECT_EQ(header.substr(8), std::string({static_cast<char>(c.depth), 3, 0, 0, 0}));
        // PLTE holds three bytes for each colour.
        EXPECT_EQ(chunks[1].data.size(), 3 * c.colours);
        if (c.colours > 1) {
            EXPECT_EQ(chunks[1].data.substr(3, 3), "\x01\x02\x03");
        }

        // Each row: filter none, then the pixels from the high bits down.
        const std::size_t rowBytes = (static_cast<std::size_t>(c.width * c.depth) + 7) / 8;
        // Each row is one filter byte plus its packed pixels. The buffer is the exact expected
        // size, so the size check after uncompress catches output that is too short, and output
        // that is too long makes uncompress return an error.
        std::string raw((rowBytes + 1) * static_cast<std::size_t>(c.height), '\0');
        uLongf rawSize = static_cast<uLongf>(raw.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(&raw[0]), &rawSize,
                             reinterpret_cast<const Bytef*>(chunks[2].data.data()),
                             static_cast<uLong>(chunks[2].data.size())),
                  Z_OK);
        ASSERT_EQ(rawSize, raw.size());
        for (int y = 0; y < c.height; y++) {
            const std::size_t row = static_cast<std::size_t>(y) * (rowBytes + 1);
            EXPECT_EQ(raw[row], '\0');
            for (int x = 0; x < c.width; x++) {
                const int bit = x * c.depth;
                // Pixel x starts x*depth bits into the row, counted from the high bit. For depth 2
                // and x=1, it is bit 2 of byte 0, shifted right by 8-2-2=4 and masked with 3.
                const int value = (static_cast<unsigned char>(raw[row + 1 + static_cast<std::size_t>(bit / 8)]) >>
                                   (8 - c.depth - bit % 8)) &
                                  ((1 << c.depth) - 1);
                EXPECT_EQ(value, picture.pixels[static_cast<std::size_t>(y * c.width + x)])
                    << c.width << "x" << c.height << " at " << x << "," << y;
            }
        }
    }
}

TEST(coverText, readsTheCharacterDataOfTheTitle)
{
    // The literal is split after \xFF so that the hex escape does not swallow the following 'b'.
    // The cases expect one question mark for every byte that cannot be decoded: \xE2\x80 gives
    // two.
    const std::vector<std::pair<std::string, std::u32string>> cases = {
        {"Les Mis\xC3\xA9rables &amp; &lt;autres&gt;", U"Les Mis\u00e9rables & <autres>"},
        // Curly quotes and the dash the generator writes; a no-break space.
        {"\xE2\x80\x99Tis \xE2\x80\x94 \xE2\x80\x9Cso\xE2\x80\x9D\xC2\xA0!", U"\u2019Tis \u2014 \u201cso\u201d\u00a0!"},
        // An author's markup leaves its tags out; numeric references.
        {"<b class=\"x\">Bold</b> &#233;&#xE9;&#X41;", U"Bold \u00e9\u00e9A"},
        // What is no reference stays; a soft hyphen goes; blanks are spaces.
        {"A & B &bogus; C &#xZ; D&", U"A & B ? C ? D&"},
        {"soft\xC2\xADhyphen\tand\nlines", U"softhyphen and lines"},
        // Bytes that are not UTF-8, and a sequence cut off at the end.
        {"a\xFF"
         "b\xC3",
         U"a?b?"},
        {"\xE2\x80", U"??"},
        {"", U""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(cover::characters(text), expected) << text;
}

TEST(coverText, wrapsBetweenWordsAndBreaksOnlyAWordTooWideForALine)
{
    struct wrapCase {
        std::u32string text;
        int width;
        std::vector<std::u32string> lines;
        bool broke;
    };
    // EM is the width of "Pride and", so that text fits a line exactly and the next word has to go
    // on a new line.
    const int em = cover::textWidth(U"Pride and");
    const std::vector<wrapCase> cases = {
        {U"Pride and Prejudice", 1000, {U"Pride and Prejudice"}, false},
        {U"Pride and Prejudice", em, {U"Pride and", U"Prejudice"}, false},
        {U"War and Peace", cover::textWidth(U"Peace"), {U"War", U"and", U"Peace"}, false},
        {U"  Pride   and  ", em, {U"Pride and"}, false},
        {U"Honorificabilitudinitatibus is long",
         cover::textWidth(U"Honorific"),
         {U"Honorific", U"abilitudi", U"nitatibus", U"is long"},
         true},
        // No line begins with a dash or a closing mark, nor ends with an
        // opening one.
        {U"One - two \u00ABthree\u00BB \u00AB four \u00BB",
         cover::textWidth(U"\u00AB\u00A0four\u00A0\u00BB"),
         {U"One\u00A0-", U"two", U"\u00ABthree\u00BB", U"\u00AB\u00A0four\u00A0\u00BB"},
         false},
        {U"", 100, {}, false},
    };
    for (const wrapCase& c : cases) {
        bool broke = false;
        const std::vector<std::u32string> lines = cover::wrap(c.text, c.width, broke);
        EXPECT_EQ(lines, c.lines) << c.width;
        EXPECT_EQ(broke, c.broke) << c.width;
        // One-character lines are exempt from the width check, since a single letter cannot be
        // broken any further.
        for (const std::u32string& line : lines)
            if (line.size() > 1) {
                EXPECT_LE(cover::textWidth(line), c.width);
            }
    }
}

TEST(coverFont, hasALetterForEveryLatin1CharacterAndAQuestionMarkForTheRest)
{
    const coverFont::letter unknown = coverFont::letterFor(U'?');
    for (char32_t c = 0x21; c < 0x100; c++) {
        // Skips 0x7F up to 0xA0; every other code point from 0x21 to 0xFF must have a drawn width.
        if (c >= 0x7F && c < 0xA1) continue;
        const coverFont::letter l = coverFont::letterFor(c);
        EXPECT_GT(l.width, 0) << static_cast<unsigned>(c);
        // Letters are A-Z, a-z, and 0xC0 upward except the two non-letters 0xD7 and 0xF7. None of
        // them may reuse the question-mark bitmap.
        const bool letter =
            (c >= 0xC0 && c != 0xD7 && c != 0xF7) || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
        if (letter) {
            EXPECT_NE(l.bits, unknown.bits) << static_cast<unsigned>(c);
        }
    }
    // An accented letter is its base letter with the accent above it, or
    // the cedilla below it.
    auto rowsOf = [](char32_t c, int from, int to) {
        const coverFont::letter l = coverFont::letterFor(c);
        // The bitmap rows from FROM up to but not including TO.
        return std::vector<std::uint16_t>(l.bits.begin() + from, l.bits.begin() + to);
    };
    EXPECT_EQ(rowsOf(0xC9, 3, coverFont::rows), rowsOf(U'E', 3, coverFont::rows));
    EXPECT_NE(rowsOf(0xC9, 0, 3), rowsOf(U'E', 0, 3));
    EXPECT_EQ(rowsOf(0xE7, 0, coverFont::baseline), rowsOf(U'c', 0, coverFont::baseline));
    EXPECT_NE(rowsOf(0xE7, coverFont::baseline, coverFont::rows), rowsOf(U'c', coverFont::baseline, coverFont::rows));
    // Code points beyond Latin-1, including 0x110000 which lies outside Unicode, all draw as the
    // question mark.
    for (char32_t c : {char32_t{0x3B1}, char32_t{0x4E00}, char32_t{0x1F600}, char32_t{0x110000}})
        EXPECT_EQ(coverFont::letterFor(c).bits, unknown.bits);
}

}  // namespace
