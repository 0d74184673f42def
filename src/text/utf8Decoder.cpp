#include "text/utf8Decoder.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "text/printable.h"

namespace quirn {

namespace {

const char* const notUTF8Message = "Not UTF-8; read as ISO 8859-1.";

// The first byte from 0x80 up in [p, end), or end. Eight bytes at a time:
// running text is mostly ASCII, and this loop is what most bytes see.
const unsigned char* skipASCII(const unsigned char* p, const unsigned char* end)
{
    const std::uint64_t highBits = 0x8080808080808080ull;
    while (end - p >= 16) {
        std::uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, 8);
        if ((a | b) & highBits) break;
        p += 16;
    }
    while (end - p >= 8) {
        std::uint64_t a;
        std::memcpy(&a, p, 8);
        if (a & highBits) break;
        p += 8;
    }
    while (p < end && *p < 0x80) p++;
    return p;
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Reads the multi-byte sequence at p (whose first byte is from 0x80 up).
// Returns its length and its code point, or 0 when it is not well-formed:
// a byte that cannot begin a sequence, a missing continuation byte (also
// at the end of the line), an overlong form, a surrogate or a code point
// past U+10FFFF. The ranges for the second byte are what rule out the last
// three.
std::size_t readSequence(const unsigned char* p, const unsigned char* end, char32_t& codePoint)
{
    const unsigned lead = p[0];
    const std::ptrdiff_t left = end - p;
    if (lead < 0xC2) return 0;  // a continuation byte, or C0/C1: overlong
    if (lead < 0xE0) {
        if (left < 2 || !isContinuation(p[1])) return 0;
        codePoint = ((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        return 2;
    }
    if (lead < 0xF0) {
        if (left < 3) return 0;
        const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;   // E0 80..9F: overlong
        const unsigned high = lead == 0xED ? 0x9F : 0xBF;  // ED A0..BF: surrogates
        if (p[1] < low || p[1] > high || !isContinuation(p[2])) return 0;
        codePoint = ((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        return 3;
    }
    if (lead < 0xF5) {
        if (left < 4) return 0;
        const unsigned low = lead == 0xF0 ? 0x90 : 0x80;   // F0 80..8F: overlong
        const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;  // F4 90..: past U+10FFFF
        if (p[1] < low || p[1] > high || !isContinuation(p[2]) || !isContinuation(p[3])) return 0;
        codePoint = ((lead & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
        return 4;
    }
    return 0;  // F5..FF never occur
}

// Whether [p, end) is well-formed; true for nothing at all.
bool wellFormed(const unsigned char* p, const unsigned char* end)
{
    for (;;) {
        p = skipASCII(p, end);
        if (p == end) return true;
        char32_t codePoint;
        const std::size_t length = readSequence(p, end, codePoint);
        if (length == 0) return false;
        p += length;
    }
}

struct convention {
    const char* text;  // null: no convention, ask the transliteration
    unsigned char length;
};

// The punctuation block U+2000 to U+206F, where most typographic
// characters live.
constexpr char32_t punctuationFirst = 0x2000;
// clang-format off
const convention punctuation[0x70] = {
    // U+2000..U+200A: en quad to hair space; U+200B..U+200D: zero-width
    // space and (non-)joiner; U+200E, U+200F: direction marks, as invisible.
    {" ", 1}, {" ", 1}, {" ", 1}, {" ", 1}, {" ", 1}, {" ", 1}, {" ", 1}, {" ", 1},
    {" ", 1}, {" ", 1}, {" ", 1}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0},
    // U+2010..U+2013: hyphen, non-breaking hyphen, figure dash, en dash;
    // U+2014, U+2015: em dash, horizontal bar; U+2018..U+201B single and
    // U+201C..U+201F double quotation marks, low-9 and reversed ones too.
    {"-", 1}, {"-", 1}, {"-", 1}, {"-", 1}, {"--", 2}, {"--", 2}, {nullptr, 0}, {nullptr, 0},
    {"'", 1}, {"'", 1}, {"'", 1}, {"'", 1}, {"\"", 1}, {"\"", 1}, {"\"", 1}, {"\"", 1},
    // U+2026: horizontal ellipsis; U+202F: narrow no-break space.
    {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {"...", 3}, {nullptr, 0},
    {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {" ", 1},
    // U+2032: prime.
    {nullptr, 0}, {nullptr, 0}, {"'", 1}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0},
    {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0},
    {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0},
    {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0},
    {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0},
    // U+205F: medium mathematical space; U+2060: word joiner; U+2061..U+2064:
    // invisible mathematical operators.
    {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {" ", 1},
    {"", 0}, {"", 0}, {"", 0}, {"", 0}, {"", 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0},
};
// clang-format on

// Whether the convention for a character outside ISO 8859-1 is one of the
// etext's own ways of writing it (quotation marks, dashes, the ellipsis,
// spaces and the invisible characters), which a text in ISO 8859-1 writes
// alike: no change worth a word.
bool isTypographic(char32_t codePoint)
{
    if (codePoint >= punctuationFirst && codePoint < punctuationFirst + 0x70) return codePoint != 0x2032;  // prime
    return codePoint == 0x1680 || codePoint == 0x3000 || codePoint == 0xFEFF;
}

// The etext convention for a character outside ISO 8859-1, where it
// differs from (or is surer than) the transliteration.
convention conventionFor(char32_t codePoint)
{
    if (codePoint >= punctuationFirst && codePoint < punctuationFirst + 0x70)
        return punctuation[codePoint - punctuationFirst];
    switch (codePoint) {
    case 0x0152: return {"OE", 2};
    case 0x0153: return {"oe", 2};
    case 0x1680:  // ogham space mark
    case 0x3000:  // ideographic space
        return {" ", 1};
    case 0xFEFF:  // byte-order mark inside the text: a zero-width no-break space
        return {"", 0};
    // Question marks of other forms: the transliteration writes them as "?",
    // which would read as "no form at all".
    case 0xFE16:
    case 0xFE56:
    case 0xFF1F: return {"?", 1};
    default: return {nullptr, 0};
    }
}

}  // namespace

utf8Decoder::utf8Decoder()
    : converter(iconv_open("ISO-8859-1//TRANSLIT", "UTF-8")),
      richLocale(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))),
      plainLocale(newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr)))
{
    if (richLocale == nullptr) richLocale = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
}

utf8Decoder::~utf8Decoder()
{
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
    if (richLocale != nullptr) freelocale(richLocale);
    if (plainLocale != nullptr) freelocale(plainLocale);
}

namespace {

// The line without its frame: the byte-order mark at the start of a text
// and the CR of a CRLF line end.
std::string_view content(std::string_view line, bool firstLine)
{
    if (firstLine && line.size() >= 3 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.remove_prefix(3);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

const unsigned char* bytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

void utf8Decoder::decode(std::string_view line, bool firstLine, std::string& out, std::vector<decodeFinding>& findings)
{
    line = content(line, firstLine);
    const unsigned char* begin = bytesOf(line);
    const unsigned char* end = begin + line.size();
    const unsigned char* firstHigh = skipASCII(begin, end);
    if (firstHigh == end) {
        out.assign(line);
        return;
    }
    out.clear();
    out.reserve(line.size());
    out.append(line.data(), static_cast<std::size_t>(firstHigh - begin));
    changed.codePoint = 0;
    if (!decodeTail(firstHigh, end, out)) {
        out.assign(line);
        findings.push_back({notUTF8Message});
        return;
    }
    reportChanged(findings);
}

std::string utf8Decoder::decode(std::string_view line, bool firstLine, std::vector<decodeFinding>& findings)
{
    std::string out;
    decode(line, firstLine, out, findings);
    return out;
}

void utf8Decoder::decodeInPlace(std::string& line, bool firstLine, std::vector<decodeFinding>& findings)
{
    const std::string_view rest = content(line, firstLine);
    const std::size_t skipped = static_cast<std::size_t>(rest.data() - line.data());
    line.resize(skipped + rest.size());
    if (skipped != 0) line.erase(0, skipped);
    const unsigned char* begin = bytesOf(line);
    const unsigned char* end = begin + line.size();
    const unsigned char* firstHigh = skipASCII(begin, end);
    if (firstHigh == end) return;
    scratch.clear();
    scratch.reserve(line.size());
    scratch.append(line.data(), static_cast<std::size_t>(firstHigh - begin));
    changed.codePoint = 0;
    if (!decodeTail(firstHigh, end, scratch)) {
        findings.push_back({notUTF8Message});  // the line stays as it came
        return;
    }
    line.swap(scratch);
    reportChanged(findings);
}

bool utf8Decoder::decodeTail(const unsigned char* p, const unsigned char* end, std::string& out)
{
    while (p < end) {
        const unsigned char* high = skipASCII(p, end);
        if (high != p) {
            out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(high - p));
            p = high;
            if (p == end) break;
        }
        // Letters of ISO 8859-1 (C2 and C3 lead bytes) straight away: they are
        // most of what is not ASCII in European texts.
        if ((*p == 0xC2 || *p == 0xC3) && end - p >= 2 && isContinuation(p[1])) {
            out.push_back(static_cast<char>(((*p & 0x1Fu) << 6) | (p[1] & 0x3Fu)));
            p += 2;
            continue;
        }
        char32_t codePoint;
        const std::size_t length = readSequence(p, end, codePoint);
        if (length == 0) return false;
        if (codePoint < 0x100)
            out.push_back(static_cast<char>(codePoint));
        else
            appendForm(codePoint, p, length, out);
        p += length;
    }
    return true;
}

void utf8Decoder::appendForm(char32_t codePoint, const unsigned char* bytes, std::size_t length, std::string& out)
{
    const convention written = conventionFor(codePoint);
    if (written.text != nullptr) {
        out.append(written.text, written.length);
        if (!isTypographic(codePoint)) noteChanged(codePoint, std::string_view(written.text, written.length));
        return;
    }
    cachedForm& slot = cache[codePoint % cache.size()];
    if (slot.codePoint != codePoint) {
        slot.codePoint = codePoint;
        slot.hasForm = transliterate(bytes, length, slot.text);
    }
    if (slot.hasForm) {
        out += slot.text;
        noteChanged(codePoint, slot.text);
    } else {
        out.push_back('?');
        noteChanged(codePoint, "?");
    }
}

void utf8Decoder::noteChanged(char32_t codePoint, std::string_view form)
{
    if (changed.codePoint != 0) return;
    changed.codePoint = codePoint;
    changed.text.assign(form);
}

bool utf8Decoder::transliterate(const unsigned char* bytes, std::size_t length, std::string& text)
{
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    // The locales are the program's own, never the user's, so that a text
    // converts the same everywhere; the richer one first. A lone "?" is what
    // the converter writes for a character it has no form for.
    const locale_t locales[2] = {richLocale, plainLocale};
    for (locale_t locale : locales) {
        if (locale == nullptr) continue;
        char in[4];
        std::memcpy(in, bytes, length);
        char out[64];
        char* inPointer = in;
        char* outPointer = out;
        std::size_t inLeft = length;
        std::size_t outLeft = sizeof out;
        const locale_t previous = uselocale(locale);
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const std::size_t result = iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft);
        uselocale(previous);
        if (result == static_cast<std::size_t>(-1) || inLeft != 0) continue;
        const std::size_t written = static_cast<std::size_t>(outPointer - out);
        if (written == 1 && out[0] == '?') continue;
        text.assign(out, written);
        return true;
    }
    return false;
}

void utf8Decoder::reportChanged(std::vector<decodeFinding>& findings)
{
    if (changed.codePoint == 0) return;
    char code[16];
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(changed.codePoint));
    std::string message = "Character U+";
    message += code;
    message += " has no ISO 8859-1 form; ";
    if (changed.text.empty()) {
        message += "left out.";
    } else {
        // The run reads UTF-8, so its messages are in UTF-8 too: a form
        // may be a Latin-1 letter (U+01E3 becomes the byte of ae).
        message += "written as ";
        message += printable::asUTF8(changed.text);
        message += '.';
    }
    findings.push_back({std::move(message)});
}

bool isValidUTF8(std::string_view text)
{
    return wellFormed(bytesOf(text), bytesOf(text) + text.size());
}

bool looksLikeUTF8(std::string_view text)
{
    const unsigned char* end = bytesOf(text) + text.size();
    const unsigned char* firstHigh = skipASCII(bytesOf(text), end);
    return firstHigh != end && wellFormed(firstHigh, end);
}

void utf8Detector::feed(std::string_view line)
{
    if (state == verdict::notUTF8) return;
    const unsigned char* end = bytesOf(line) + line.size();
    const unsigned char* firstHigh = skipASCII(bytesOf(line), end);
    if (firstHigh == end) return;
    state = wellFormed(firstHigh, end) ? verdict::utf8 : verdict::notUTF8;
}

}  // namespace quirn
