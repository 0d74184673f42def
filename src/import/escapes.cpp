// Brackets, underscores and backslashes that are text, written so that no
// format reads them as a note, italics or mathematics; underscores that pair
// within their paragraph stay italics.
#include "import/conventionRules.h"

namespace quirn {
namespace importRules {

const std::string escapeDeclaration = "<><><>Special:Text escapes<><><>";

namespace {

bool isEscaped(char c)
{
    return c == '[' || c == ']' || c == '_' || c == '\\';
}

bool isBlankByte(char c)
{
    return c == ' ' || c == '\n';
}

bool alphanumericAt(const std::string& text, std::size_t i)
{
    return i < text.size() && isAlphanumeric(static_cast<unsigned char>(text[i]));
}

}  // namespace

std::string escapedText(const std::string& text)
{
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (isEscaped(c)) result += '\\';
        result += c;
    }
    return result;
}

std::vector<std::string> escapedLines(std::vector<std::string> lines)
{
    for (auto& line : lines) line = escapedText(line);
    return lines;
}

std::string describedMark(const unpairedMark& mark)
{
    return "line " + std::to_string(mark.raw + 1) + ": " + mark.text;
}

std::vector<bool> italicMarks(const std::string& text)
{
    std::vector<bool> marks(text.size(), false);
    std::size_t open = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '_') continue;
        const bool hasBefore = i > 0 && !isBlankByte(text[i - 1]);
        const bool hasAfter = i + 1 < text.size() && !isBlankByte(text[i + 1]);
        // "air_1" and "d_{te}" are names and subscripts, not italics.
        if (i > 0 && alphanumericAt(text, i - 1) && alphanumericAt(text, i + 1)) continue;
        if (hasAfter && text[i + 1] == '{') continue;
        // A row of underscores is a line to write on.
        if ((hasBefore && text[i - 1] == '_') || (hasAfter && text[i + 1] == '_')) continue;
        if (open < text.size() && hasBefore) {
            marks[open] = true;
            marks[i] = true;
            open = text.size();
        } else if (hasAfter) {
            open = i;
        }
    }
    return marks;
}

std::string laidOutText(const std::string& text)
{
    const std::vector<bool> marks = italicMarks(text);
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isEscaped(text[i]) && !marks[i]) result += '\\';
        result += text[i];
    }
    return result;
}

}  // namespace importRules
}  // namespace quirn
