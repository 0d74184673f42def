#include "text/singleQuotes.h"

#include "text/bytes.h"

namespace quirn {
namespace singleQuotes {

namespace {

bool isLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

unsigned char lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// What may stand just before a quote that opens: nothing of a word.
bool opensAfter(unsigned char c)
{
    switch (c) {
    case ' ':
    case '\t':
    case '(':
    case '[':
    case '{':
    case '"':
    case '-':
    case '_':
    case '/':
    case 0xAB:  // a guillemet
    case 0xA0:  // a no-break space
        return true;
    default: return false;
    }
}

// The words that are written with a leading apostrophe for the letters
// they have lost; read in lower case, followed by no further letter.
constexpr std::string_view elisions[] = {"tis",    "twas",   "twere", "twill", "twould", "twixt", "em",   "neath",
                                         "gainst", "mongst", "midst", "tween", "cept",   "bout",  "nough"};

bool isElision(std::string_view line, std::size_t from)
{
    std::size_t end = from;
    while (end < line.size() && isLetter(static_cast<unsigned char>(line[end]))) end++;
    const std::size_t length = end - from;
    for (std::string_view word : elisions) {
        if (word.size() != length) continue;
        bool same = true;
        for (std::size_t i = 0; i < length && same; i++)
            same = lower(static_cast<unsigned char>(line[from + i])) == static_cast<unsigned char>(word[i]);
        if (same) return true;
    }
    return false;
}

// A year written short: two digits, then no further digit ('90s, '45).
bool isShortYear(std::string_view line, std::size_t from)
{
    return from + 1 < line.size() && isDigit(static_cast<unsigned char>(line[from])) &&
           isDigit(static_cast<unsigned char>(line[from + 1])) &&
           (from + 2 == line.size() || !isDigit(static_cast<unsigned char>(line[from + 2])));
}

}  // namespace

bool opens(std::string_view line, std::size_t at)
{
    if (at >= line.size()) return false;
    if (at > 0 && !opensAfter(static_cast<unsigned char>(line[at - 1]))) return false;
    const std::size_t next = at + 1;
    if (next >= line.size()) return false;
    const auto following = static_cast<unsigned char>(line[next]);
    // What a quotation may start with: a word, a number, an ellipsis, a
    // dash, a double quote inside it, an italics mark or a bracket.
    const bool startsSomething = isLetter(following) || isDigit(following) || following == '.' || following == '-' ||
                                 following == '"' || following == '_' || following == '(' || following == '[';
    if (!startsSomething) return false;
    if (isLetter(following) && isElision(line, next)) return false;
    if (isShortYear(line, next)) return false;
    return true;
}

}  // namespace singleQuotes
}  // namespace quirn
