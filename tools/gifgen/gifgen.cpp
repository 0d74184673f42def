// Draws the five navigation buttons of the HTML document set and writes them
// as GIF87a files in C++ arrays: the source of src/html/buttonImages.cpp.
//
//   gifgen            writes the source text to the standard output
//   gifgen FILE       writes it to FILE
//
// Each image is a 32 by 32 interlaced picture with a 256-entry colour table
// (six colours, then black), LZW-coded with a minimum code size of 8 into a
// single data sub-block. The encoder is plain greedy LZW with one clear code
// at the start; each picture codes to about 220 bytes, under the 255 a
// sub-block can hold, and the program refuses to write anything if one does
// not fit.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int side = 32;

// Roles of the colours in the picture.
enum role { W, L, G, S, D, B, roleCount };

struct rgb {
    unsigned char r, g, b;
};

using picture = std::vector<std::vector<role>>;  // [row][column]

// The button without its arrow: runs of one colour, left to right.
picture drawButton()
{
    struct run {
        role colour;
        int count;
    };
    auto rowOf = [](std::initializer_list<run> runs) {
        std::vector<role> row;
        for (const run& r : runs) row.insert(row.end(), static_cast<std::size_t>(r.count), r.colour);
        if (row.size() != side) {
            std::cerr << "gifgen: a button row is " << row.size() << " pixels wide\n";
            std::exit(1);
        }
        return row;
    };
    picture p;
    p.push_back(rowOf({{L, 1}, {G, 1}, {S, 29}, {G, 1}}));
    p.push_back(rowOf({{G, 1}, {L, 1}, {G, 30}}));
    p.push_back(rowOf({{S, 1}, {G, 1}, {L, 1}, {W, 1}, {L, 25}, {G, 2}, {S, 1}}));
    p.push_back(rowOf({{S, 1}, {G, 1}, {W, 24}, {L, 2}, {G, 2}, {S, 1}, {D, 1}}));
    p.push_back(rowOf({{S, 1}, {G, 1}, {L, 1}, {W, 2}, {G, 24}, {S, 1}, {D, 2}}));
    p.push_back(rowOf({{S, 1}, {G, 1}, {L, 1}, {W, 1}, {G, 24}, {S, 2}, {D, 2}}));
    for (int y = 6; y <= 25; y++) p.push_back(rowOf({{S, 1}, {G, 1}, {L, 1}, {W, 1}, {G, 25}, {S, 2}, {D, 1}}));
    p.push_back(rowOf({{S, 1}, {G, 1}, {L, 2}, {G, 24}, {S, 3}, {D, 1}}));
    p.push_back(rowOf({{S, 1}, {G, 1}, {L, 2}, {G, 24}, {S, 2}, {D, 2}}));
    p.push_back(rowOf({{S, 1}, {G, 1}, {L, 1}, {G, 2}, {S, 1}, {G, 20}, {S, 2}, {D, 1}, {S, 1}, {D, 2}}));
    p.push_back(rowOf({{S, 1}, {G, 3}, {S, 25}, {D, 3}}));
    p.push_back(rowOf({{S, 1}, {G, 2}, {S, 1}, {D, 2}, {S, 21}, {D, 5}}));
    p.push_back(rowOf({{G, 2}, {S, 1}, {D, 29}}));
    return p;
}

enum arrow { Right, Left, Up };

picture drawArrowButton(arrow direction)
{
    picture p = drawButton();
    auto paint = [&](int x, int y) {
        if (direction == Left) x = side - 1 - x;  // the right arrow mirrored
        p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = B;
    };
    if (direction == Up) {
        for (int y = 9; y <= 18; y++)
            for (int x = 16 - (y - 9); x <= 16 + (y - 9); x++) paint(x, y);
        for (int y = 19; y <= 23; y++)
            for (int x = 11; x <= 20; x++) paint(x, y);
    } else {
        for (int y = 11; y <= 20; y++)
            for (int x = 9; x <= 13; x++) paint(x, y);
        for (int y = 7; y <= 25; y++)
            for (int x = 14; x <= 14 + (9 - std::abs(y - 16)); x++) paint(x, y);
    }
    return p;
}

// A colour table: the colour of each role, and the order of the roles in
// the table's first six entries.
struct palette {
    rgb colour[roleCount];
    role order[roleCount];
};

const palette normal = {{{0xFF, 0xFF, 0xFF},
                         {0xE6, 0xE6, 0xFA},
                         {0xBE, 0xBE, 0xBE},
                         {0x70, 0x80, 0x90},
                         {0x2F, 0x4F, 0x4F},
                         {0x00, 0x00, 0xFF}},
                        {L, G, D, W, S, B}};

const palette greyed = {{{0xFF, 0xFF, 0xFF},
                         {0xE0, 0xE0, 0xF8},
                         {0xB8, 0xB8, 0xB8},
                         {0x70, 0x80, 0x90},
                         {0x28, 0x48, 0x48},
                         {0xD8, 0xD8, 0xD8}},
                        {D, B, G, L, W, S}};

// Collects codes of varying width, least significant bit first.
class bitPacker {
public:
    void put(int code, int width)
    {
        buffer |= static_cast<unsigned long>(code) << filled;
        filled += width;
        while (filled >= 8) {
            bytes.push_back(static_cast<unsigned char>(buffer & 0xFF));
            buffer >>= 8;
            filled -= 8;
        }
    }
    std::vector<unsigned char> finish()
    {
        if (filled > 0) bytes.push_back(static_cast<unsigned char>(buffer & 0xFF));
        buffer = 0;
        filled = 0;
        return std::move(bytes);
    }

private:
    unsigned long buffer = 0;
    int filled = 0;
    std::vector<unsigned char> bytes;
};

std::vector<unsigned char> lzwEncode(const std::vector<unsigned char>& pixels, int minimumCodeSize)
{
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    std::map<std::pair<int, unsigned char>, int> table;
    int nextCode = endCode + 1;
    int width = minimumCodeSize + 1;
    bitPacker out;
    out.put(clearCode, width);
    int prefix = pixels.front();
    for (std::size_t i = 1; i < pixels.size(); i++) {
        auto key = std::make_pair(prefix, pixels[i]);
        auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        out.put(prefix, width);
        if (nextCode < 4096) {
            int assigned = nextCode++;
            table[key] = assigned;
            // The decoder makes each entry one code later than we do, so its
            // codes widen only after the entry numbered 2^width exists here.
            if (assigned == (1 << width) && width < 12) width++;
        }
        prefix = pixels[i];
    }
    out.put(prefix, width);
    out.put(endCode, width);
    return out.finish();
}

std::vector<unsigned char> encodeGIF(const picture& p, const palette& colours)
{
    std::vector<unsigned char> gif;
    auto bytes = [&gif](std::initializer_list<int> values) {
        for (int v : values) gif.push_back(static_cast<unsigned char>(v));
    };
    for (char c : std::string("GIF87a")) gif.push_back(static_cast<unsigned char>(c));
    bytes({side, 0, side, 0, 0xE7, 0, 0});
    int index[roleCount];
    for (int entry = 0; entry < 256; entry++) {
        if (entry < roleCount) {
            const rgb& c = colours.colour[colours.order[entry]];
            bytes({c.r, c.g, c.b});
            index[colours.order[entry]] = entry;
        } else {
            bytes({0, 0, 0});
        }
    }
    bytes({0x2C, 0, 0, 0, 0, side, 0, side, 0, 0x40});

    // Interlaced row order: every eighth row from 0, every eighth from 4,
    // every fourth from 2, then every second from 1.
    std::vector<unsigned char> pixels;
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : passes)
        for (int y = pass[0]; y < side; y += pass[1])
            for (int x = 0; x < side; x++)
                pixels.push_back(
                    static_cast<unsigned char>(index[p[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]]));

    const int minimumCodeSize = 8;
    std::vector<unsigned char> data = lzwEncode(pixels, minimumCodeSize);
    if (data.size() > 255) {
        std::cerr << "gifgen: the code stream is " << data.size() << " bytes, more than one sub-block holds\n";
        std::exit(1);
    }
    bytes({minimumCodeSize, static_cast<int>(data.size())});
    gif.insert(gif.end(), data.begin(), data.end());
    bytes({0, 0x3B});
    return gif;
}

void writeArray(std::ostream& out, const char* name, const std::vector<unsigned char>& data)
{
    out << "\nconst unsigned char " << name << "[] = {";
    for (std::size_t i = 0; i < data.size(); i++) {
        out << (i % 12 == 0 ? "\n    " : " ");
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X,", data[i]);
        out << hex;
    }
    out << "\n};\nconst std::size_t " << name << "_length = sizeof " << name << ";\n";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::cerr << "usage: gifgen [FILE]\n";
        return 2;
    }
    std::ostringstream text;
    text << "// The navigation buttons of the HTML document set, each a complete GIF\n"
            "// file. Generated by tools/gifgen from its drawing of the buttons; run it\n"
            "// again rather than editing these numbers.\n"
            "#include \"html/buttonImages.h\"\n"
            "\nnamespace quirn {\n";
    writeArray(text, "d_next", encodeGIF(drawArrowButton(Right), normal));
    writeArray(text, "d_next_gr", encodeGIF(drawArrowButton(Right), greyed));
    writeArray(text, "d_prev", encodeGIF(drawArrowButton(Left), normal));
    writeArray(text, "d_prev_gr", encodeGIF(drawArrowButton(Left), greyed));
    writeArray(text, "d_up", encodeGIF(drawArrowButton(Up), normal));
    text << "\n}  // namespace quirn\n";

    if (argc == 2) {
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file << text.str();
        file.close();
        if (!file) {
            std::cerr << "gifgen: cannot write " << argv[1] << "\n";
            return 1;
        }
    } else {
        std::cout << text.str();
        std::cout.flush();
        if (!std::cout) return 1;
    }
    return 0;
}
