#include "epub/xhtmlText.h"

namespace quirn {
namespace xhtml {

namespace {

// What each byte needs: nothing, a reference, caret notation or two bytes of
// UTF-8.
enum : unsigned char { Copied, Reference, Caret, Wide };

struct byteKinds {
    unsigned char kind[256];
};

constexpr byteKinds makeKinds(bool attribute, bool markup)
{
    byteKinds table{};
    for (int b = 0; b < 256; b++) {
        if (b < 0x20 || (b >= 0x7F && b < 0xA0))
            table.kind[b] = Caret;
        else if (b >= 0xA0)
            table.kind[b] = Wide;
        else
            table.kind[b] = Copied;
    }
    table.kind[static_cast<unsigned char>('\t')] = Copied;
    table.kind[static_cast<unsigned char>('\n')] = Copied;
    if (!markup) {
        table.kind[static_cast<unsigned char>('&')] = Reference;
        table.kind[static_cast<unsigned char>('<')] = Reference;
        table.kind[static_cast<unsigned char>('>')] = Reference;
        if (attribute) table.kind[static_cast<unsigned char>('"')] = Reference;
    }
    return table;
}

constexpr byteKinds textKinds = makeKinds(false, false);
constexpr byteKinds attributeKinds = makeKinds(true, false);
constexpr byteKinds markupKinds = makeKinds(false, true);

void appendCaret(std::string& out, unsigned char b)
{
    if (b >= 0x80) {
        out += "M-";
        b = static_cast<unsigned char>(b - 0x80);
    }
    out += '^';
    out += b == 0x7F ? '?' : static_cast<char>(b + 0x40);
}

void append(std::string& out, std::string_view text, const byteKinds& kinds)
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs that need nothing go over at once.
        std::size_t end = i;
        while (end < n && kinds.kind[s[end]] == Copied) end++;
        out.append(text.data() + i, end - i);
        if (end == n) break;
        const unsigned char b = s[end];
        switch (kinds.kind[b]) {
        case Reference: out += b == '&' ? "&amp;" : b == '<' ? "&lt;" : b == '>' ? "&gt;" : "&quot;"; break;
        case Caret: appendCaret(out, b); break;
        default: appendCharacter(out, b); break;
        }
        i = end + 1;
    }
}

}  // namespace

void appendCharacter(std::string& out, unsigned char c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
        return;
    }
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

bool copiedAsText(unsigned char b)
{
    return textKinds.kind[b] == Copied;
}

void appendText(std::string& out, std::string_view text)
{
    append(out, text, textKinds);
}

void appendAttribute(std::string& out, std::string_view text)
{
    append(out, text, attributeKinds);
}

void appendMarkup(std::string& out, std::string_view text)
{
    append(out, text, markupKinds);
}

}  // namespace xhtml
}  // namespace quirn
