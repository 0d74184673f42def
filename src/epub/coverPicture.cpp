#include "epub/coverPicture.h"

#include <algorithm>
#include <cstdint>

#include "epub/coverFont.h"
#include "epub/pngImage.h"

namespace quirn {
namespace cover {

namespace {

constexpr int pageWidth = 600;
constexpr int pageHeight = 800;
// The lettering stays within this box, well inside the frame.
constexpr int textLeft = 70;
constexpr int textWidthLimit = pageWidth - 2 * textLeft;
constexpr int textTop = 70;
constexpr int textHeightLimit = pageHeight - 2 * textTop;
constexpr int titleHeightLimit = 400;
constexpr int authorHeightLimit = 150;
// A line of letters is a cell high and one row more apart.
constexpr int linePitch = coverFont::rows + 1;
// The space between title and author, with a short rule in its middle.
constexpr int authorGap = 90;
// Letters are drawn four times finer than the font's own pixels, with the
// stairs of their diagonals smoothed, and then each pixel of the page is
// given the share of ink that falls on it.
constexpr int fine = 4;

// The colours: the ground, the frame and its rule, three shades between
// ground and ink at the letters' edges, and the ink.
constexpr std::uint32_t ground = 0xF4EFE1;
constexpr std::uint32_t frameColour = 0x5B4A2F;
constexpr std::uint32_t inkColour = 0x2B2114;
enum : unsigned char { Ground = 0, Frame = 1, FirstShade = 2, Ink = 5 };

constexpr char32_t ellipsis = 0x2026;

std::uint32_t blend(int share)
{
    std::uint32_t colour = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const int g = static_cast<int>((ground >> shift) & 0xFF);
        const int k = static_cast<int>((inkColour >> shift) & 0xFF);
        colour |= static_cast<std::uint32_t>((g * (4 - share) + k * share + 2) / 4) << shift;
    }
    return colour;
}

int letterAdvance(char32_t c)
{
    return coverFont::letterFor(c).width + coverFont::spacing;
}

// A line of letters, drawn fine: one byte a pixel, nonzero for ink.
struct fineLine {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> ink;
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height &&
               ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] != 0;
    }
};

// Each pixel as four whose corners follow the diagonals its neighbours
// make, so that stairs become slopes while straight strokes stay square.
fineLine doubled(const fineLine& in)
{
    fineLine out;
    out.width = in.width * 2;
    out.height = in.height * 2;
    out.ink.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    for (int y = 0; y < in.height; y++)
        for (int x = 0; x < in.width; x++) {
            const bool p = in.at(x, y), above = in.at(x, y - 1), left = in.at(x - 1, y), right = in.at(x + 1, y),
                       below = in.at(x, y + 1);
            bool corner[4] = {p, p, p, p};
            if (above != below && left != right) {
                if (left == above) corner[0] = left;
                if (above == right) corner[1] = right;
                if (left == below) corner[2] = left;
                if (below == right) corner[3] = right;
            }
            for (int i = 0; i < 4; i++) {
                const std::size_t at = static_cast<std::size_t>(2 * y + i / 2) * static_cast<std::size_t>(out.width) +
                                       static_cast<std::size_t>(2 * x + i % 2);
                out.ink[at] = corner[i] ? 1 : 0;
            }
        }
    return out;
}

// The line drawn fine; a heavier stroke for the title, a slant for the
// author.
fineLine drawLine(const std::u32string& text, bool heavy, bool slanted)
{
    fineLine plain;
    plain.width = std::max(textWidth(text), 1);
    plain.height = coverFont::rows;
    plain.ink.assign(static_cast<std::size_t>(plain.width) * static_cast<std::size_t>(plain.height), 0);
    int x0 = 0;
    for (char32_t c : text) {
        const coverFont::letter l = coverFont::letterFor(c);
        for (int y = 0; y < coverFont::rows; y++)
            for (int x = 0; x < l.width; x++)
                if (l.ink(x, y) && x0 + x < plain.width)
                    plain.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(plain.width) +
                              static_cast<std::size_t>(x0 + x)] = 1;
        x0 += l.width + coverFont::spacing;
    }
    const fineLine smooth = doubled(doubled(plain));
    // The slant leans a fifth of the height, measured from the cell's foot.
    const int lean = slanted ? smooth.height / 5 : 0;
    fineLine out;
    out.width = smooth.width + lean + (heavy ? 1 : 0);
    out.height = smooth.height;
    out.ink.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
    for (int y = 0; y < smooth.height; y++) {
        const int shift = slanted ? (smooth.height - 1 - y) / 5 : 0;
        for (int x = 0; x < smooth.width; x++) {
            if (!smooth.at(x, y)) continue;
            for (int w = 0; w <= (heavy ? 1 : 0); w++)
                out.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                        static_cast<std::size_t>(x + shift + w)] = 1;
        }
    }
    return out;
}

struct page {
    indexedPicture picture;
    page()
    {
        picture.width = pageWidth;
        picture.height = pageHeight;
        picture.palette = {ground, frameColour, blend(1), blend(2), blend(3), inkColour};
        picture.pixels.assign(static_cast<std::size_t>(pageWidth) * pageHeight, Ground);
    }
    void fill(int left, int top, int width, int height, unsigned char colour)
    {
        for (int y = std::max(top, 0); y < std::min(top + height, pageHeight); y++)
            for (int x = std::max(left, 0); x < std::min(left + width, pageWidth); x++)
                picture.pixels[static_cast<std::size_t>(y) * pageWidth + static_cast<std::size_t>(x)] = colour;
    }
    // A frame of THICKNESS around the box.
    void frame(int inset, int thickness)
    {
        fill(inset, inset, pageWidth - 2 * inset, thickness, Frame);
        fill(inset, pageHeight - inset - thickness, pageWidth - 2 * inset, thickness, Frame);
        fill(inset, inset, thickness, pageHeight - 2 * inset, Frame);
        fill(pageWidth - inset - thickness, inset, thickness, pageHeight - 2 * inset, Frame);
    }
    // The line at SCALE page pixels a letter pixel, centred, its cell's top
    // at TOP. Each page pixel takes sixteen samples of the fine drawing.
    void letters(const fineLine& line, int scale, int top)
    {
        const int width = (line.width * scale + fine - 1) / fine;
        const int height = line.height * scale / fine;
        const int left = (pageWidth - width) / 2;
        for (int dy = 0; dy < height; dy++)
            for (int dx = 0; dx < width; dx++) {
                int covered = 0;
                for (int j = 0; j < fine; j++)
                    for (int i = 0; i < fine; i++)
                        if (line.at((2 * (fine * dx + i) + 1) / (2 * scale), (2 * (fine * dy + j) + 1) / (2 * scale)))
                            covered++;
                const int share = (covered * 4 + fine * fine / 2) / (fine * fine);
                const int x = left + dx, y = top + dy;
                if (share == 0 || x < 0 || x >= pageWidth || y < 0 || y >= pageHeight) continue;
                picture.pixels[static_cast<std::size_t>(y) * pageWidth + static_cast<std::size_t>(x)] =
                    static_cast<unsigned char>(share == 4 ? Ink : FirstShade + share - 1);
            }
    }
};

// LINE cut to fit WIDTH, ending in an ellipsis.
void cutToFit(std::u32string& line, int width)
{
    while (!line.empty() && textWidth(line + ellipsis) > width) line.pop_back();
    while (!line.empty() && line.back() == U' ') line.pop_back();
    line += ellipsis;
}

// A block of lines: the largest of SCALES at which TEXT fits WIDTH and
// HEIGHT with no word broken; else the smallest, with what does not fit
// cut off.
struct block {
    std::vector<std::u32string> lines;
    int scale = 0;
    int height() const { return lines.empty() ? 0 : (static_cast<int>(lines.size()) * linePitch - 1) * scale; }
};

block fit(const std::u32string& text, std::initializer_list<int> scales, int width, int height, int reserve)
{
    block b;
    for (int scale : scales) {
        bool broke = false;
        b.scale = scale;
        b.lines = wrap(text, width / scale - reserve, broke);
        if (!broke && b.height() <= height) return b;
    }
    const std::size_t most = static_cast<std::size_t>((height / b.scale + 1) / linePitch);
    if (b.lines.size() > most) {
        b.lines.resize(most);
        if (!b.lines.empty()) cutToFit(b.lines.back(), width / b.scale - reserve);
    }
    return b;
}

void appendUtf8Character(std::u32string& out, std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || i + static_cast<std::size_t>(more) >= text.size()) {
        out += U'?';
        i++;
        return;
    }
    char32_t c = more == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> more));
    for (int k = 1; k <= more; k++) {
        if ((byte(i + static_cast<std::size_t>(k)) & 0xC0) != 0x80) {
            out += U'?';
            i++;
            return;
        }
        c = (c << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3F);
    }
    i += static_cast<std::size_t>(more) + 1;
    out += c;
}

bool referenceByte(char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '#';
}

// The character a reference names, or "?".
char32_t referenced(std::string_view name)
{
    if (name == "amp") return U'&';
    if (name == "lt") return U'<';
    if (name == "gt") return U'>';
    if (name == "quot") return U'"';
    if (name == "apos") return U'\'';
    if (name == "nbsp") return 0xA0;
    if (name.size() < 2 || name[0] != '#') return U'?';
    const bool hex = name[1] == 'x' || name[1] == 'X';
    char32_t value = 0;
    for (std::size_t k = hex ? 2 : 1; k < name.size(); k++) {
        const char d = name[k];
        int digit = -1;
        if (d >= '0' && d <= '9') digit = d - '0';
        if (hex && d >= 'a' && d <= 'f') digit = d - 'a' + 10;
        if (hex && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
        if (digit < 0 || value > 0x10FFFF) return U'?';
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    return value;
}

}  // namespace

std::u32string characters(std::string_view xhtmlText)
{
    std::u32string out;
    std::size_t i = 0;
    while (i < xhtmlText.size()) {
        const char b = xhtmlText[i];
        if (b == '<') {
            const std::size_t end = xhtmlText.find('>', i);
            i = end == std::string_view::npos ? xhtmlText.size() : end + 1;
        } else if (b == '&') {
            // A reference is a name of letters and digits, or "#" and a
            // number, up to ";"; a lone "&" is itself.
            std::size_t end = i + 1;
            while (end < xhtmlText.size() && end - i <= 10 && referenceByte(xhtmlText[end])) end++;
            if (end == i + 1 || end >= xhtmlText.size() || xhtmlText[end] != ';') {
                out += U'&';
                i++;
            } else {
                out += referenced(xhtmlText.substr(i + 1, end - i - 1));
                i = end + 1;
            }
        } else if (b == '\t' || b == '\n' || b == '\r') {
            out += U' ';
            i++;
        } else {
            appendUtf8Character(out, xhtmlText, i);
        }
    }
    // A soft hyphen shows nowhere on a line that is not broken there.
    out.erase(std::remove(out.begin(), out.end(), char32_t{0xAD}), out.end());
    return out;
}

int textWidth(const std::u32string& text)
{
    int width = 0;
    for (char32_t c : text) width += letterAdvance(c);
    return width > 0 ? width - coverFont::spacing : 0;
}

std::vector<std::u32string> wrap(const std::u32string& text, int width, bool& broke)
{
    broke = false;
    std::vector<std::u32string> words;
    std::size_t start = 0;
    bool glueNext = false;
    while (start < text.size()) {
        std::size_t end = text.find(U' ', start);
        if (end == std::u32string::npos) end = text.size();
        std::u32string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        // A dash, an ellipsis or a closing mark standing alone stays with
        // the word before it, an opening mark with the word after it: no
        // line begins or ends with one.
        if (!words.empty() && (glueNext || std::all_of(word.begin(), word.end(), [](char32_t c) {
                                   return std::u32string_view(U"-\u2013\u2014\u2026\u00BB\u201D:;!?").find(c) !=
                                          std::u32string_view::npos;
                               }))) {
            words.back() += char32_t{0xA0};
            words.back() += word;
        } else {
            words.push_back(word);
        }
        glueNext = std::all_of(word.begin(), word.end(), [](char32_t c) { return c == 0xAB || c == 0x201C; });
    }

    std::vector<std::u32string> lines;
    std::u32string line;
    for (std::u32string& word : words) {
        if (!line.empty() && textWidth(line + U' ' + word) <= width) {
            line += U' ';
            line += word;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        // A word too wide for a line of its own is broken between letters.
        while (textWidth(word) > width && word.size() > 1) {
            std::size_t fits = 1;
            while (fits < word.size() && textWidth(word.substr(0, fits + 1)) <= width) fits++;
            lines.push_back(word.substr(0, fits));
            word.erase(0, fits);
            broke = true;
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string picture(const std::string& title, const std::string& author)
{
    page p;
    p.frame(28, 5);
    p.frame(42, 1);

    // The author leans, so its lines keep room for the slant.
    constexpr int slantRoom = coverFont::rows / 5 + 1;
    // More letters than the page holds at the smallest scale are cut off
    // before the wrapping, which need not see the rest of a very long text.
    constexpr std::size_t mostLetters = 2000;
    std::u32string titleText = characters(title), authorText = characters(author);
    if (titleText.size() > mostLetters) titleText.resize(mostLetters);
    if (authorText.size() > mostLetters) authorText.resize(mostLetters);
    const block titleBlock = fit(titleText, {6, 5, 4, 3, 2}, textWidthLimit, titleHeightLimit, 1);
    const block authorBlock = fit(authorText, {3, 2}, textWidthLimit, authorHeightLimit, slantRoom);
    int height = titleBlock.height();
    if (!authorBlock.lines.empty()) height += authorGap + authorBlock.height();
    int y = textTop + (textHeightLimit - height) * 2 / 5;
    for (const std::u32string& line : titleBlock.lines) {
        p.letters(drawLine(line, true, false), titleBlock.scale, y);
        y += linePitch * titleBlock.scale;
    }
    if (!authorBlock.lines.empty()) {
        y += authorGap - titleBlock.scale;
        p.fill(pageWidth / 2 - 60, y - authorGap / 2 - 1, 120, 3, Frame);
        for (const std::u32string& line : authorBlock.lines) {
            p.letters(drawLine(line, false, true), authorBlock.scale, y);
            y += linePitch * authorBlock.scale;
        }
    }
    return pngFile(p.picture);
}

}  // namespace cover
}  // namespace quirn
