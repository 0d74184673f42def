// Byte helpers, line cleaning and the writers of centred lines, rules and
// wrapped paragraphs.
#include <algorithm>

#include "import/importRules.h"

namespace quirn {
namespace importRules {

// Each string is the name a rule carries in the import's report; the first four match the four
// flags that cleanLine sets.
const char* const ruleCarriageReturns = "carriage returns removed";
const char* const ruleNoBreakSpaces = "no-break spaces as blanks";
const char* const ruleTabs = "tabs expanded";
const char* const ruleTrailingBlanks = "trailing blanks removed";
const char* const ruleLicenceHeader = "licence header as prologue";
const char* const ruleLicenceFooter = "licence footer as epilogue";
const char* const ruleTitleAuthor = "title and author centred";
const char* const ruleRepeatedTitle = "repeated title and author dropped";
const char* const ruleHeadings = "chapter headings";
const char* const ruleContents = "tables of contents";
const char* const ruleParagraphs = "paragraphs re-wrapped";
const char* const ruleStrayBlanks = "stray leading blanks dropped";
const char* const ruleRagged = "ragged passages";
const char* const ruleQuotations = "quotations";
const char* const ruleCentred = "centred lines";
const char* const ruleTables = "tables";

namespace {

// The multiplication and division signs sit inside the ISO 8859-1 letter ranges, so the letter
// tests below leave them out by code.
constexpr unsigned char multiplication = 0xD7;
constexpr unsigned char division = 0xF7;
// Tab stops fall every eight columns, counted from the start of the line.
constexpr std::size_t tabInterval = 8;
constexpr unsigned char noBreakSpace = 0xA0;

}  // namespace

bool isUpperLetter(unsigned char c)
{
    // Upper-case letters are A–Z and the Latin-1 range 0xC0–0xDE.
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != multiplication);
}

bool isLetter(unsigned char c)
{
    // Lower-case letters are a–z and everything from 0xDF up. 0xAA, 0xB5 and 0xBA also count as
    // letters, though neither case function changes them.
    return isUpperLetter(c) || (c >= 'a' && c <= 'z') || (c >= 0xDF && c != division) || c == 0xAA || c == 0xB5 ||
           c == 0xBA;
}

bool isAlphanumeric(unsigned char c)
{
    return isLetter(c) || isDigit(c);
}

unsigned char lowerLetter(unsigned char c)
{
    // A Latin-1 upper-case letter and its lower-case form are 0x20 apart, so 'E' 0x45 becomes 'e'
    // 0x65, and 0xC9 becomes 0xE9.
    return isUpperLetter(c) ? static_cast<unsigned char>(c + 0x20) : c;
}

unsigned char upperLetter(unsigned char c)
{
    // The lower-case range stops at 0xFE and starts at 0xE0, so 0xDF and 0xFF stay as they are:
    // nothing 0x20 below them is their upper-case form.
    const bool lower = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != division);
    return lower ? static_cast<unsigned char>(c - 0x20) : c;
}

std::size_t indentOf(const std::string& line)
{
    std::size_t p = line.find_first_not_of(' ');
    // A line of blanks alone gives its whole length as its indent, and an empty line gives 0.
    return p == std::string::npos ? line.size() : p;
}

std::string contentOf(const std::string& line)
{
    std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    std::size_t last = line.find_last_not_of(' ');
    return line.substr(first, last - first + 1);
}

std::string normalized(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (unsigned char c : text) {
        // Example: "Pride & Prejudice!" gives "prideandprejudice".
        if (isAlphanumeric(c))
            result += static_cast<char>(lowerLetter(c));
        else if (c == '&')
            result += "and";
    }
    return result;
}

bool hasInnerGap(const std::string& line)
{
    std::size_t first = line.find_first_not_of(' ');
    std::size_t last = line.find_last_not_of(' ');
    if (first == std::string::npos) return false;
    // The search starts at the first non-blank, so the indent is no gap. Requiring the gap before
    // the last non-blank keeps trailing blanks out: "A   B" is true, "AB   " is false.
    std::size_t gap = line.find("   ", first);
    return gap != std::string::npos && gap < last;
}

std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t p = 0;
    while (true) {
        p = text.find_first_not_of(' ', p);
        if (p == std::string::npos) break;
        // Only ' ' separates words, so a blank or empty text has no words.
        std::size_t e = text.find(' ', p);
        if (e == std::string::npos) e = text.size();
        words.push_back(text.substr(p, e - p));
        p = e;
    }
    return words;
}

std::string singleSpaced(const std::string& content)
{
    std::string result;
    for (const auto& word : wordsOf(content)) {
        if (!result.empty()) result += ' ';
        result += word;
    }
    return result;
}

// Unlike wrapped, this join does not rejoin words hyphenated across lines.
std::string joinedWords(const std::vector<std::string>& lines)
{
    std::string result;
    for (const auto& line : lines)
        for (const auto& word : wordsOf(line)) {
            if (!result.empty()) result += ' ';
            result += word;
        }
    return result;
}

cleanedLine cleanLine(std::string raw)
{
    cleanedLine result;
    // Carriage returns go first, so that they are reported as such and not as trailing blanks.
    while (!raw.empty() && raw.back() == '\r') {
        raw.pop_back();
        result.carriageReturn = true;
    }
    // The no-break space is no character of the layout's set; a blank
    // keeps the words apart and the columns in place.
    for (auto& c : raw)
        if (static_cast<unsigned char>(c) == noBreakSpace) {
            c = ' ';
            result.noBreakSpace = true;
        }
    if (raw.find('\t') != std::string::npos) {
        result.tab = true;
        std::string expanded;
        for (char c : raw) {
            if (c == '\t')
                expanded.append(tabInterval - expanded.size() % tabInterval, ' ');
            else
                expanded += c;
        }
        raw.swap(expanded);
    }
    // Any white space at the end, as the audit sees it.
    std::size_t end = raw.size();
    // Form feeds and vertical tabs at the end are trimmed with the blanks.
    while (end > 0 && (raw[end - 1] == ' ' || raw[end - 1] == '\r' || raw[end - 1] == '\f' || raw[end - 1] == '\v'))
        --end;
    if (end < raw.size()) {
        result.trailingBlank = true;
        raw.resize(end);
    }
    result.text = std::move(raw);
    return result;
}

bool isRuleLike(const std::string& content)
{
    // Every character must equal the last one: "---" and "====" pass; "-=-" and "--" do not.
    return content.size() >= 3 && (content.back() == '-' || content.back() == '=') &&
           content.find_first_not_of(content.back()) == std::string::npos;
}

std::string centred(const std::string& content)
{
    const std::size_t length = content.size();
    // Example: 20 characters give (70-20)/2 = 25 blanks. 62 characters give 4, which is then
    // raised to 5. 65 characters are too long to centre and get 3.
    std::size_t indent = length + 6 <= textWidth ? (textWidth - length) / 2 : 3;
    // Four blanks would make a quotation, and a line exactly as wide as the
    // text is read as flush right.
    if (indent == 4) indent = 5;
    // With 67 characters the indent of 3 would end exactly at column 70, so it becomes 5 and the
    // line runs past the text width.
    if (indent + length == textWidth) indent = 5;
    return std::string(indent, ' ') + content;
}

std::vector<std::string> wrappedCentred(const std::string& text)
{
    std::vector<std::string> lines;
    // Each line is wrapped first at 60 with no indent, so every line short enough is then centred
    // with five or more blanks.
    for (const auto& line : wrapped({text}, centredWrapWidth, std::string())) lines.push_back(centred(line));
    return lines;
}

std::string ruleOf(char c, std::size_t length)
{
    // At least three characters, so that isRuleLike recognises the rule when it is read back.
    return centred(std::string(std::max<std::size_t>(length, 3), c));
}

std::vector<std::string> wrapped(const std::vector<std::string>& contents, std::size_t width, const std::string& indent)
{
    std::vector<std::string> words;
    // joinNext carries across input lines. A blank content resets it, so a hyphen never joins
    // across an empty line.
    bool joinNext = false;
    for (const auto& content : contents) {
        std::vector<std::string> lineWords = wordsOf(content);
        for (std::size_t i = 0; i < lineWords.size(); ++i) {
            if (i == 0 && joinNext && !words.empty())
                words.back() += lineWords[i];
            else
                words.push_back(lineWords[i]);
        }
        // "gold-" and "embroidered" on the next line are one word, and so
        // are "word--" and "and" (a dash that the line break cut off).
        joinNext = !lineWords.empty() && words.back().back() == '-' &&
                   words.back().find_first_not_of('-') != std::string::npos;
    }
    // Words are filled greedily. At width 10, "aaa bbb ccc" gives "aaa bbb" and "ccc", because
    // 7+1+3 exceeds 10. A single word wider than WIDTH gets a line of its own, and empty CONTENTS
    // give no lines.
    std::vector<std::string> lines;
    std::string line;
    for (const auto& word : words) {
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(indent + line);
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(indent + line);
    return lines;
}

std::vector<std::string> tableLines(const block& lines)
{
    std::vector<std::string> result;
    if (lines.empty()) return result;
    // The rows keep their places relative to the leftmost; only the first
    // row, which must stand at two blanks, may move left.
    std::size_t base = indentOf(lines.front().text);
    for (const auto& line : lines) base = std::min(base, indentOf(line.text));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string content = contentOf(lines[i].text);
        // Example: indents 6, 4 and 8 give base 4, so the rows stand at 2, 2 and 6.
        std::size_t indent = i == 0 ? 2 : 2 + indentOf(lines[i].text) - base;
        // An indented row of dashes alone reads as a chapter's rule.
        if (isRuleLike(content) && indent >= 2) indent = 1;
        result.push_back(std::string(indent, ' ') + content);
    }
    return result;
}

}  // namespace importRules
}  // namespace quirn
