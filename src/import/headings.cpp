// Chapter headings in the forms books use, their names on the same line or
// on the next short lines, and tables of contents made of such lines.
#include <algorithm>
#include <iterator>
#include <map>

#include "import/importRules.h"

namespace quirn {
namespace importRules {

namespace {

// A whole heading line is no longer than this.
constexpr std::size_t longestHeading = 80;
// A heading this short may have its chapter's first paragraph directly
// below it, without a blank line.
constexpr std::size_t shortHeading = 40;
constexpr std::size_t longestName = 60;
// A name after a bare number on the same line has this many words at most.
constexpr std::size_t mostNameWords = 8;
// Name lines below a heading.
constexpr std::size_t mostNameLines = 2;
// Lines of a name written as a sentence, in a block of its own.
constexpr std::size_t mostSentenceNameLines = 3;
// A table of contents lists this many headings at least.
constexpr std::size_t shortestContents = 3;
// The book's own first headings, straight after its table of contents,
// are this many at most.
constexpr std::size_t longestBookStart = 8;
// Stanzas with arabic numbers are this short at most; with roman numbers,
// whose verse shape is checked, this long.
constexpr std::size_t longestStanza = 12;
constexpr std::size_t longestVerseStanza = 40;

// Words that head a division before its number, in the languages books
// come in (\311 is an E with an acute accent).
const char* const keywords[] = {
    "CHAPTER",  "CHAP",    "BOOK",   "PART",      "ACT",         "SCENE",    "STAVE",  "LETTER",   "EPOCH",
    "VOLUME",   "VOL",     "CANTO",  "ADVENTURE", "EPISODE",     "CHAPITRE", "LIVRE",  "PARTIE",   "ACTE",
    "SC\311NE", "KAPITEL", "BUCH",   "TEIL",      "AKT",         "SZENE",    "AUFZUG", "AUFTRITT", "CAPITOLO",
    "LIBRO",    "PARTE",   "ATTO",   "SCENA",     "CAP\315TULO", "CAPITULO", "ACTO",   "ESCENA",   "HOOFDSTUK",
    "DEEL",     "BOEK",    "TONEEL", "APPENDIX",  "CAPUT",       "LIBER",    "ACTUS",  "SCAENA",   "SCOENA"};
// Headings that are names in themselves, without a number.
// (\311 is an E with an acute accent, \306 the letters AE joined.)
const char* const unnumbered[] = {"PREFACE",  "PR\311FACE",        "INTRODUCTION",       "CONTENTS",
                                  "INDEX",    "DEDICATION",        "PROLOGUE",           "EPILOGUE",
                                  "FOREWORD", "CONCLUSION",        "APPENDIX",           "POSTSCRIPT",
                                  "VORREDE",  "VORWORT",           "EINLEITUNG",         "AVANT-PROPOS",
                                  "INHALT",   "DRAMATIS PERSONAE", "DRAMATIS PERSON\306"};
const char* const cardinals[] = {"ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",     "SIX",      "SEVEN",
                                 "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",   "THIRTEEN", "FOURTEEN",
                                 "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN", "TWENTY",   "THIRTY",
                                 "FORTY",   "FIFTY",   "SIXTY",     "SEVENTY",  "EIGHTY",   "NINETY"};
const char* const ordinals[] = {"FIRST",      "SECOND",     "THIRD",     "FOURTH",    "FIFTH",       "SIXTH",
                                "SEVENTH",    "EIGHTH",     "NINTH",     "TENTH",     "ELEVENTH",    "TWELFTH",
                                "THIRTEENTH", "FOURTEENTH", "FIFTEENTH", "SIXTEENTH", "SEVENTEENTH", "EIGHTEENTH",
                                "NINETEENTH", "TWENTIETH",  "THIRTIETH", "FORTIETH",  "FIFTIETH"};
// Latin and other ordinals that follow their keyword ("SCAENA PRIMA").
const char* const foreignOrdinals[] = {
    "PRIMA",   "PRIMUS",      "SECUNDA",  "SECUNDUS", "TERTIA", "TERTIUS", "QUARTA", "QUARTUS", "QUINTA", "QUINTUS",
    "SEXTA",   "SEXTUS",      "SEPTIMA",  "SEPTIMUS", "OCTAVA", "OCTAVUS", "NONA",   "NONUS",   "DECIMA", "DECIMUS",
    "PREMIER", "PREMI\310RE", "PREMIERE", "ERSTER",   "ERSTE",  "ZWEITER", "ZWEITE", "DRITTER", "DRITTE"};
const char* const tens[] = {"TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

bool isBlank(unsigned char c)
{
    return c == ' ' || c == 0xA0;
}

bool allLower(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string upper(const std::string& text)
{
    std::string result = text;
    for (auto& c : result) c = static_cast<char>(upperLetter(static_cast<unsigned char>(c)));
    return result;
}

template <std::size_t N>
bool isOneOf(const std::string& word, const char* const (&list)[N])
{
    const std::string u = upper(word);
    return std::any_of(std::begin(list), std::end(list), [&](const char* entry) { return u == entry; });
}

std::string toRoman(int value)
{
    static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static const char* const digits[] = {"M", "CM", "D", "CD", "C", "XC", "L", "XL", "X", "IX", "V", "IV", "I"};
    std::string result;
    for (int i = 0; i < 13; ++i)
        while (value >= values[i]) {
            result += digits[i];
            value -= values[i];
        }
    return result;
}

// An upper-case roman numeral in its usual spelling.
bool isRoman(const std::string& token)
{
    if (token.empty() || token.size() > 15) return false;
    int value = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        int v = 0, next = 0;
        for (std::size_t k = i; k <= i + 1 && k < token.size(); ++k) {
            int d = 0;
            switch (token[k]) {
            case 'I': d = 1; break;
            case 'V': d = 5; break;
            case 'X': d = 10; break;
            case 'L': d = 50; break;
            case 'C': d = 100; break;
            case 'D': d = 500; break;
            case 'M': d = 1000; break;
            default: return false;
            }
            (k == i ? v : next) = d;
        }
        value += next > v ? -v : v;
    }
    return value > 0 && value < 4000 && toRoman(value) == token;
}

// "iv" as well as "IV", but not "Mix".
bool isRomanAnyCase(const std::string& token)
{
    return isRoman(token) || (allLower(token) && isRoman(upper(token)));
}

std::size_t skipBlanks(const std::string& text, std::size_t p)
{
    while (p < text.size() && isBlank(static_cast<unsigned char>(text[p]))) ++p;
    return p;
}

std::size_t tokenEnd(const std::string& text, std::size_t p, bool withHyphens)
{
    while (p < text.size()) {
        const auto c = static_cast<unsigned char>(text[p]);
        if (!(isAsciiLetter(c) || isDigit(c) || (withHyphens && c == '-'))) break;
        ++p;
    }
    return p;
}

// The end of the number after a keyword at P, or npos: a roman or arabic
// number, a number word ("ONE", "TWENTY-ONE"), or "the" and an ordinal.
std::size_t numberEnd(const std::string& text, std::size_t p)
{
    std::size_t e = tokenEnd(text, p, false);
    const std::string token = text.substr(p, e - p);
    if (token.empty()) return std::string::npos;
    if (upper(token) == "THE" && e < text.size() && isBlank(static_cast<unsigned char>(text[e]))) {
        const std::size_t q = skipBlanks(text, e);
        std::size_t f = tokenEnd(text, q, true);
        // "Book the First--Recalled to Life": the dash opens the name.
        const std::size_t dash = text.find("--", q);
        if (dash != std::string::npos && dash < f) f = dash;
        const std::string ordinal = text.substr(q, f - q);
        const std::size_t hyphen = ordinal.find('-');
        if (isOneOf(ordinal, ordinals) || (hyphen != std::string::npos && isOneOf(ordinal.substr(0, hyphen), tens) &&
                                           isOneOf(ordinal.substr(hyphen + 1), ordinals)))
            return f;
        return std::string::npos;
    }
    if (allDigits(token)) return e;
    if (isRomanAnyCase(token)) return e;
    // "APPENDIX A."
    if (token.size() == 1 && isUpperLetter(static_cast<unsigned char>(token[0]))) return e;
    if (isOneOf(token, ordinals) || isOneOf(token, foreignOrdinals)) return e;
    if (isOneOf(token, cardinals)) {
        if (isOneOf(token, tens) && e + 1 < text.size() && text[e] == '-') {
            const std::size_t f = tokenEnd(text, e + 1, false);
            if (isOneOf(text.substr(e + 1, f - e - 1), cardinals)) return f;
        }
        return e;
    }
    return std::string::npos;
}

// What follows a number: nothing, a period, or a separator (". ", ":",
// "--", " -- ", " - ") and the name. False when something else follows.
bool readName(const std::string& rest, std::string& name)
{
    name.clear();
    std::size_t i = 0;
    const bool period = !rest.empty() && rest[0] == '.';
    if (period) ++i;
    if (i == rest.size()) return true;
    if (rest.compare(i, 2, "--") == 0) {
        i += 2;
    } else if (rest[i] == ':') {
        ++i;
    } else if (isBlank(static_cast<unsigned char>(rest[i]))) {
        const std::size_t j = skipBlanks(rest, i);
        if (rest.compare(j, 2, "--") == 0)
            i = j + 2;
        else if (j + 1 < rest.size() && rest[j] == '-' && isBlank(static_cast<unsigned char>(rest[j + 1])))
            i = j + 1;
        else if (j < rest.size() && rest[j] == ':')
            i = j + 1;
        else if (period)
            i = j;
        else
            return false;
    } else {
        return false;
    }
    name = contentOf(rest.substr(skipBlanks(rest, i)));
    return true;
}

std::string withoutPeriod(const std::string& text)
{
    return !text.empty() && text.back() == '.' ? text.substr(0, text.size() - 1) : text;
}

headingLine matchPattern(const std::string& content, const std::regex& pattern)
{
    headingLine h;
    std::smatch m;
    if (!std::regex_match(content, m, pattern)) return h;
    h.matched = true;
    h.number = content;
    if (m.size() >= 3) {
        h.number = contentOf(m[1].matched ? m[1].str() : std::string());
        h.name = contentOf(m[2].matched ? m[2].str() : std::string());
        if (h.number.empty()) {
            h.numbered = false;
            if (h.name.empty()) h.name = content;
        }
    }
    return h;
}

std::vector<std::string> contentsOf(const block& lines)
{
    std::vector<std::string> contents;
    for (const auto& line : lines) contents.push_back(contentOf(line.text));
    return contents;
}

bool areNameLines(const block& lines)
{
    return !lines.empty() && lines.size() <= mostNameLines &&
           std::all_of(lines.begin(), lines.end(), [](const bodyLine& l) { return isNameLine(contentOf(l.text)); });
}

std::string nameKey(const unit& heading)
{
    std::string key;
    for (const auto& line : heading.name) key += normalized(line);
    return key;
}

std::string headingKey(const unit& heading)
{
    std::string key = normalized(heading.number);
    for (const auto& line : heading.name) key += normalized(line);
    return key;
}

// Words that qualify a heading word in a name of its own ("AUTHOR'S
// PREFACE", "Pr\351face de l'\311diteur"): at most this many besides it.
constexpr std::size_t mostQualifiers = 2;

// A heading word that opens or closes a short line in capitals or with a
// capital first, no sentence: "AUTHOR'S PREFACE", "Pr\351face de
// l'\311diteur".
bool isQualifiedUnnumbered(const std::string& text)
{
    const std::vector<std::string> words = wordsOf(text);
    if (words.size() < 2 || words.size() > mostQualifiers + 1 || !isUpperLetter(static_cast<unsigned char>(text[0])))
        return false;
    if (text.find_first_of(",;:!?\"()[]") != std::string::npos) return false;
    return isOneOf(words.front(), unnumbered) || isOneOf(words.back(), unnumbered);
}

}  // namespace

bool isPartNumber(const std::string& number)
{
    static const char* const partWords[] = {"BOOK",   "PART", "VOLUME", "VOL",  "EPOCH", "ACT",    "LIVRE",
                                            "PARTIE", "ACTE", "BUCH",   "TEIL", "AKT",   "AUFZUG", "LIBRO",
                                            "PARTE",  "ATTO", "ACTO",   "BOEK", "DEEL",  "LIBER",  "ACTUS"};
    const std::vector<std::string> words = wordsOf(number);
    for (const auto& word : words) {
        std::string bare = word;
        while (!bare.empty() && !isAlphanumeric(static_cast<unsigned char>(bare.back()))) bare.pop_back();
        if (isOneOf(bare, partWords)) return true;
        if (!isOneOf(bare, ordinals) && upper(bare) != "THE") return false;
    }
    return false;
}

namespace {

// A heading that is a name in itself ("PREFACE", "AUTHOR'S PREFACE").
headingLine unnumberedHeading(const std::string& name)
{
    headingLine h;
    h.matched = true;
    h.numbered = false;
    h.name = name;
    return h;
}

// A keyword, the word that ends at WORDEND, then its number ("CHAPTER IV.",
// "Book the First--Recalled to Life").
headingLine keywordHeading(const std::string& content, std::size_t wordEnd)
{
    headingLine h;
    if (wordEnd == content.size() || !isOneOf(withoutPeriod(content.substr(0, wordEnd)), keywords)) return h;
    const std::size_t e = numberEnd(content, skipBlanks(content, wordEnd));
    if (e != std::string::npos && readName(content.substr(e), h.name)) {
        h.matched = true;
        h.number = content.substr(0, e);
        return h;
    }
    return headingLine();
}

// An ordinal, ending at WORDEND, before its keyword ("FIRST ACT", "Second
// Part", "SECOND EPILOGUE").
headingLine ordinalHeading(const std::string& content, std::size_t wordEnd)
{
    headingLine h;
    if (wordEnd == content.size() || !isOneOf(content.substr(0, wordEnd), ordinals)) return h;
    const std::size_t k = skipBlanks(content, wordEnd);
    const std::size_t f = tokenEnd(content, k, false);
    const std::string word = content.substr(k, f - k);
    if (f > k && (isOneOf(word, keywords) || isOneOf(word, unnumbered)) && readName(content.substr(f), h.name)) {
        h.matched = true;
        h.number = content.substr(0, f);
        return h;
    }
    return headingLine();
}

// A number or a letter alone on its line (with a name after it, it is
// as often a numbered paragraph or an initial).
headingLine numberHeading(const std::string& content)
{
    headingLine h;
    const std::size_t e = tokenEnd(content, 0, false);
    const std::string token = content.substr(0, e);
    // A roman number with a period and a name ("IV. The Preparation"): a
    // heading only where it stands alone between blank lines.
    if (isRoman(token) && e + 2 < content.size() && content[e] == '.' &&
        isBlank(static_cast<unsigned char>(content[e + 1]))) {
        const std::string name = contentOf(content.substr(e + 1));
        const auto initial = static_cast<unsigned char>(name[0]);
        // A sentence or a run of items ("I. THE FOLIO WHALE; II. the ...")
        // after a number is a numbered paragraph.
        const bool sentence = name.find(';') != std::string::npos || wordsOf(name).size() > mostNameWords;
        if (sentence) return h;
        if (isUpperLetter(initial) || initial == '"' || initial == '\'' || initial == '_' || initial == 0xAB) {
            h.matched = true;
            h.withName = true;
            h.number = content.substr(0, e + 1);
            h.name = name;
            return h;
        }
    }
    const bool alone = e == content.size() || content.substr(e) == ".";
    const bool arabic = allDigits(token) && token.size() <= 3;
    const bool letter = token.size() == 1 && token[0] >= 'A' && token[0] <= 'Z';
    // A roman number of a thousand or more alone is a year on a title page.
    const bool year = isRoman(token) && token[0] == 'M' && token.size() >= 4;
    if (alone && !year && (isRoman(token) || arabic || letter)) {
        h.matched = true;
        h.numberOnly = true;
        h.letter = letter && !isRoman(token);
        h.number = token;
    }
    return h;
}

}  // namespace

headingLine matchHeading(const std::string& content, const std::regex* pattern)
{
    if (content.empty() || content.size() > longestHeading || hasInnerGap(content)) return headingLine();
    if (pattern) return matchPattern(content, *pattern);

    const std::string bare = withoutPeriod(content);
    if (isOneOf(bare, unnumbered)) return unnumberedHeading(bare);

    std::size_t wordEnd = 0;
    while (wordEnd < content.size() && !isBlank(static_cast<unsigned char>(content[wordEnd]))) ++wordEnd;
    headingLine h = keywordHeading(content, wordEnd);
    if (h.matched) return h;
    h = ordinalHeading(content, wordEnd);
    if (h.matched) return h;
    if (isQualifiedUnnumbered(bare)) return unnumberedHeading(bare);
    return numberHeading(content);
}

bool isNameLine(const std::string& content)
{
    if (content.empty() || content.size() > longestName) return false;
    const auto first = static_cast<unsigned char>(content[0]);
    if (std::string("\"'`([{<*").find(static_cast<char>(first)) != std::string::npos || first == 0xAB) return false;
    const char last = content.back();
    if (last == ',' || last == ';' || last == ':') return false;
    // "Nothing happened." is a sentence; "THE MUSIC OF GREECE." a name.
    if ((last == '.' || last == '!' || last == '?') && std::any_of(content.begin(), content.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return isLetter(u) && !isUpperLetter(u);
        }))
        return false;
    if (matchHeading(content).matched) return false;
    // "Quarter-tones, 38, 39." is an entry of an index.
    const std::size_t lastDigit = content.find_last_of("0123456789");
    if (lastDigit != std::string::npos && lastDigit + 2 >= content.size() && content.find(',') != std::string::npos)
        return false;
    // Most of the longer words begin with a capital, or the name is a year.
    std::size_t considered = 0, capitals = 0;
    for (std::size_t shortest : {std::size_t(4), std::size_t(1)}) {
        for (const auto& word : wordsOf(content)) {
            std::size_t letters = 0, digits = 0;
            unsigned char initial = 0;
            for (unsigned char c : word) {
                if (isLetter(c)) {
                    if (!letters) initial = c;
                    ++letters;
                } else if (isDigit(c)) {
                    ++digits;
                }
            }
            if (letters >= shortest) {
                ++considered;
                if (isUpperLetter(initial)) ++capitals;
            } else if (!letters && digits) {
                ++considered;
                ++capitals;
            }
        }
        if (considered) break;
    }
    return considered && capitals * 2 > considered;
}

namespace {

// Lines set off as a heading the book gives no word or number: at most
// this many, each this long at most.
constexpr std::size_t mostTitleLines = 2;
constexpr std::size_t longestTitle = 70;
// A book heads its sections by layout alone when it does so this often.
constexpr std::size_t fewestTitles = 3;
// Titles set off by this many blank lines stand above any set off by fewer.
constexpr std::size_t wideGap = 3;
// The title pages lie within this many lines of the start of the body.
constexpr std::size_t titlePageSpan = 400;
// A prose paragraph has this many lines at least.
constexpr std::size_t shortestProse = 3;

std::size_t gapBefore(const std::vector<unit>& units, std::size_t i)
{
    if (i == 0 || units[i].lines.empty() || units[i - 1].lines.empty()) return 0;
    const std::size_t previous = units[i - 1].lines.back().raw;
    const std::size_t here = units[i].lines.front().raw;
    return here > previous ? here - previous - 1 : 0;
}

bool isOpeningMark(unsigned char c)
{
    return c == '"' || c == '\'' || c == '_' || c == '(' || c == 0xAB || c == '`';
}

// End marks and title-page lines read like titles and head nothing.
bool isTitlePageLine(const std::string& text)
{
    const std::string u = upper(text);
    for (const char* start : {"BY ", "FINIS", "THE END", "FIN ", "FIN.", "END OF ", "TRANSCRIBER", "[", "*"})
        if (u.compare(0, std::string(start).size(), start) == 0) return true;
    // A heading word alone ("SCENE") labels what follows.
    return isOneOf(withoutPeriod(text), keywords);
}

// A line set as a title: in capitals, or most of its longer words
// capitalised, and ending as a title may.
enum class titleStyle { None, Capitals, Capitalised };

titleStyle styleOf(const std::string& text)
{
    if (text.empty() || text.size() > longestTitle || hasInnerGap(text) || isTitlePageLine(text))
        return titleStyle::None;
    const char last = text.back();
    if (last == ',' || last == ';' || last == '-') return titleStyle::None;
    std::size_t letters = 0, lower = 0;
    for (unsigned char c : text) {
        if (!isLetter(c)) continue;
        ++letters;
        if (!isUpperLetter(c) && c != 0xDF) ++lower;
    }
    if (letters < 3) return titleStyle::None;
    // A title does not end in a number: a price, a page or a date
    // ("OCTOBER, 1814.") ends an entry of a list or a catalogue.
    const std::vector<std::string> all = wordsOf(text);
    if (!all.empty() && all.back().find_first_of("0123456789") != std::string::npos) return titleStyle::None;
    // A roman number alone is a year or a number, never a title.
    if (isRoman(withoutPeriod(text))) return titleStyle::None;
    std::size_t i = 0;
    while (i < text.size() && isOpeningMark(static_cast<unsigned char>(text[i]))) ++i;
    // UTF-8 quotation marks read as ISO 8859-1 bytes: skip them too.
    while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x80 &&
           !isLetter(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size() || !isUpperLetter(static_cast<unsigned char>(text[i]))) return titleStyle::None;
    // A label of a numbered series the book does not head its sections
    // with ("AIR VII. Over the Hills", "II.--The March.").
    for (const auto& word : wordsOf(text)) {
        const std::size_t end = tokenEnd(word, 0, false);
        if (end >= 2 && isRoman(word.substr(0, end)) && end < word.size() && (word[end] == '.' || word[end] == '-'))
            return titleStyle::None;
    }
    if (lower == 0) return titleStyle::Capitals;
    const std::vector<std::string> words = wordsOf(text);
    // Speech and sentences: a question, an exclamation or a pause inside;
    // but a short title may be a cry in quotation marks.
    const bool quoted = i > 0 && words.size() <= 4 && static_cast<unsigned char>(last) >= 0x80;
    if (words.size() > 10 || text.find_first_of(quoted ? ",;:" : ",;:!?") != std::string::npos) return titleStyle::None;
    // "Nothing happened." is a sentence; "Kaa's Hunting" a title.
    std::size_t considered = 0, capitals = 0;
    for (const auto& word : words) {
        std::size_t k = 0;
        while (k < word.size() && !isLetter(static_cast<unsigned char>(word[k]))) ++k;
        if (word.size() - k < 4) continue;
        ++considered;
        if (isUpperLetter(static_cast<unsigned char>(word[k]))) ++capitals;
    }
    if (considered ? capitals * 2 > considered : words.size() <= 3) return titleStyle::Capitalised;
    return titleStyle::None;
}

bool isProse(const unit& u)
{
    return u.kind == unitKind::Paragraph && u.lines.size() >= shortestProse;
}

// A row of stars or other marks between passages ("*    *    *"): it ends
// the passage above it.
bool isBreakRow(const unit& u)
{
    return u.kind == unitKind::Paragraph && u.lines.size() == 1 &&
           std::none_of(u.lines.front().text.begin(), u.lines.front().text.end(),
                        [](char c) { return isAlphanumeric(static_cast<unsigned char>(c)); });
}

// A short line that opens with a mark of emphasis or of an attribution
// ("=2. SONG.=", "_First pupil._", "--LOWELL."): it labels the piece below
// it or closes the one above, and a title straight under it names a piece
// inside a section.
bool isLabel(const unit& u)
{
    if (u.kind != unitKind::Paragraph || u.lines.size() != 1) return false;
    const std::string content = contentOf(u.lines.front().text);
    return !content.empty() && content.size() <= longestName &&
           (content[0] == '=' || content[0] == '_' || content[0] == '-');
}

// A price ("75 cents", "$1.00", "\24312"): the text of a catalogue or an
// advertisement, not of the book.
bool quotesPrice(const std::string& line)
{
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c == '$' || c == 0xA3) && isDigit(static_cast<unsigned char>(line[i + 1]))) return true;
        if (!isDigit(c) || isDigit(static_cast<unsigned char>(line[i + 1]))) continue;
        const std::size_t w = skipBlanks(line, i + 1);
        const std::size_t e = tokenEnd(line, w, false);
        const std::string word = line.substr(w, e - w);
        if (word == "cents" || word == "cent" || word == "cts") return true;
    }
    return false;
}

}  // namespace

namespace {

// A block that may be a heading's name written as a sentence ("Comment
// Candide fut chass\351 d'icelui."): a few lines, none of them a heading.
bool isSentenceName(const block& lines, const std::regex* pattern)
{
    return !lines.empty() && lines.size() <= mostSentenceNameLines &&
           std::all_of(lines.begin(), lines.end(), [&](const bodyLine& l) {
               const std::string content = contentOf(l.text);
               return content.size() <= longestHeading && !hasInnerGap(content) &&
                      !matchHeading(content, pattern).matched;
           });
}

// The English months, and their short forms, that open a date.
bool isMonth(const std::string& word)
{
    static const char* const months[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                         "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER",
                                         "JAN",     "FEB",      "MAR",       "APR",     "JUN",      "JUL",
                                         "AUG",     "SEP",      "SEPT",      "OCT",     "NOV",      "DEC"};
    const std::string u = upper(word);
    return std::any_of(std::begin(months), std::end(months), [&](const char* m) { return u == m; });
}

// A block whose last line ends in a date ("_Washington, December 2,
// 1911._", "London, 1852", "2 March 1901") is a letterhead or a dateline,
// not a heading's name. A year after other words ("THE WAR OF 1812.")
// is part of a name.
bool endsInDate(const block& lines)
{
    if (lines.empty()) return false;
    const std::string& last = lines.back().text;
    std::size_t e = last.size();
    while (e > 0 && !isAlphanumeric(static_cast<unsigned char>(last[e - 1]))) --e;
    std::size_t b = e;
    while (b > 0 && isDigit(static_cast<unsigned char>(last[b - 1]))) --b;
    if (e - b != 4 || (b > 0 && isAlphanumeric(static_cast<unsigned char>(last[b - 1])))) return false;
    // What stands before the year: a comma, or a month with or without
    // its day.
    std::size_t p = b;
    while (p > 0 && last[p - 1] == ' ') --p;
    if (p > 0 && last[p - 1] == ',') return true;
    while (p > 0 && isDigit(static_cast<unsigned char>(last[p - 1]))) --p;
    while (p > 0 && (last[p - 1] == ' ' || last[p - 1] == '.')) --p;
    std::size_t w = p;
    while (w > 0 && isAsciiLetter(static_cast<unsigned char>(last[w - 1]))) --w;
    return w < p && isMonth(last.substr(w, p - w));
}

// A name cut off at the end of its line: it ends in a word or a pause.
bool runsOn(const std::string& name)
{
    const auto last = static_cast<unsigned char>(name.back());
    return isLetter(last) || last == ',' || last == ';';
}

// Set on a line of its own this often, a line is a label (a speaker's
// name), not a heading's name.
constexpr std::size_t labelRepeats = 3;

bool repeated(const std::map<std::string, std::size_t>& counts, const std::string& line)
{
    const auto found = counts.find(line);
    return found != counts.end() && found->second >= labelRepeats;
}

// Whether the book names its chapters in a block of their own below the
// number, whatever the block looks like: it does so for nearly every
// heading that has no name on its line.
bool namesInBlocks(const std::vector<block>& blocks, const std::regex* pattern)
{
    std::size_t headings = 0, named = 0;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        if (blocks[i].size() != 1) continue;
        const headingLine h = matchHeading(contentOf(blocks[i].front().text), pattern);
        if (!h.matched || !h.numbered || h.numberOnly || h.withName || !h.name.empty()) continue;
        ++headings;
        const headingLine next = matchHeading(contentOf(blocks[i + 1].front().text), pattern);
        if (isSentenceName(blocks[i + 1], pattern) || (blocks[i + 1].size() == 1 && next.matched && !next.numbered))
            ++named;
    }
    return headings >= 3 && named * 10 >= headings * 9;
}

// How often each line stands as a block of its own.
std::map<std::string, std::size_t> singleLineCounts(const std::vector<block>& blocks)
{
    std::map<std::string, std::size_t> counts;
    for (const auto& b : blocks)
        if (b.size() == 1) ++counts[contentOf(b.front().text)];
    return counts;
}

// The lines of REST, below a heading's FIRST line in its own block, that
// name the heading H, moved from REST to HEADING.
void takeNameLines(const headingLine& h, const std::string& first, bool wantsName, unit& heading, block& rest)
{
    if (!rest.empty() && wantsName && areNameLines(rest)) {
        heading.name = contentsOf(rest);
        heading.lines.insert(heading.lines.end(), rest.begin(), rest.end());
        rest.clear();
    }
    // A name too long for its line runs on to the next one ("CHAPTER
    // 56. Of the Less Erroneous Pictures of Whales, and the True").
    if (!h.name.empty() && !h.numberOnly && !h.withName && rest.size() == 1 && first.size() >= longestName &&
        runsOn(h.name) && contentOf(rest.front().text).size() <= longestName) {
        heading.name.push_back(contentOf(rest.front().text));
        heading.lines.push_back(rest.front());
        rest.clear();
    }
}

// The blocks read in order into headings and paragraphs.
struct headingReader {
    const std::vector<block>& blocks;
    const std::regex* pattern;
    std::vector<unit>& units;
    // Whether the book names its chapters in blocks of their own.
    bool blockNames;
    std::map<std::string, std::size_t> lineCounts;

    // Reads the block at I, and the block of the heading's name if it has
    // one; the index of the block after them.
    std::size_t readBlock(std::size_t i);
    // Whether the block at I names the heading H above it, where the
    // heading has a name still WANTED.
    bool namesHeading(std::size_t i, const headingLine& h, bool wanted) const;
    void addHeading(unit heading);
};

std::size_t headingReader::readBlock(std::size_t i)
{
    const block& b = blocks[i];
    const std::string first = contentOf(b.front().text);
    const headingLine h = matchHeading(first, pattern);
    if (!h.matched) {
        units.push_back({unitKind::Paragraph, b, {}, {}, false});
        return i + 1;
    }
    unit heading{unitKind::Heading, {b.front()}, h.numbered ? h.number : std::string(), {}, h.numberOnly};
    if (!h.name.empty()) heading.name.push_back(h.name);
    const bool wantsName = h.numbered && h.name.empty() && !h.letter;
    block rest(b.begin() + 1, b.end());
    takeNameLines(h, first, wantsName, heading, rest);
    if (!rest.empty() && (h.numberOnly || h.withName || first.size() > shortHeading)) {
        // Not set off from the text: the first line of a paragraph.
        units.push_back({unitKind::Paragraph, b, {}, {}, false});
        return i + 1;
    }
    ++i;
    if (namesHeading(i, h, rest.empty() && wantsName && heading.name.empty())) {
        heading.name = contentsOf(blocks[i]);
        heading.lines.insert(heading.lines.end(), blocks[i].begin(), blocks[i].end());
        ++i;
    }
    addHeading(std::move(heading));
    if (!rest.empty()) units.push_back({unitKind::Paragraph, rest, {}, {}, false});
    return i;
}

bool headingReader::namesHeading(std::size_t i, const headingLine& h, bool wanted) const
{
    // A keyword alone below a heading ("SCENE") labels what follows, and
    // a line the book sets on its own again and again is a speaker's
    // name ("MATROSEN."): both stay with the text.
    const std::string next = i < blocks.size() ? contentOf(blocks[i].front().text) : std::string();
    const bool single = i < blocks.size() && blocks[i].size() == 1;
    const bool label = single && (isOneOf(withoutPeriod(next), keywords) || repeated(lineCounts, next));
    const headingLine nextHeading = matchHeading(next, pattern);
    // "Conclusion." below "CHAPITRE XXX." names it, and so does a line
    // set as a title ("The Widow and her Child.").
    const bool wordName = single && ((nextHeading.matched && !nextHeading.numbered) ||
                                     (!nextHeading.matched && !h.numberOnly && i + 1 < blocks.size() &&
                                      wordsOf(next).size() >= 2 && styleOf(next) != titleStyle::None));
    return wanted && i < blocks.size() && !label && !endsInDate(blocks[i]) &&
           (wordName || (!nextHeading.matched &&
                         (blockNames && !h.numberOnly ? isSentenceName(blocks[i], pattern) : areNameLines(blocks[i]))));
}

void headingReader::addHeading(unit heading)
{
    // Two levels on one line ("ACT I. SCENE I."): two headings.
    const headingLine inner = heading.name.size() == 1 && !pattern ? matchHeading(heading.name.front()) : headingLine();
    if (inner.matched && inner.numbered && !inner.numberOnly && !inner.withName) {
        unit second{unitKind::Heading, {}, inner.number, {}, false};
        if (!inner.name.empty()) second.name.push_back(inner.name);
        heading.name.clear();
        units.push_back(std::move(heading));
        units.push_back(std::move(second));
    } else {
        units.push_back(std::move(heading));
    }
}

}  // namespace

std::vector<unit> findHeadings(const std::vector<block>& blocks, const std::regex* pattern)
{
    std::vector<unit> units;
    headingReader reader{blocks, pattern, units, namesInBlocks(blocks, pattern), singleLineCounts(blocks)};
    for (std::size_t i = 0; i < blocks.size();) i = reader.readBlock(i);
    return units;
}

namespace {

// The words of TEXT in lower case, of ASCII letters only (a letter
// outside them, as ISO 8859-1 or UTF-8, parts words the same way
// everywhere).
std::vector<std::string> asciiWords(const std::string& text)
{
    std::vector<std::string> words(1);
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (isAsciiLetter(u))
            words.back() += static_cast<char>(u | 0x20);
        else if (!words.back().empty())
            words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

// The words of the book's contents list (the lines after its heading, up
// to the first paragraph of prose), and the unit after it; none where the
// book has no such list.
std::vector<std::string> contentsWords(const std::vector<unit>& units, std::size_t& end)
{
    std::vector<std::string> words;
    end = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Its heading, whether taken for one or not ("TABLE OF CONTENTS.").
        const unit& c = units[i];
        if (c.lines.size() != 1 || (c.kind == unitKind::Heading && !c.number.empty())) continue;
        const std::string name = normalized(c.lines.front().text);
        if (name != "contents" && name != "tableofcontents") continue;
        std::size_t j = i + 1;
        for (; j < units.size() && !(isProse(units[j]) && !isTableBlock(units[j].lines)); ++j)
            for (const auto& line : units[j].lines)
                for (auto& word : asciiWords(line.text)) words.push_back(std::move(word));
        end = j;
        break;
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Words this long count in comparing a title with the contents, by their
// first letters only ("Blotted Pictures" lists "A BLOTTED PICTURE.").
constexpr std::size_t shortestTitleWord = 4;
constexpr std::size_t titleStem = 5;

// Whether the contents list names TITLE: half of its longer words at least
// stand in it.
bool listedIn(const std::vector<std::string>& listed, const std::string& title)
{
    std::size_t considered = 0, found = 0;
    for (const auto& word : asciiWords(title)) {
        if (word.size() < shortestTitleWord) continue;
        ++considered;
        const std::string stem = word.substr(0, titleStem);
        const auto at = std::lower_bound(listed.begin(), listed.end(), stem);
        if (at != listed.end() && at->compare(0, stem.size(), stem) == 0) ++found;
    }
    return found * 2 >= considered;
}

// Whether the passage under the heading at I, up to the next heading or
// break, quotes a price.
bool pricedPassage(const std::vector<unit>& units, std::size_t i)
{
    for (std::size_t j = i + 1; j < units.size() && units[j].kind == unitKind::Paragraph && !isBreakRow(units[j]); ++j)
        for (const auto& line : units[j].lines)
            if (quotesPrice(line.text)) return true;
    return false;
}

// A publisher's catalogue or advertisements after the book: from the first
// titled passage that quotes a price, when at least half of the titled
// passages from there to the end do and no numbered heading follows, the
// titles head no sections of the book.
void dropBackMatterTitles(std::vector<unit>& units, const std::vector<std::size_t>& titles)
{
    std::vector<bool> priced;
    for (const std::size_t t : titles) priced.push_back(pricedPassage(units, t));
    std::size_t lastNumbered = 0;
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i].kind == unitKind::Heading && !units[i].number.empty()) lastNumbered = i + 1;
    // The priced passages from the k-th title to the end.
    auto pricedAfter = static_cast<std::size_t>(std::count(priced.begin(), priced.end(), true));
    for (std::size_t k = 0; k < titles.size(); pricedAfter -= priced[k] ? 1 : 0, ++k) {
        if (!priced[k] || titles[k] < lastNumbered || pricedAfter * 2 < titles.size() - k) continue;
        for (std::size_t m = k; m < titles.size(); ++m) units[titles[m]].kind = unitKind::Paragraph;
        return;
    }
}

// The gap before each heading with a word and a number.
std::vector<std::size_t> chapterGapsOf(const std::vector<unit>& units)
{
    std::vector<std::size_t> gaps;
    for (std::size_t i = 1; i < units.size(); ++i)
        if (units[i].kind == unitKind::Heading && !units[i].number.empty() &&
            (!units[i].numberOnly || !units[i].name.empty()))
            gaps.push_back(gapBefore(units, i));
    return gaps;
}

// Where the book has chapters with words and numbers, a heading without
// either is set off at least as far as most of them.
std::size_t leastTitleGap(std::vector<std::size_t>& chapterGaps)
{
    if (chapterGaps.size() < fewestTitles) return 1;
    std::sort(chapterGaps.begin(), chapterGaps.end());
    return std::max<std::size_t>(2, chapterGaps[chapterGaps.size() / 4]);
}

// The first heading in words (PREFACE, CHAPTER I) near the start ends
// the title pages: its unit, or 0.
std::size_t firstWordHeadingOf(const std::vector<unit>& units)
{
    std::size_t first = 0;
    while (first < units.size() &&
           (units[first].kind != unitKind::Heading || units[first].numberOnly || units[first].lines.empty()))
        ++first;
    if (first == units.size() || units.front().lines.empty() ||
        units[first].lines.front().raw > units.front().lines.front().raw + titlePageSpan)
        first = 0;
    return first;
}

// The indent of most lines of the paragraphs.
std::size_t baseIndentOf(const std::vector<unit>& units)
{
    std::size_t indents[8] = {};
    for (const auto& u : units)
        if (u.kind == unitKind::Paragraph)
            for (const auto& line : u.lines) ++indents[std::min<std::size_t>(indentOf(line.text), 7)];
    return static_cast<std::size_t>(std::max_element(std::begin(indents), std::end(indents)) - std::begin(indents));
}

// The titles a book sets off by layout alone: the candidates and the way
// each is set off (its style and whether two blank lines or more stand
// before it), then those set off in a way the book uses often enough.
struct layoutTitles {
    static constexpr int italicTitle = 4;
    static constexpr int italicCapitals = 5;

    explicit layoutTitles(std::vector<unit>& bookUnits)
        : units(bookUnits), kind(bookUnits.size(), -1), chapterGaps(chapterGapsOf(bookUnits)),
          leastGap(leastTitleGap(chapterGaps)), firstWordHeading(firstWordHeadingOf(bookUnits)),
          baseIndent(baseIndentOf(bookUnits)), pieceTitle(bookUnits.size())
    {
        // A book with a contents list names its sections there: a title
        // it does not list heads a part of a section.
        listed = contentsWords(units, contentsEnd);
    }

    std::vector<unit>& units;
    // For each unit, the way it is set off as a title (an index of
    // COUNTS), or -1.
    std::vector<int> kind;
    std::size_t counts[6] = {0, 0, 0, 0, 0, 0};
    std::vector<std::size_t> chapterGaps;
    std::size_t leastGap;
    std::size_t firstWordHeading;
    std::size_t baseIndent;
    std::vector<bool> pieceTitle;
    std::vector<std::string> listed;
    std::size_t contentsEnd = 0;

    void findCandidates();
    // The way the unit at I is set off as a title, or -1; PROSESEEN
    // whether prose stands before it.
    int candidateKind(std::size_t i, bool proseSeen);
    void dropItalicsBesideChapters();
    // Whether the unit at I is set off in a way the book uses often enough.
    bool usedOften(std::size_t i) const { return kind[i] >= 0 && counts[kind[i]] >= fewestTitles; }
    std::size_t usualGap() const;
    // Makes headings of the units so set off.
    void markTitles();
    void joinSecondBlock(std::size_t i);
    // The units made headings.
    std::vector<std::size_t> titles() const;
};

void layoutTitles::findCandidates()
{
    bool proseSeen = false;
    for (std::size_t i = 1; i + 1 < units.size(); ++i) {
        // A line further in than most that the text below it shares
        // belongs to that indented passage (a song's label).
        const unit& u = units[i];
        const std::size_t indent = u.lines.empty() ? 0 : indentOf(u.lines.front().text);
        if (indent > baseIndent && !units[i + 1].lines.empty() && indentOf(units[i + 1].lines.front().text) == indent)
            continue;
        if (isProse(units[i - 1])) proseSeen = true;
        // Before the book's first heading in words come its title pages.
        if (i < firstWordHeading) continue;
        kind[i] = candidateKind(i, proseSeen);
        if (kind[i] >= 0) ++counts[kind[i]];
    }
}

int layoutTitles::candidateKind(std::size_t i, bool proseSeen)
{
    const unit& u = units[i];
    if (u.kind != unitKind::Paragraph || u.lines.size() > mostTitleLines) return -1;
    const std::size_t before = gapBefore(units, i);
    // A heading stands nearer its text than what comes before it; a
    // signature the other way round.
    const std::size_t after = gapBefore(units, i + 1);
    if (before < leastGap || after == 0 || after > before) return -1;
    // Before the text begins, only the heading of its first section:
    // the rest is the title page.
    if (units[i + 1].kind != unitKind::Paragraph || (!proseSeen && !isProse(units[i + 1]))) return -1;
    // A line over a break closes its passage (a signature, an address).
    if (isBreakRow(units[i + 1])) return -1;
    std::vector<std::string> contents;
    for (const auto& line : u.lines) contents.push_back(contentOf(line.text));
    const titleStyle style = styleOf(joinedWords(contents));
    if (style == titleStyle::None) return -1;
    // A title of two lines has both in one style.
    if (contents.size() == 2 && styleOf(contents[1]) == titleStyle::None && style == titleStyle::Capitals) return -1;
    // A title in mixed case stands after two blank lines at least.
    if (style == titleStyle::Capitalised && before < 2) return -1;
    // Under a label, or under such a title (its author, its composer),
    // a title names a piece inside a section.
    if (before == 1 && (isLabel(units[i - 1]) || pieceTitle[i - 1])) {
        pieceTitle[i] = true;
        return -1;
    }
    if (!listed.empty() && i >= contentsEnd && !listedIn(listed, joinedWords(contents))) return -1;
    // Titles in italic capitals rank with those in capitals.
    const bool italic = contents.front()[0] == '_';
    return italic ? (style == titleStyle::Capitals ? italicCapitals : italicTitle)
                  : (style == titleStyle::Capitals ? 0 : 2) + (before >= 2 ? 1 : 0);
}

// Titles in italics rank below those in capitals and below chapters: a
// book that has both heads no sections with them.
void layoutTitles::dropItalicsBesideChapters()
{
    const bool chapters = chapterGaps.size() >= fewestTitles;
    const std::size_t otherStyles = std::count_if(std::begin(counts), std::begin(counts) + italicTitle,
                                                  [](std::size_t c) { return c >= fewestTitles; });
    if (chapters && otherStyles > 0) counts[italicTitle] = 0;
}

// The gap that sets off nearly all the titles, or 0 where they are few.
std::size_t layoutTitles::usualGap() const
{
    std::vector<std::size_t> gaps;
    for (std::size_t i = 0; i < units.size(); ++i)
        if (usedOften(i)) gaps.push_back(gapBefore(units, i));
    std::sort(gaps.begin(), gaps.end());
    return gaps.size() >= fewestTitles ? gaps[gaps.size() / 4] : 0;
}

void layoutTitles::markTitles()
{
    // A book that sets nearly all its titles off by several blank lines
    // ranks a title after fewer below them (a stage direction, a caption).
    const std::size_t usual = usualGap();
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (!usedOften(i)) continue;
        if (usual >= wideGap && gapBefore(units, i) < usual) {
            kind[i] = -1;
            continue;
        }
        joinSecondBlock(i);
        unit& u = units[i];
        u.kind = unitKind::Heading;
        u.number.clear();
        u.name.clear();
        for (const auto& line : u.lines) u.name.push_back(contentOf(line.text));
    }
}

// A title set in two blocks: "FELPHAM:" over "AN EPISTLE TO ...",
// "Epistle" over "TO JOHN SARGENT, ESQ.".
void layoutTitles::joinSecondBlock(std::size_t i)
{
    unit& u = units[i];
    const std::string last = contentOf(u.lines.back().text);
    const bool continues = last.back() == ':' || wordsOf(last).size() == 1;
    if (continues && i + 2 < units.size() && units[i + 1].kind == unitKind::Paragraph &&
        units[i + 1].lines.size() == 1 && gapBefore(units, i + 1) == 1 && gapBefore(units, i + 2) >= 1 &&
        styleOf(contentOf(units[i + 1].lines.front().text)) == titleStyle::Capitals) {
        u.lines.push_back(units[i + 1].lines.front());
        units.erase(units.begin() + static_cast<std::ptrdiff_t>(i + 1));
        kind.erase(kind.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
}

std::vector<std::size_t> layoutTitles::titles() const
{
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < units.size(); ++i)
        if (usedOften(i)) found.push_back(i);
    return found;
}

}  // namespace

void markLayoutHeadings(std::vector<unit>& units)
{
    layoutTitles layout(units);
    layout.findCandidates();
    layout.dropItalicsBesideChapters();
    layout.markTitles();
    dropBackMatterTitles(units, layout.titles());
}

void markIndexLetters(std::vector<unit>& units)
{
    bool inIndex = false;
    for (auto& u : units) {
        if (u.kind != unitKind::Heading) continue;
        if (u.number.empty() && u.name.size() == 1 && normalized(u.name.front()) == "index") {
            inIndex = true;
            continue;
        }
        const bool letter = u.numberOnly && u.number.size() == 1 && u.name.empty();
        if (inIndex && letter)
            u.kind = unitKind::Paragraph;
        else if (!letter)
            inIndex = false;
    }
}

namespace {

// Lines of verse, not of a table or a caption.
constexpr std::size_t longestVerseLine = 56;

bool isVerse(const unit& u)
{
    return u.kind == unitKind::Paragraph && u.lines.size() >= 2 &&
           std::all_of(u.lines.begin(), u.lines.end(), [](const bodyLine& l) {
               const std::string content = contentOf(l.text);
               return l.text.size() <= longestVerseLine && !hasInnerGap(content) && content[0] != '[';
           });
}

}  // namespace

void markStanzas(std::vector<unit>& units)
{
    auto isStanza = [&](std::size_t i) {
        const unit& u = units[i];
        return u.kind == unitKind::Heading && u.numberOnly && u.name.empty() && !u.number.empty() &&
               (allDigits(u.number) || (isRoman(u.number) && i + 1 < units.size() && isVerse(units[i + 1]))) &&
               i + 1 < units.size() && units[i + 1].kind == unitKind::Paragraph &&
               units[i + 1].lines.size() <= (allDigits(u.number) ? longestStanza : longestVerseStanza);
    };
    std::vector<bool> stanza(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) stanza[i] = isStanza(i);
    for (std::size_t i = 0; i < units.size(); ++i) {
        // Two or more in a row.
        const bool before = i >= 2 && stanza[i - 2];
        const bool after = i + 2 < units.size() && stanza[i + 2];
        if (stanza[i] && (before || after)) units[i].kind = unitKind::Paragraph;
    }
}

void markRepeatedEntries(std::vector<unit>& units)
{
    // A heading that comes again later, with nothing but headings, lists
    // and tables between, is an entry of a table of contents laid out as a
    // passage of its own ("Book the First--Recalled to Life" over its
    // chapters' table).
    std::vector<std::size_t> headings;
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i].kind == unitKind::Heading) headings.push_back(i);
    for (std::size_t h = 0; h < headings.size(); ++h) {
        const std::size_t i = headings[h];
        const std::string key = headingKey(units[i]);
        if (key.empty()) continue;
        bool prose = false;
        for (std::size_t j = i + 1; j < units.size() && !prose; ++j) {
            const unit& u = units[j];
            if (u.kind == unitKind::Heading && headingKey(u) == key) {
                units[i].kind = unitKind::Contents;
                break;
            }
            prose = u.kind == unitKind::Paragraph && u.lines.size() >= shortestContents && !isTableBlock(u.lines);
        }
    }
}

void markContentsSection(std::vector<unit>& units)
{
    // After a heading CONTENTS whose list has entries of the form of
    // headings, every heading up to the first prose is an entry too, until
    // an entry comes round again: there the book begins.
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unit& c = units[i];
        if (c.kind != unitKind::Heading || !c.number.empty() || c.name.size() != 1) continue;
        const std::string name = normalized(c.name.front());
        if (name != "contents" && name != "tableofcontents") continue;
        // An entry comes round again with its number and name, or with its
        // name under another number ("I. GRETCHEN'S VIOLIN" listed,
        // "CHAPTER I." over "GRETCHEN'S VIOLIN." in the text).
        std::vector<std::string> seen, seenNames;
        for (std::size_t j = i + 1; j < units.size(); ++j) {
            unit& u = units[j];
            if (u.kind == unitKind::Paragraph && u.lines.size() >= shortestContents && !isTableBlock(u.lines)) break;
            if (u.kind == unitKind::Contents) {
                seen.push_back(headingKey(u));
                seenNames.push_back(nameKey(u));
            }
            if (u.kind != unitKind::Heading) continue;
            // Only a list already known by an entry goes on past a table.
            const std::string key = headingKey(u);
            const std::string entryName = nameKey(u);
            if (seen.empty() || std::find(seen.begin(), seen.end(), key) != seen.end() ||
                (!entryName.empty() && std::find(seenNames.begin(), seenNames.end(), entryName) != seenNames.end()))
                break;
            seen.push_back(key);
            seenNames.push_back(entryName);
            u.kind = unitKind::Contents;
        }
    }
}

namespace {

// A name this long at least is told apart from other words of a list.
constexpr std::size_t shortestListedName = 4;
// A contents list is looked for among the book's first headings, in the
// first lines of a list, against this many headings after it: enough for
// any book, and no quadratic work on a text of many headings.
constexpr std::size_t mostListLines = 400;
constexpr std::size_t mostListedHeadings = 2000;

// Whether the paragraph at I is a contents list: at least half its lines,
// and three at least, name headings that come after it ("II. Papa se
// f\342che  8" over the chapter "II. Papa se f\342che.").
bool namesHeadingsAfter(const std::vector<unit>& units, std::size_t i)
{
    if (units[i].kind != unitKind::Paragraph) return false;
    std::vector<std::string> names;
    for (std::size_t j = i + 1; j < units.size() && names.size() < mostListedHeadings; ++j) {
        if (units[j].kind != unitKind::Heading) continue;
        const std::string name = nameKey(units[j]);
        if (name.size() >= shortestListedName) names.push_back(name);
    }
    std::size_t named = 0;
    const std::size_t lines = std::min(units[i].lines.size(), mostListLines);
    for (std::size_t k = 0; k < lines; ++k) {
        const std::string entry = normalized(units[i].lines[k].text);
        if (std::any_of(names.begin(), names.end(),
                        [&](const std::string& name) { return entry.find(name) != std::string::npos; }))
            ++named;
    }
    return named >= shortestContents && named * 2 >= lines;
}

}  // namespace

void markContents(std::vector<unit>& units)
{
    for (std::size_t i = 0; i < units.size();) {
        if (units[i].kind != unitKind::Heading) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < units.size() && units[j].kind == unitKind::Heading) ++j;
        const std::size_t entries = units[i].number.empty() ? i + 1 : i;
        if (j - entries >= shortestContents) {
            // When no text stands between the table and the book, the table
            // ends where its first entries come round again.
            std::size_t end = j;
            for (std::size_t p = j - 1; p > entries && j - p <= longestBookStart; --p) {
                bool repeats = true;
                for (std::size_t k = p; k < j && repeats; ++k)
                    repeats = headingKey(units[k]) == headingKey(units[entries + (k - p)]);
                if (repeats) {
                    end = p;
                    break;
                }
            }
            for (std::size_t k = entries; k < end; ++k) units[k].kind = unitKind::Contents;
        }
        i = j;
    }
    markRepeatedEntries(units);
    markContentsSection(units);
    // The contents list and the list of illustrations are no sections of
    // the book: the heading opens the list's passage, and so does an
    // unnumbered heading straight over entries ("INDEX" over the chapters'
    // list).
    std::size_t headingsSeen = 0;
    for (std::size_t i = 0; i < units.size(); ++i) {
        unit& u = units[i];
        if (u.kind != unitKind::Heading) continue;
        const bool early = headingsSeen++ < longestBookStart;
        if (!u.number.empty() || u.name.size() != 1) continue;
        const std::string name = normalized(u.name.front());
        // The list may have a line of column heads ("Chap.  Page.") over it.
        const bool overEntries =
            i + 1 < units.size() &&
            (units[i + 1].kind == unitKind::Contents ||
             (early && (namesHeadingsAfter(units, i + 1) ||
                        (i + 2 < units.size() && units[i + 1].lines.size() == 1 && namesHeadingsAfter(units, i + 2)))));
        if (name == "contents" || name == "tableofcontents" || name == "illustrations" ||
            name == "listofillustrations" || overEntries)
            u.kind = unitKind::Contents;
    }
}

}  // namespace importRules
}  // namespace quirn
