// The UTF-8 decoder: the etext conventions, the frame of a line (byte-order
// mark, CRLF), text that is not UTF-8, the report of characters written
// otherwise, independence of the locale; and the detector behind the audit's
// advice.
#include <clocale>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/utf8Decoder.h"

using quirn::decodeFinding;
using quirn::utf8Decoder;
using quirn::utf8Detector;

namespace {

// The UTF-8 bytes of one code point, written out independently of the
// decoder.
std::string utf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

std::vector<std::string> messages(const std::vector<decodeFinding>& findings)
{
    std::vector<std::string> texts;
    for (const decodeFinding& f : findings) texts.push_back(f.message);
    return texts;
}

const std::string notUTF8 = "Not UTF-8; read as ISO 8859-1.";

std::string noForm(const char* hex)
{
    return std::string("Character U+") + hex + " has no ISO 8859-1 form; written as ?.";
}

// Decodes one line both ways (into a buffer, in place), checks that the two
// agree, and returns the result with the findings.
struct decoded {
    std::string text;
    std::vector<std::string> findings;
};

decoded decodeBothWays(utf8Decoder& decoder, const std::string& line, bool firstLine = false)
{
    std::vector<decodeFinding> viaBuffer, inPlace;
    std::string out = "stale contents";
    // Exactly the line's bytes, with nothing behind them, so that a sanitizer
    // build catches any read past the end.
    const std::vector<char> exact(line.begin(), line.end());
    decoder.decode(std::string_view(exact.data(), exact.size()), firstLine, out, viaBuffer);
    std::string same = line;
    decoder.decodeInPlace(same, firstLine, inPlace);
    EXPECT_EQ(out, same) << "in place differs for: " << line;
    EXPECT_EQ(messages(viaBuffer), messages(inPlace)) << "in place differs for: " << line;
    return {out, messages(viaBuffer)};
}

}  // namespace

TEST(Utf8Decoder, WritesTheTypographicCharactersInTheEtextConventions)
{
    struct row {
        char32_t character;
        const char* written;
    };
    const row table[] = {
        {0x201C, "\""},  {0x201D, "\""}, {0x201E, "\""}, {0x201F, "\""},                 // double quotation marks
        {0x2018, "'"},   {0x2019, "'"},  {0x201A, "'"},  {0x201B, "'"},                  // single quotation marks
        {0x2014, "--"},  {0x2015, "--"},                                                 // em dash, horizontal bar
        {0x2013, "-"},   {0x2012, "-"},  {0x2010, "-"},  {0x2011, "-"},                  // en and figure dash, hyphens
        {0x2026, "..."},                                                                 // ellipsis
        {0x2000, " "},   {0x2002, " "},  {0x2003, " "},  {0x2009, " "},  {0x200A, " "},  // width spaces
        {0x202F, " "},   {0x205F, " "},  {0x3000, " "},  {0x1680, " "},  {0x200B, ""},
        {0x200C, ""},    {0x200D, ""},   {0x2060, ""},   {0xFEFF, ""},  // zero width
        {0x200E, ""},    {0x200F, ""},   {0x2062, ""},                  // invisible marks
    };
    utf8Decoder decoder;
    for (const row& r : table) {
        const decoded d = decodeBothWays(decoder, "a" + utf8(r.character) + "b");
        EXPECT_EQ(d.text, std::string("a") + r.written + "b") << "U+" << std::hex << static_cast<unsigned>(r.character);
        EXPECT_TRUE(d.findings.empty()) << "U+" << std::hex << static_cast<unsigned>(r.character);
    }
}

TEST(Utf8Decoder, GivesEveryLatin1CharacterItsByte)
{
    utf8Decoder decoder;
    std::string line, latin1;
    for (char32_t c = 0x01; c <= 0xFF; c++) {
        line += utf8(c);
        latin1 += static_cast<char>(c);
    }
    line.insert(0, 1, '\0');  // a zero byte is an ordinary character too
    latin1.insert(0, 1, '\0');
    line.erase(line.find('\r'), 1);  // a CR inside a line stays: tested below
    latin1.erase(latin1.find('\r'), 1);
    const decoded d = decodeBothWays(decoder, line);
    EXPECT_EQ(d.text, latin1);
    EXPECT_TRUE(d.findings.empty());
}

TEST(Utf8Decoder, FindsCharactersAtEveryPositionOfAnAsciiRun)
{
    // The ASCII scan goes in blocks; a character at any offset must be seen.
    utf8Decoder decoder;
    for (std::size_t at = 0; at <= 40; at++) {
        const std::string ascii(at, 'x');
        const decoded d = decodeBothWays(decoder, ascii + utf8(0x201C) + "y" + utf8(0xE9) + ascii);
        EXPECT_EQ(d.text, ascii + "\"y\xE9" + ascii) << "at " << at;
    }
}

TEST(Utf8Decoder, HandsOtherCharactersToTheTransliteration)
{
    utf8Decoder decoder;
    EXPECT_EQ(decodeBothWays(decoder, "Mi" + utf8(0x0141) + "osz").text, "MiLosz");  // L with stroke
    EXPECT_EQ(decodeBothWays(decoder, "5 " + utf8(0x20AC)).text, "5 EUR");
    EXPECT_EQ(decodeBothWays(decoder, "x" + utf8(0x2122)).text, "x(TM)");
    // Combining marks and variation selectors have the empty form.
    EXPECT_EQ(decodeBothWays(decoder, "e" + utf8(0x0301) + utf8(0xFE0F)).text, "e");
    // Forms are remembered: characters that share a place in that memory
    // (these two do) still get their own.
    EXPECT_EQ(decodeBothWays(decoder, utf8(0x0141) + utf8(0xFF41) + utf8(0x0141)).text, "LaL");
}

TEST(Utf8Decoder, ReportsTheFirstCharacterOfALineNotWrittenAsItself)
{
    const std::string grin = utf8(0x1F600);  // four bytes
    const std::string han = utf8(0x4E2D);
    struct row {
        std::string line;
        std::string text;
        std::string finding;  // empty: none
    };
    const row table[] = {
        {"Mi" + utf8(0x0141) + "osz", "MiLosz", "Character U+0141 has no ISO 8859-1 form; written as L."},
        {utf8(0x03B1) + "lpha", "alpha", "Character U+03B1 has no ISO 8859-1 form; written as a."},
        {"5 " + utf8(0x20AC), "5 EUR", "Character U+20AC has no ISO 8859-1 form; written as EUR."},
        // Conventions that are not the etext's typography are changes too.
        {"c" + utf8(0x0153) + "ur", "coeur", "Character U+0153 has no ISO 8859-1 form; written as oe."},
        {"5" + utf8(0x2032), "5'", "Character U+2032 has no ISO 8859-1 form; written as '."},
        {utf8(0xFF1F), "?", "Character U+FF1F has no ISO 8859-1 form; written as ?."},
        {utf8(0x2047), "??", "Character U+2047 has no ISO 8859-1 form; written as ??."},
        {"e" + utf8(0x0301), "e", "Character U+0301 has no ISO 8859-1 form; left out."},
        // A form in Latin-1 is named in UTF-8, like the text.
        {utf8(0x01E3), "\xE6", "Character U+01E3 has no ISO 8859-1 form; written as \xC3\xA6."},
        // Without a form at all.
        {"a" + grin + "b", "a?b", "Character U+1F600 has no ISO 8859-1 form; written as ?."},
        // Once per line: the first, whatever follows.
        {"a" + grin + "b" + han + grin + utf8(0xE000) + utf8(0x03B1), "a?b???a",
         "Character U+1F600 has no ISO 8859-1 form; written as ?."},
        {utf8(0x03B1) + grin, "a?", "Character U+03B1 has no ISO 8859-1 form; written as a."},
        // Typography and Latin-1 letters are written as the text means them.
        {utf8(0x201C) + "caf" + utf8(0xE9) + utf8(0x2026) + utf8(0x201D) + utf8(0x2014) + han, "\"caf\xE9...\"--?",
         "Character U+4E2D has no ISO 8859-1 form; written as ?."},
        {utf8(0x201C) + "caf" + utf8(0xE9) + utf8(0x2003) + utf8(0x200B) + utf8(0x201D), "\"caf\xE9 \"", ""},
    };
    utf8Decoder decoder;
    for (const row& r : table) {
        const decoded d = decodeBothWays(decoder, r.line);
        EXPECT_EQ(d.text, r.text) << r.line;
        EXPECT_EQ(d.findings, r.finding.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.finding})
            << r.line;
    }
    // Each line on its own: the next reports its own first change.
    EXPECT_EQ(decodeBothWays(decoder, grin).findings, std::vector<std::string>{noForm("1F600")});
    EXPECT_TRUE(decodeBothWays(decoder, "plain").findings.empty());
}

TEST(Utf8Decoder, SkipsTheByteOrderMarkOfTheFirstLineAndTheCrOfCrlf)
{
    const std::string bom = "\xEF\xBB\xBF";
    struct row {
        std::string line;
        bool firstLine;
        std::string text;
    };
    const row table[] = {
        {bom + "Title\r", true, "Title"},
        {bom, true, ""},
        {bom + "\r", true, ""},
        {"\r", false, ""},
        {"text\r\r", false, "text\r"},  // only the CR of the line end
        {"a\rb", false, "a\rb"},        // a bare CR is a character
        {"\ra", false, "\ra"},
        {"caf\xC3\xA9\r", false, "caf\xE9"},
        // The mark is dropped on the first line even when the rest is Latin-1,
        // but a mark on a later line that is not UTF-8 is text.
        {bom + "caf\xE9\r", true, "caf\xE9"},
        {bom + "caf\xE9", false, bom + "caf\xE9"},
    };
    utf8Decoder decoder;
    for (const row& r : table) {
        const decoded d = decodeBothWays(decoder, r.line, r.firstLine);
        EXPECT_EQ(d.text, r.text) << r.line;
    }
}

TEST(Utf8Decoder, ReadsALineThatIsNotUtf8AsLatin1)
{
    const std::string badLines[] = {
        "caf\xE9",  // Latin-1
        "\x80",     // a continuation byte alone
        "a\xBF"
        "b",
        "\xC3"
        "A",  // a lead byte without its continuation
        "\xE2\x80"
        "x",
        "\xC0\xAF",
        "\xC1\xBF",  // overlong two-byte forms
        "\xE0\x80\xAF",
        "\xE0\x9F\xBF",  // overlong three-byte forms
        "\xF0\x80\x80\xAF",
        "\xF0\x8F\xBF\xBF",  // overlong four-byte forms
        "\xED\xA0\x80",
        "\xED\xBF\xBF",  // surrogates
        "\xF4\x90\x80\x80",
        "\xF7\xBF\xBF\xBF",  // past U+10FFFF
        "\xF5\x80\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xFE",
        "\xFF",  // bytes that never occur
        "end \xC3",
        "end \xE2\x80",
        "end \xF0\x9F\x98",  // cut by the end of the line
    };
    utf8Decoder decoder;
    for (const std::string& line : badLines) {
        const decoded d = decodeBothWays(decoder, line);
        EXPECT_EQ(d.text, line);
        EXPECT_EQ(d.findings, std::vector<std::string>{notUTF8}) << line;
    }
    // One finding for the line, whatever else is in it: the characters are
    // the bytes, so there are no characters without a form either.
    const std::string mixed = utf8(0x201C) + utf8(0x1F600) + "\xE9\xE9" + utf8(0x4E2D) + "\xFF\r";
    const decoded d = decodeBothWays(decoder, mixed);
    EXPECT_EQ(d.text, mixed.substr(0, mixed.size() - 1));
    EXPECT_EQ(d.findings, std::vector<std::string>{notUTF8});
    // The largest code points and the last before the surrogates are fine.
    EXPECT_EQ(decodeBothWays(decoder, "\xF4\x8F\xBF\xBF\xED\x9F\xBF\xEE\x80\x80").findings,
              std::vector<std::string>{noForm("10FFFF")});
}

TEST(Utf8Decoder, AsciiLinesAreNeitherCopiedNorChangedInPlace)
{
    utf8Decoder decoder;
    std::vector<decodeFinding> findings;
    std::string line(200, 'a');
    const char* buffer = line.data();
    decoder.decodeInPlace(line, true, findings);
    EXPECT_EQ(line, std::string(200, 'a'));
    EXPECT_EQ(line.data(), buffer);
    EXPECT_TRUE(findings.empty());
}

TEST(Utf8Decoder, DoesNotDependOnTheLocale)
{
    const std::string line = utf8(0x0141) + utf8(0x03B1) + utf8(0x2032) + utf8(0x201E) + utf8(0x00B5) + utf8(0x1F600) +
                             utf8(0x2122) + utf8(0x0416);
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::vector<std::string> results;
    for (const char* name : {"C", "C.UTF-8", "POSIX"}) {
        if (std::setlocale(LC_ALL, name) == nullptr) continue;
        utf8Decoder decoder;
        std::vector<decodeFinding> findings;
        results.push_back(decoder.decode(line, false, findings));
        results.back() += "|" + std::to_string(findings.size());
    }
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_FALSE(results.empty());
    for (const std::string& r : results) EXPECT_EQ(r, results.front());
    // L with stroke comes from the UTF-8 locale's tables, alpha and zhe from
    // the C locale's: both are used whatever the user's locale is.
    EXPECT_EQ(results.front(), "La'\"\xB5?(TM)ZH|1");
}

TEST(Utf8Decoder, ReadsRealUtf8BooksAsTheirTransliteratedForms)
{
    // The corpus holds two books as they came (UTF-8 with a byte-order mark
    // and CRLF, curly quotes) and their Latin-1 forms made with the C
    // library's transliteration, which agrees with the conventions for these
    // quotes.
    const std::string folder = std::string(QUIRN_SOURCE_DIR) + "/../shared/corpus/raw/";
    for (const char* book : {"pride-and-prejudice", "alice-in-wonderland"}) {
        std::ifstream utf8File(folder + book + ".utf8.txt", std::ios::binary);
        std::ifstream latin1File(folder + book + ".txt", std::ios::binary);
        if (!utf8File || !latin1File) GTEST_SKIP() << "skipped: the corpus folder " << folder << " is absent";
        utf8Decoder decoder;
        std::vector<decodeFinding> findings;
        std::string line, expected, decodedLine;
        std::size_t number = 0;
        while (std::getline(utf8File, line)) {
            ASSERT_TRUE(std::getline(latin1File, expected)) << book << ": the UTF-8 form is longer";
            if (!expected.empty() && expected.back() == '\r') expected.pop_back();
            decoder.decode(line, number == 0, decodedLine, findings);
            number++;
            ASSERT_EQ(decodedLine, expected) << book << ", line " << number;
        }
        EXPECT_FALSE(std::getline(latin1File, expected)) << book;
        EXPECT_TRUE(findings.empty()) << book;
        EXPECT_GT(number, 3000u) << book;
    }
}

TEST(Utf8Detector, DecidesOnTheFirstLineWithBytesFrom0x80Up)
{
    EXPECT_FALSE(quirn::looksLikeUTF8(""));
    EXPECT_FALSE(quirn::looksLikeUTF8("plain ASCII"));
    EXPECT_TRUE(quirn::looksLikeUTF8("caf\xC3\xA9"));
    EXPECT_FALSE(quirn::looksLikeUTF8("caf\xE9"));
    EXPECT_FALSE(quirn::looksLikeUTF8("\xC3\xA9\xC0\xAF"));
    EXPECT_TRUE(quirn::isValidUTF8("plain ASCII"));
    EXPECT_FALSE(quirn::isValidUTF8("\xED\xA0\x80"));

    utf8Detector detector;
    detector.feed("ASCII only");
    EXPECT_EQ(detector.current(), utf8Detector::verdict::undecided);
    detector.feed("\xEF\xBB\xBF"
                  "title");  // a byte-order mark is evidence
    EXPECT_EQ(detector.current(), utf8Detector::verdict::utf8);
    EXPECT_TRUE(detector.looksLikeUTF8());
    detector.feed("more ASCII");
    EXPECT_TRUE(detector.looksLikeUTF8());
    detector.feed("then caf\xE9");
    EXPECT_EQ(detector.current(), utf8Detector::verdict::notUTF8);
    detector.feed(utf8(0x201C));  // once not UTF-8, always
    EXPECT_EQ(detector.current(), utf8Detector::verdict::notUTF8);
}
