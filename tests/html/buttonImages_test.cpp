// The navigation button images: each array is a GIF87a file of the fixed
// structure, and decoding it gives exactly the button and arrow drawn here.
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html/buttonImages.h"

using namespace quirn;

namespace {

// One palette entry; operator== lets the palette be compared one entry at a time.
struct rgb {
    int r, g, b;
    bool operator==(const rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct decodedGIF {
    int width = 0, height = 0;
    bool interlaced = false;
    std::vector<rgb> palette;
    // Row order is already undone from the file's interlaced order.
    std::vector<std::vector<int>> indices;  // [row][column], in display order
};

// A small decoder for exactly the shape quirn's buttons have; anything else
// fails the test.
decodedGIF decode(const unsigned char* data, std::size_t length)
{
    // The decoder accepts one layout: header, full global table, one interlaced image in one data
    // sub-block, trailer.
    decodedGIF image;
    std::size_t p = 0;
    // Past the end it records a failure and returns 0 instead of reading out of bounds, so a short
    // array gives failures, not a crash.
    auto byte = [&]() -> int {
        EXPECT_LT(p, length) << "read past the end";
        return p < length ? data[p++] : 0;
    };
    // Little-endian: bytes 0x20 0x00 give 32. low is read first because the order of the two
    // byte() calls within one expression is unspecified.
    auto word = [&]() {
        int low = byte();
        return low | (byte() << 8);
    };

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 6), "GIF87a");
    p = 6;
    image.width = word();
    image.height = word();
    EXPECT_EQ(byte(), 0xE7);  // global table of 256 entries, resolution field 6
    EXPECT_EQ(byte(), 0);     // background colour
    EXPECT_EQ(byte(), 0);     // aspect ratio
    // 256 entries of three bytes each, 768 bytes in all, follow the 13-byte header.
    for (int i = 0; i < 256; i++) {
        int r = byte(), g = byte(), b = byte();
        image.palette.push_back({r, g, b});
    }
    EXPECT_EQ(byte(), 0x2C);  // image descriptor, no extension blocks before it
    EXPECT_EQ(word(), 0);
    EXPECT_EQ(word(), 0);
    EXPECT_EQ(word(), image.width);
    EXPECT_EQ(word(), image.height);
    int packed = byte();
    // 0x40 sets only the interlace bit, so no local colour table follows.
    EXPECT_EQ(packed, 0x40);
    image.interlaced = (packed & 0x40) != 0;
    // With 8, codes begin 9 bits wide.
    const int minimumCodeSize = byte();
    EXPECT_EQ(minimumCodeSize, 8);
    const std::size_t blockLength = static_cast<std::size_t>(byte());
    EXPECT_GT(blockLength, 0u);
    // The copy is clamped to length, so a block that claims more bytes than remain gives a shorter
    // code stream.
    std::vector<unsigned char> codes(data + p, data + std::min(length, p + blockLength));
    p += blockLength;
    EXPECT_EQ(byte(), 0) << "a single data sub-block";
    EXPECT_EQ(byte(), 0x3B);
    EXPECT_EQ(p, length) << "nothing after the trailer";

    // LZW, least significant bit first.
    const int clearCode = 1 << minimumCodeSize, endCode = clearCode + 1;
    std::vector<std::vector<int>> table;
    // The table restarts with one single-index entry per code below clearCode plus two for clear
    // and end, 258 in all.
    auto resetTable = [&]() {
        table.clear();
        for (int i = 0; i < clearCode + 2; i++) table.push_back({i});
    };
    resetTable();
    int width = minimumCodeSize + 1;
    std::size_t bit = 0;
    // Bits are taken lowest first across byte boundaries: a 9-bit code at bit 0 is byte 0 plus the
    // low bit of byte 1. It returns -1 when the stream runs out mid-code.
    auto readCode = [&]() -> int {
        int code = 0;
        for (int i = 0; i < width; i++, bit++) {
            if (bit / 8 >= codes.size()) return -1;
            code |= ((codes[bit / 8] >> (bit % 8)) & 1) << i;
        }
        return code;
    };
    std::vector<int> pixels;
    int previous = -1;
    bool ended = false;
    for (;;) {
        int code = readCode();
        if (code < 0) break;
        if (code == clearCode) {
            resetTable();
            width = minimumCodeSize + 1;
            previous = -1;
            continue;
        }
        if (code == endCode) {
            ended = true;
            break;
        }
        std::vector<int> entry;
        if (code < static_cast<int>(table.size())) {
            entry = table[static_cast<std::size_t>(code)];
        } else {
            EXPECT_EQ(code, static_cast<int>(table.size())) << "code out of the table";
            EXPECT_GE(previous, 0);
            if (previous < 0) break;
            entry = table[static_cast<std::size_t>(previous)];
            entry.push_back(entry.front());
        }
        // The new entry is the previous string plus the current one's first index. When the table
        // reaches 1 << width entries, codes widen: after 512 entries they take 10 bits, up to 12
        // bits and 4096 entries.
        if (previous >= 0 && table.size() < 4096) {
            std::vector<int> added = table[static_cast<std::size_t>(previous)];
            added.push_back(entry.front());
            table.push_back(added);
            if (table.size() == (1u << width) && width < 12) width++;
        }
        pixels.insert(pixels.end(), entry.begin(), entry.end());
        previous = code;
    }
    EXPECT_TRUE(ended) << "no end-of-information code";
    EXPECT_EQ(pixels.size(), static_cast<std::size_t>(image.width * image.height));
    // Pads or truncates so the row copies below stay in range even after a failed count.
    pixels.resize(static_cast<std::size_t>(image.width * image.height));

    image.indices.assign(static_cast<std::size_t>(image.height), std::vector<int>());
    std::vector<int> rowOrder;
    // Interlaced rows arrive as every 8th from 0, every 8th from 4, every 4th from 2, then odd
    // rows: for 32 rows that is 4+4+8+16. The i-th decoded row goes to rowOrder[i].
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : passes)
        for (int y = pass[0]; y < image.height; y += pass[1]) rowOrder.push_back(y);
    for (std::size_t i = 0; i < rowOrder.size(); i++)
        image.indices[static_cast<std::size_t>(rowOrder[i])].assign(pixels.begin() + static_cast<long>(i) * image.width,
                                                                    pixels.begin() +
                                                                        static_cast<long>(i + 1) * image.width);
    return image;
}

// The button as rows of colour letters: W highlight, L light edge, G face,
// S shadow, D dark edge.
std::vector<std::string> buttonRows()
{
    // Each run is a letter and a count, and each row's runs must total 32: "L1 G1 S29 G1" is
    // 1+1+29+1. Six rows, then twenty alike, then six.
    std::vector<std::string> runs = {
        "L1 G1 S29 G1",          "G1 L1 G30", "S1 G1 L1 W1 L25 G2 S1", "S1 G1 W24 L2 G2 S1 D1", "S1 G1 L1 W2 G24 S1 D2",
        "S1 G1 L1 W1 G24 S2 D2",
    };
    for (int y = 6; y <= 25; y++) runs.push_back("S1 G1 L1 W1 G25 S2 D1");
    for (const char* r : {"S1 G1 L2 G24 S3 D1", "S1 G1 L2 G24 S2 D2", "S1 G1 L1 G2 S1 G20 S2 D1 S1 D2", "S1 G3 S25 D3",
                          "S1 G2 S1 D2 S21 D5", "G2 S1 D29"})
        runs.push_back(r);
    std::vector<std::string> rows;
    for (const std::string& row : runs) {
        std::istringstream in(row);
        std::string run, pixels;
        while (in >> run) pixels.append(static_cast<std::size_t>(std::atoi(run.c_str() + 1)), run[0]);
        rows.push_back(pixels);
    }
    return rows;
}

// B marks the arrow.
std::vector<std::string> expectedPicture(char arrow)
{
    std::vector<std::string> rows = buttonRows();
    auto paint = [&](int x, int y) { rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = 'B'; };
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            int d = std::abs(y - 16);
            bool right = (x >= 9 && x <= 13 && y >= 11 && y <= 20) || (y >= 7 && y <= 25 && x >= 14 && x <= 23 - d);
            bool left = (x >= 18 && x <= 22 && y >= 11 && y <= 20) || (y >= 7 && y <= 25 && x >= 8 + d && x <= 17);
            bool up = (y >= 9 && y <= 18 && std::abs(x - 16) <= y - 9) || (y >= 19 && y <= 23 && x >= 11 && x <= 20);
            if ((arrow == 'R' && right) || (arrow == 'L' && left) || (arrow == 'U' && up)) paint(x, y);
        }
    return rows;
}

struct buttonCase {
    const char* name;
    const unsigned char* data;
    std::size_t length;
    char arrow;
    bool greyed;
};

TEST(buttonImages, decodeToTheButtonsDrawn)
{
    const std::map<char, rgb> normal = {{'W', {0xFF, 0xFF, 0xFF}}, {'L', {0xE6, 0xE6, 0xFA}},
                                        {'G', {0xBE, 0xBE, 0xBE}}, {'S', {0x70, 0x80, 0x90}},
                                        {'D', {0x2F, 0x4F, 0x4F}}, {'B', {0x00, 0x00, 0xFF}}};
    const std::map<char, rgb> greyed = {{'W', {0xFF, 0xFF, 0xFF}}, {'L', {0xE0, 0xE0, 0xF8}},
                                        {'G', {0xB8, 0xB8, 0xB8}}, {'S', {0x70, 0x80, 0x90}},
                                        {'D', {0x28, 0x48, 0x48}}, {'B', {0xD8, 0xD8, 0xD8}}};
    // Letter at position i is the colour of palette index i in that kind of file; entries past the
    // sixth must be black.
    const std::string normalOrder = "LGDWSB", greyedOrder = "DBGLWS";

    const buttonCase cases[] = {
        {"next", d_next, d_next_length, 'R', false},
        {"prev", d_prev, d_prev_length, 'L', false},
        {"up", d_up, d_up_length, 'U', false},
        {"next_gr", d_next_gr, d_next_gr_length, 'R', true},
        {"prev_gr", d_prev_gr, d_prev_gr_length, 'L', true},
    };
    for (const buttonCase& c : cases) {
        SCOPED_TRACE(c.name);
        decodedGIF image = decode(c.data, c.length);
        ASSERT_EQ(image.width, 32);
        ASSERT_EQ(image.height, 32);
        EXPECT_TRUE(image.interlaced);

        const auto& colours = c.greyed ? greyed : normal;
        const std::string& order = c.greyed ? greyedOrder : normalOrder;
        for (std::size_t i = 0; i < 256; i++) {
            rgb want = i < order.size() ? colours.at(order[i]) : rgb{0, 0, 0};
            EXPECT_TRUE(image.palette[i] == want) << "colour table entry " << i;
        }

        std::vector<std::string> want = expectedPicture(c.arrow);
        int arrowPixels = 0;
        for (std::size_t y = 0; y < 32; y++) {
            ASSERT_EQ(image.indices[y].size(), 32u);
            for (std::size_t x = 0; x < 32; x++) {
                // Checked first, because only six letters can be looked up in order.
                ASSERT_LT(image.indices[y][x], 6) << "pixel " << x << "," << y;
                char got = order[static_cast<std::size_t>(image.indices[y][x])];
                EXPECT_EQ(got, want[y][x]) << "pixel " << x << "," << y;
                if (want[y][x] == 'B') arrowPixels++;
            }
        }
        EXPECT_EQ(arrowPixels, 150);
    }
}

TEST(buttonImages, rowsOfTheDrawingAreWhole)
{
    for (const std::string& row : buttonRows()) EXPECT_EQ(row.size(), 32u) << row;
    EXPECT_EQ(buttonRows().size(), 32u);
}

}  // namespace
