// The Palm form of a line's text: character codes, the etext conventions
// (italics, footnotes, dashes, ellipses, quotes, French spacing), and the
// diversion of footnotes into the notes section.
#include <iostream>
#include <utility>

#include "audit/auditFilter.h"
#include "driver/settings.h"
#include "palm/palmGenerator.h"

namespace {

bool isWhiteSpace(unsigned char b)
{
    return b == ' ' || (b >= 0x09 && b <= 0x0D);
}

void appendCode(std::string& result, unsigned char b)
{
    result += "\\a";
    result += std::to_string(static_cast<unsigned int>(b));
}

}  // namespace

void PalmGenerationFilter::emit(std::string line, textComponent* destination)
{
    if (!inFootnote) {
        textFilter::emit(std::move(line), destination);
        return;
    }
    notes += line;
    notes += '\n';
}

std::string PalmGenerationFilter::quotePalmString(const std::string& text)
{
    static const std::string punctuation = "?!:;";
    const std::size_t length = text.size();
    auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    std::string result;
    result.reserve(length + length / 4);

    std::size_t i = 0;
    while (i < length) {
        const unsigned char b = at(i);
        const bool next = i + 1 < length;
        const bool plainText = !inMath && !inTable;

        if (b <= 0x1F) {
            if (isWhiteSpace(b)) {
                result += static_cast<char>(b);
            } else {
                result += '^';
                result += static_cast<char>(b + 0x40);
            }
        } else if (b >= 0xA0) {
            if (frenchPunct && !inMath && b == 0xAB && next && !isWhiteSpace(at(i + 1))) {
                appendCode(result, b);
                result += "\\a160";
            } else if (frenchPunct && !inMath && b == 0xBB && i > 0) {
                result += "\\a160";
                appendCode(result, b);
            } else {
                appendCode(result, b);
            }
        } else if (b >= 0x7F) {
            // Delete and the C1 controls have no Palm form.
        } else if (b == '_' && plainText) {
            italicActive = !italicActive;
            result += "\\i";
        } else if (b == '\\' && !inTable && next && (text[i + 1] == '(' || text[i + 1] == ')')) {
            inMath = text[i + 1] == '(';
            result += "\\\\";
        } else if (b == '\\') {
            result += "\\\\";
        } else if (plainText && i + 2 < length &&
                   (b == '[' || (b == ' ' && text[i + 1] == '[') ||
                    (b == ' ' && text[i + 1] == ' ' && text[i + 2] == '['))) {
            i = text.find('[', i);
            footnoteDepth++;
            if (footnoteDepth == 1) {
                openFootnote(result);
            } else {
                issueMessage("Cannot nest footnotes in Palm Markup Language output.", std::cerr);
                result += '[';
            }
        } else if (b == ']' && plainText) {
            if (footnoteDepth == 0) {
                issueMessage("Mismatched end of footnote (\"]\") bracket.", std::cerr);
            } else if (--footnoteDepth == 0) {
                closeFootnote(result);
            } else {
                result += ']';
            }
        } else if (b == '-' && plainText && next && text[i + 1] == '-') {
            result += "\\a151";
            i++;
        } else if (b == '.' && plainText && i + 2 < length && text[i + 1] == '.' && text[i + 2] == '.') {
            result += "\\a133";
            i += 2;
        } else if (b == '"' && plainText) {
            result += quoteOpen ? "\\a148" : "\\a147";
            quoteOpen = !quoteOpen;
        } else if (frenchPunct && !inMath && punctuation.find(static_cast<char>(b)) != std::string::npos &&
                   (!next || text[i + 1] == ' ' || at(i + 1) == 0xBB || text[i + 1] == ',')) {
            result += "\\a160";
            result += static_cast<char>(b);
        } else if (b == ' ' && !inTable && !result.empty() && result.back() == ' ') {
            // Runs of blanks become one outside tables.
        } else {
            result += static_cast<char>(b);
        }
        i++;
    }
    return substitutions.substitute(std::move(result));
}

// What follows the bracket is note text: the line so far, with the
// reference, waits in savedLine for the bracket that closes the note.
void PalmGenerationFilter::openFootnote(std::string& result)
{
    footnoteCount++;
    const std::string n = std::to_string(footnoteCount);
    result += "\\Q=\"b" + n + "\"\\q=\"#f" + n + "\"[" + n + "]\\q";
    savedLine = std::move(result);
    inFootnote = true;
    savedItalic = italicActive;
    savedQuoteOpen = quoteOpen;
    italicActive = false;
    quoteOpen = false;
    result.clear();
    footnoteText.clear();
    if (footnoteCount == 1) emit("\\x\\a185 \\a178 \\a179 \\a133\\x");
    emit("\\p\\Q=\"f" + n + "\"");
}

void PalmGenerationFilter::closeFootnote(std::string& result)
{
    const std::string n = std::to_string(footnoteCount);
    if (!result.empty()) {
        if (!footnoteText.empty()) footnoteText += ' ';
        footnoteText += result;
    }
    emit("\\b" + n + ".\\b  " + footnoteText);
    emit("\\c\\l\\q=\"#b" + n + "\"<<<\\q\\l");
    emit("\\c");
    inFootnote = false;
    italicActive = savedItalic;
    quoteOpen = savedQuoteOpen;
    result = std::move(savedLine);
    savedLine.clear();
}

bool PalmGenerationFilter::isSubstitution(const std::string& line)
{
    std::string from, to;
    switch (parseSubstituteSpecial(line, from, to)) {
    case substituteSpecial::NotSubstitute: return false;
    case substituteSpecial::Valid: substitutions.addSubstitution(from, to); return true;
    case substituteSpecial::Invalid: break;
    }
    issueMessage("Invalid Palm Substitute special", std::cerr);
    issueMessage(auditFilter::quoteArbitraryString(line), std::cerr);
    return true;
}
