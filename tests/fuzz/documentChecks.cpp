/*
 * Checks a document in one of three markups (a subset of LaTeX, HTML, and the backslash codes read
 * by checkPalm) and returns an empty string when it passes, or one message giving the line and
 * nature of the first problem found. Each checker reads the text once, left to right, with a
 * single index. It keeps stacks of open groups, environments or elements, or the start positions
 * of open toggles, and returns as soon as a rule fails. A lineCounter built over the same string
 * turns byte positions into line numbers for the messages, and excerpt quotes the offending text.
 */
#include "documentChecks.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

namespace documentChecks {

namespace {

// Only ASCII letters count, whatever the locale, unlike std::isalpha.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Line numbers for messages: counts line ends up to each position asked
// about, in increasing order.
class lineCounter {
public:
    // Keeps a reference, so the document must outlive the counter.
    explicit lineCounter(const std::string& document) : text(document) {}
    std::size_t at(std::size_t position)
    {
        // Clamping lets callers pass the document's size, as the end-of-document checks do, and
        // get the last line.
        position = std::min(position, text.size());
        // A position earlier than the last one asked restarts the count from the start, so lookups
        // out of order stay correct but rescan the text.
        if (position < counted) {
            counted = 0;
            line = 1;
        }
        // Only the newlines between the last position and this one are added: for "a\nb\nc", at(4)
        // counts two and gives 3, then at(5) counts none and still gives 3.
        line += static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                                    text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
        counted = position;
        return line;
    }

private:
    const std::string& text;
    // Position up to which newlines have been counted; line is 1 plus the newlines before it.
    std::size_t counted = 0;
    std::size_t line = 1;
};

// Every message starts with "line N: ", with N taken from the counter.
std::string problem(lineCounter& lines, std::size_t position, const std::string& what)
{
    return "line " + std::to_string(lines.at(position)) + ": " + what;
}

// A short printable excerpt of TEXT from POSITION, for messages.
std::string excerpt(const std::string& text, std::size_t position)
{
    std::string shown;
    // Stops at 40 characters or at a line end, and turns each byte outside printable ASCII into
    // '?', so a message is always one printable line.
    for (std::size_t i = position; i < text.size() && shown.size() < 40; i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') break;
        shown += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return "\"" + shown + "\"";
}

}  // namespace

// Checks that braces pair up, that \begin and \end nest with each other and with the braces, and
// that \(, \verb and verbatim spans are closed.
std::string checkLaTeX(const std::string& d)
{
    lineCounter lines(d);
    struct environment {
        std::string name;
        std::size_t braces;  // brace depth where it began
        // Position of the \begin, used to name its line in messages.
        std::size_t at;
    };
    std::vector<std::size_t> braces;  // where each open brace stands
    std::vector<environment> environments;
    const std::size_t n = d.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = d[i];
        // A comment runs to its line end, so braces in it are not counted; the newline itself is
        // then read as plain text.
        if (c == '%') {
            while (i < n && d[i] != '\n') i++;
            continue;
        }
        if (c == '{') {
            braces.push_back(i++);
            continue;
        }
        if (c == '}') {
            if (braces.empty()) return problem(lines, i, "\"}\" closes no group");
            // An environment records the brace depth at its \begin, so equal depth here means this
            // '}' would close a brace opened before the environment. The depth can therefore never
            // drop below an open environment's level.
            if (!environments.empty() && braces.size() == environments.back().braces)
                return problem(lines, i,
                               "\"}\" closes a group opened outside \\begin{" + environments.back().name + "}");
            braces.pop_back();
            i++;
            continue;
        }
        if (c != '\\') {
            i++;
            continue;
        }
        // A lone backslash as the final byte has nothing to escape.
        if (i + 1 >= n) return problem(lines, i, "backslash at the end of the document");
        const char next = d[i + 1];
        if (!isLetter(next)) {
            // The mathematics is skipped up to the first "\)" with nothing inside checked, so
            // braces within it are never counted.
            if (next == '(') {
                // The author's mathematics, up to the next "\)".
                const std::size_t end = d.find("\\)", i + 2);
                if (end == std::string::npos) return problem(lines, i, "\"\\(\" is never closed");
                i = end + 2;
                continue;
            }
            if (next == ')') return problem(lines, i, "\"\\)\" closes no mathematics");
            // Consuming both characters keeps "\{", "\}" and "\%" from being read as a brace or a
            // comment.
            i += 2;  // a control symbol: an escaped character, "\\", "\ "
            continue;
        }
        // A control word runs over the letters after the backslash, as in "\section" giving
        // "section".
        std::size_t end = i + 1;
        while (end < n && isLetter(d[end])) end++;
        const std::string word = d.substr(i + 1, end - i - 1);
        // The character right after "\verb" is the delimiter, whatever it is, and the text up to
        // its next occurrence is skipped. When no newline follows, lineEnd is npos, so a \verb on
        // the last line only needs its closing delimiter.
        if (word == "verb") {
            if (end >= n || d[end] == '\n') return problem(lines, i, "\\verb without a delimiter");
            const char delimiter = d[end];
            const std::size_t close = d.find(delimiter, end + 1);
            const std::size_t lineEnd = d.find('\n', end + 1);
            if (close == std::string::npos || close > lineEnd)
                return problem(lines, i, "\\verb" + std::string(1, delimiter) + " is not closed on its line");
            i = close + 1;
            continue;
        }
        // Other control words are passed over; their arguments are then read as ordinary braces
        // and text.
        if (word != "begin" && word != "end") {
            i = end;
            continue;
        }
        if (end >= n || d[end] != '{') return problem(lines, i, "\\" + word + " without {name}");
        // The name runs to the first '}', so "\begin{a{b}" yields "a{b", which the name check
        // below rejects.
        const std::size_t close = d.find('}', end + 1);
        if (close == std::string::npos) return problem(lines, i, "\\" + word + "{ is not closed");
        const std::string name = d.substr(end + 1, close - end - 1);
        // Names take letters and '*' only, so "figure*" passes and "my-env" does not.
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char k) { return isLetter(k) || k == '*'; }))
            return problem(lines, i, "\\" + word + " of a bad name " + excerpt(d, end));
        if (word == "begin") {
            // The body is skipped up to the literal "\end{verbatim}", whose length is 14, without
            // checking anything inside it; the environment is never pushed.
            if (name == "verbatim") {
                const std::size_t stop = d.find("\\end{verbatim}", close + 1);
                if (stop == std::string::npos) return problem(lines, i, "\\begin{verbatim} is never ended");
                i = stop + 14;
                continue;
            }
            environments.push_back({name, braces.size(), i});
        } else {
            if (environments.empty()) return problem(lines, i, "\\end{" + name + "} ends no environment");
            const environment& open = environments.back();
            // The \end must match the innermost open \begin; the message gives the line of that
            // \begin.
            if (open.name != name)
                return problem(lines, i,
                               "\\end{" + name + "} ends \\begin{" + open.name + "} of line " +
                                   std::to_string(lines.at(open.at)));
            // Because of the check on '}', the depth here can only be greater, meaning a brace
            // opened inside the environment is still open; braces.back() is that brace.
            if (braces.size() != open.braces)
                return problem(lines, i,
                               "\\end{" + name + "} inside a group opened on line " +
                                   std::to_string(lines.at(braces.back())));
            environments.pop_back();
        }
        i = close + 1;
    }
    // Unclosed braces are reported before unclosed environments, innermost first.
    if (!braces.empty()) return problem(lines, braces.back(), "\"{\" is never closed");
    if (!environments.empty())
        return problem(lines, environments.back().at, "\\begin{" + environments.back().name + "} is never ended");
    return "";
}

namespace {

// Elements of HTML 3.2 that have no end tag, and those whose end tag may
// be left out.
const std::set<std::string> emptyElements = {"area",  "base",    "basefont", "br",   "hr",   "img",
                                             "input", "isindex", "link",     "meta", "param"};
// Elements whose end tag may be implied; only these may be popped without an end tag.
const std::set<std::string> optionalEnd = {"p", "li", "dt", "dd", "tr", "td", "th", "option", "html", "head", "body"};
// Block elements, whose start ends an open paragraph.
const std::set<std::string> blocks = {"p",      "h1",         "h2",   "h3",      "h4",  "h5",    "h6",
                                      "ul",     "ol",         "dir",  "menu",    "pre", "dl",    "div",
                                      "center", "blockquote", "form", "isindex", "hr",  "table", "address"};

bool isNameCharacter(char c)
{
    return isLetter(c) || isDigit(c) || c == '.' || c == '-';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// ASCII-only lowering, so names compare case-insensitively without depending on the locale.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

// Checks references, comments, tags and attribute syntax, and that elements nest. With
// blocksEndParagraphs set, a block element's start tag also closes an open p.
std::string checkHTML(const std::string& d, bool blocksEndParagraphs)
{
    lineCounter lines(d);
    struct element {
        std::string name;
        std::size_t at;
    };
    // Stack of open elements, each with the position of its start tag.
    std::vector<element> open;
    // Closes the optional-end elements on top of the stack while PREDICATE
    // says so.
    auto closeWhile = [&open](auto predicate) {
        while (!open.empty() && optionalEnd.count(open.back().name) && predicate(open.back().name)) open.pop_back();
    };
    const std::size_t n = d.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = d[i];
        // A reference is "&#" followed by decimal digits, or "&" followed by a name that starts
        // with a letter, and either form ends in ';'. So "&amp;" and "&#38;" pass, while "&#x26;"
        // and "&1;" fail.
        if (c == '&') {
            std::size_t end = i + 1;
            if (end < n && d[end] == '#') {
                end++;
                while (end < n && isDigit(d[end])) end++;
                if (end == i + 2) return problem(lines, i, "\"&#\" without digits");
            } else {
                while (end < n && (isLetter(d[end]) || isDigit(d[end]))) end++;
                if (end == i + 1 || !isLetter(d[i + 1]))
                    return problem(lines, i, "\"&\" that starts no reference " + excerpt(d, i));
            }
            if (end >= n || d[end] != ';') return problem(lines, i, "reference without \";\" " + excerpt(d, i));
            i = end + 1;
            continue;
        }
        if (c != '<') {
            i++;
            continue;
        }
        if (d.compare(i, 4, "<!--") == 0) {
            const std::size_t end = d.find("-->", i + 4);
            if (end == std::string::npos) return problem(lines, i, "comment never closed");
            i = end + 3;
            continue;
        }
        // Declarations such as a doctype end at the first '>', with no handling of quotes inside
        // them.
        if (d.compare(i, 2, "<!") == 0) {
            const std::size_t end = d.find('>', i);
            if (end == std::string::npos) return problem(lines, i, "declaration never closed");
            i = end + 1;
            continue;
        }
        const bool closing = i + 1 < n && d[i + 1] == '/';
        std::size_t p = i + (closing ? 2 : 1);
        // A '<' must start a tag, so a literal '<' in text has to be written as a reference.
        if (p >= n || !isLetter(d[p])) return problem(lines, i, "\"<\" that starts no tag " + excerpt(d, i));
        const std::size_t nameStart = p;
        while (p < n && (isLetter(d[p]) || isDigit(d[p]))) p++;
        // Element names are lowered so that <P> and </p> match; attribute names are neither
        // lowered nor kept.
        const std::string name = lower(d.substr(nameStart, p - nameStart));
        // Attributes: name, or name=value with the value quoted or made
        // of name characters only.
        while (true) {
            while (p < n && isSpace(d[p])) p++;
            if (p >= n) return problem(lines, i, "tag never closed " + excerpt(d, i));
            if (d[p] == '>') break;
            // An end tag may hold only whitespace after its name.
            if (closing) return problem(lines, i, "end tag with more than its name " + excerpt(d, i));
            if (!isLetter(d[p])) return problem(lines, p, "bad attribute " + excerpt(d, p));
            while (p < n && isNameCharacter(d[p])) p++;
            while (p < n && isSpace(d[p])) p++;
            if (p < n && d[p] == '=') {
                p++;
                while (p < n && isSpace(d[p])) p++;
                if (p < n && (d[p] == '"' || d[p] == '\'')) {
                    // A quoted value runs to the next matching quote and may hold '>' or newlines.
                    const std::size_t end = d.find(d[p], p + 1);
                    if (end == std::string::npos) return problem(lines, p, "attribute value never closed");
                    p = end + 1;
                } else {
                    const std::size_t start = p;
                    while (p < n && isNameCharacter(d[p])) p++;
                    // An unquoted value must be at least one name character followed by whitespace
                    // or '>', so width=50% fails at the '%'.
                    if (p == start || (p < n && !isSpace(d[p]) && d[p] != '>'))
                        return problem(lines, start, "attribute value that needs quotes " + excerpt(d, start));
                }
            }
        }
        // p is on the closing '>' here.
        const std::size_t tagEnd = p + 1;
        if (closing) {
            if (emptyElements.count(name)) return problem(lines, i, "end tag of empty element " + name);
            const auto match =
                std::find_if(open.rbegin(), open.rend(), [&name](const element& e) { return e.name == name; });
            if (match == open.rend()) return problem(lines, i, "</" + name + "> closes no element");
            // Optional-end elements above the match are closed implicitly, as </ul> closes an open
            // <li>. Any other element in between stays, and the check below reports it.
            closeWhile([&name](const std::string& top) { return top != name; });
            if (open.back().name != name)
                return problem(lines, i,
                               "</" + name + "> while <" + open.back().name + "> of line " +
                                   std::to_string(lines.at(open.back().at)) + " is open");
            open.pop_back();
            i = tagEnd;
            continue;
        }
        // What a start tag ends by itself.
        if (blocksEndParagraphs && blocks.count(name)) {
            // An open paragraph, with only elements that may be left open
            // above it.
            auto paragraph = open.rbegin();
            // The search walks down over optional-end elements only, so a p with a non-optional
            // element such as a div open above it is left open.
            while (paragraph != open.rend() && paragraph->name != "p" && optionalEnd.count(paragraph->name))
                ++paragraph;
            // std::next(paragraph).base() is the p's forward position, so the p and everything
            // above it are removed.
            if (paragraph != open.rend() && paragraph->name == "p") open.erase(std::next(paragraph).base(), open.end());
        }
        // A start tag implicitly ends its open siblings at the top of the stack: a new tr ends
        // open cells and rows, a new li ends an li, and so on.
        if (name == "tr") closeWhile([](const std::string& top) { return top == "td" || top == "th" || top == "tr"; });
        if (name == "td" || name == "th") closeWhile([](const std::string& top) { return top == "td" || top == "th"; });
        if (name == "li") closeWhile([](const std::string& top) { return top == "li"; });
        if (name == "dt" || name == "dd") closeWhile([](const std::string& top) { return top == "dt" || top == "dd"; });
        if (name == "option") closeWhile([](const std::string& top) { return top == "option"; });
        // Empty elements are never pushed, so they need no end tag and one given is rejected
        // above.
        if (!emptyElements.count(name)) open.push_back({name, i});
        i = tagEnd;
        // Style and script contents are raw text: i jumps to the first "</" followed by the
        // element's name in any case. That end tag is then read on the next pass, which pops the
        // element.
        if (name == "style" || name == "script") {
            std::size_t end = d.find("</", i);
            while (end != std::string::npos && lower(d.substr(end + 2, name.size())) != name)
                end = d.find("</", end + 2);
            if (end == std::string::npos) return problem(lines, i, "<" + name + "> never closed");
            i = end;
        }
    }
    // Any element still open at the end must be optional-end; the innermost other one is reported.
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (!optionalEnd.count(it->name)) return problem(lines, it->at, "<" + it->name + "> never closed");
    return "";
}

// Checks backslash codes: their arguments, that toggles and links are closed by the end of the
// document and, with passageEnds set, at each empty line as well.
std::string checkPalm(const std::string& d, bool passageEnds)
{
    lineCounter lines(d);
    // Where each toggle was opened, or npos while it is closed.
    const std::string toggles = "ibBuosnlvkxcrt";
    std::vector<std::size_t> openAt(toggles.size() + 5, std::string::npos);  // then \X0 to \X4
    std::size_t linkAt = std::string::npos;
    // Index 0 names "\i"; index 14, the first slot past the 14 letters, names "\X0".
    auto toggleName = [&toggles](std::size_t k) {
        return k < toggles.size() ? "\\" + std::string(1, toggles[k]) : "\\X" + std::to_string(k - toggles.size());
    };
    // Reports the first toggle that is open, in the order of the list, then an open link, both at
    // the given position.
    auto allClosed = [&](std::size_t position, const std::string& where) -> std::string {
        for (std::size_t k = 0; k < openAt.size(); k++)
            if (openAt[k] != std::string::npos)
                return problem(lines, position,
                               toggleName(k) + " opened on line " + std::to_string(lines.at(openAt[k])) +
                                   " is still open " + where);
        if (linkAt != std::string::npos)
            return problem(lines, position,
                           "link opened on line " + std::to_string(lines.at(linkAt)) + " is still open " + where);
        return "";
    };
    // Skips an argument ="..." at P; false when there is none.
    auto argument = [&d](std::size_t& p) {
        // The argument must follow at once as =" and runs to the next '"', with no way of escaping
        // a quote.
        if (d.compare(p, 2, "=\"") != 0) return false;
        const std::size_t end = d.find('"', p + 2);
        if (end == std::string::npos) return false;
        p = end + 1;
        return true;
    };
    const std::size_t n = d.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = d[i];
        if (c == '\n') {
            // An empty line ends a passage.
            if (passageEnds && i + 1 < n && d[i + 1] == '\n') {
                const std::string open = allClosed(i + 1, "where its passage ends");
                if (!open.empty()) return open;
            }
            i++;
            continue;
        }
        if (c != '\\') {
            i++;
            continue;
        }
        if (i + 1 >= n) return problem(lines, i, "backslash at the end of the document");
        const char code = d[i + 1];
        std::size_t p = i + 2;
        const std::size_t toggle = toggles.find(code);
        // These codes take no argument and change no state.
        if (code == '\\' || code == 'p' || code == '-') {
        } else if (code == 'a') {
            if (p + 3 > n || !isDigit(d[p]) || !isDigit(d[p + 1]) || !isDigit(d[p + 2]))
                return problem(lines, i, "\\a without three digits " + excerpt(d, i));
            p += 3;
        } else if (code == 'U') {
            // std::isxdigit gets an unsigned char, since passing a negative char is undefined.
            for (int k = 0; k < 4; k++, p++)
                if (p >= n || !std::isxdigit(static_cast<unsigned char>(d[p])))
                    return problem(lines, i, "\\U without four hexadecimal digits " + excerpt(d, i));
        } else if (code == 'Q' || code == 'T' || code == 'w' || code == 'm') {
            if (!argument(p)) return problem(lines, i, "\\" + std::string(1, code) + " without its =\"...\" argument");
        } else if (code == 'C') {
            // \C takes a level from 0 to 4 and then an argument, as in \C0="x".
            if (p >= n || d[p] < '0' || d[p] > '4') return problem(lines, i, "\\C without its level");
            p++;
            if (!argument(p)) return problem(lines, i, "\\C without its =\"...\" argument");
        } else if (code == 'q') {
            // \q= opens a link and a bare \q closes it; links may not nest.
            if (d.compare(p, 1, "=") == 0) {
                if (!argument(p)) return problem(lines, i, "\\q= without its \"...\" argument");
                if (linkAt != std::string::npos)
                    return problem(lines, i, "link inside the link of line " + std::to_string(lines.at(linkAt)));
                linkAt = i;
            } else {
                if (linkAt == std::string::npos) return problem(lines, i, "\\q closes no link");
                linkAt = std::string::npos;
            }
        } else if (code == 'X') {
            if (p >= n || d[p] < '0' || d[p] > '4') return problem(lines, i, "\\X without its level");
            const std::size_t k = toggles.size() + static_cast<std::size_t>(d[p] - '0');
            // \X followed by 0 to 4 flips its own slot past the letter toggles.
            openAt[k] = openAt[k] == std::string::npos ? i : std::string::npos;
            p++;
        } else if (toggle != std::string::npos) {
            openAt[toggle] = openAt[toggle] == std::string::npos ? i : std::string::npos;
        } else {
            // Any other character after a backslash is rejected.
            return problem(lines, i, "unknown code " + excerpt(d, i));
        }
        i = p;
    }
    // Checking at position n reports open toggles and links on the last line.
    return allClosed(n, "at the end of the document");
}

}  // namespace documentChecks
