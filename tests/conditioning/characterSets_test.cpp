// The code page 850 table against the C library's own converter, the UTF-8
// decoding stage, and the flattening of Latin-1 to ASCII.
#include <iconv.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conditioning/characterSets.h"
#include "stageHarness.h"
#include "text/flattenTable.h"

using namespace quirn;

using harness::through;
using lines = std::vector<std::string>;

namespace {

// The ISO 8859-1 byte iconv gives for one code page 850 byte, or -1 where
// Latin-1 has no such character.
int iconvLatin1(iconv_t converter, unsigned char byte)
{
    // iconv advances inPtr and outPtr and lowers inLeft and outLeft as it converts, so outPtr
    // minus out gives the number of bytes written.
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    // Calling iconv with null buffers resets the converter's shift state, so each byte is
    // converted from the initial state whatever the previous call left behind.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    // When iconv cannot convert the byte it returns (size_t)-1; that case becomes -1, the marker
    // for a character with no Latin-1 form.
    if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return -1;
    // A Latin-1 character is one byte, so any output of another length is treated like a failed
    // conversion.
    if (outPtr - out != 1) return -1;
    // The cast through unsigned char makes bytes above 0x7F come back as 128 to 255 rather than as
    // negative values.
    return static_cast<unsigned char>(out[0]);
}

}  // namespace

TEST(Cp850Table, AgreesWithIconvApartFromItsDeliberateChoices)
{
    // iconv_open takes the target encoding first and the source second; a result of (iconv_t)-1
    // means no such converter exists, and the test is then skipped rather than failed.
    iconv_t converter = iconv_open("ISO-8859-1", "CP850");
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "skipped: iconv has no CP850 converter here";

    // Near relatives of Latin-1 characters become plain ASCII, or nothing.
    const std::map<int, std::pair<int, int>> replaced = {
        // cp850 byte: {Latin-1 code iconv gives, our choice}
        {0xDD, {0xA6, 0x7C}},  // broken bar -> '|'
        {0xEF, {0xB4, 0x27}},  // acute accent -> apostrophe
        {0xF6, {0xF7, 0x00}},  // division sign
        {0xF7, {0xB8, 0x00}},  // cedilla
        {0xFF, {0xA0, 0x20}},  // no-break space -> blank
    };
    // Characters Latin-1 lacks give 0x00, with two exceptions.
    const std::map<int, int> lacking = {{0xBF, 0xC0}, {0xF2, 0x3D}};

    // Counts the bytes iconv cannot convert, so the total can be checked against the list given
    // before the final expectation.
    int absent = 0;
    for (int b = 0; b < 256; b++) {
        int published = iconvLatin1(converter, static_cast<unsigned char>(b));
        int ours = cp850_to_ISO[b];
        // Control bytes come back unchanged from iconv, but the table maps each of them to 0.
        if (b < 0x20 || b == 0x7F) {
            EXPECT_EQ(published, b) << std::hex << "byte 0x" << b;
            EXPECT_EQ(ours, 0) << std::hex << "control byte 0x" << b;
        } else if (replaced.count(b)) {
            EXPECT_EQ(published, replaced.at(b).first) << std::hex << "byte 0x" << b;
            EXPECT_EQ(ours, replaced.at(b).second) << std::hex << "byte 0x" << b;
        } else if (published < 0) {
            absent++;
            EXPECT_EQ(ours, lacking.count(b) ? lacking.at(b) : 0) << std::hex << "byte 0x" << b;
        } else {
            // Every remaining byte must match iconv exactly.
            EXPECT_EQ(ours, published) << std::hex << "byte 0x" << b;
        }
    }
    // 28 box drawing, shading and block characters, the florin sign, the
    // dotless i, the double low line and the black square.
    EXPECT_EQ(absent, 32);
    iconv_close(converter);
}

// The filter rewrites each byte of a line through the table it is given, so the line keeps its
// length.
TEST(ConvertForeignCharacterSetToISOFilter, MapsEachByteInPlace)
{
    convertForeignCharacterSetToISOFilter convert(cp850_to_ISO);
    std::string printable;
    for (int b = 0x20; b <= 0x7E; b++) printable += static_cast<char>(b);
    EXPECT_EQ(through(convert, {printable}), lines{printable});
    // Tab and DEL become zero bytes that stay in the line; the expected string is built with an
    // explicit length because a literal would end at its first zero.
    EXPECT_EQ(through(convert, {"a\tb\x7F"}), lines{std::string("a\0b\0", 4)});
    // The second and third high bytes both map to the same output byte, so the table need not be
    // one-to-one.
    EXPECT_EQ(through(convert, {"caf\x82 \xB7\xBF \xE0\xE3"}), lines{"caf\xE9 \xC0\xC0 \xD3\xD2"});
    // An empty line comes out as an empty line rather than being dropped.
    EXPECT_EQ(through(convert, {""}), lines{""});
}

TEST(FlattenISOCharactersFilter, SpellsLatin1InAscii)
{
    // Some inputs are split into adjacent literals because a \x escape goes on taking hex digits,
    // so a following 'e' or 'b' would otherwise become part of the escaped byte.
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"sharp s in a word",
         "Stra\xDF"
         "e",
         "Strasse"},
        {"soft hyphen removed", "Ge\xADnie", "Genie"},
        {"no-break space",
         "a\xA0"
         "b",
         "a b"},
        {"copyright sign", "\xA9 1900", "(C) 1900"},
        {"0x80 to 0x9F untouched", "\x80\x9F", "\x80\x9F"},
        {"plain text untouched", "plain, text.", "plain, text."},
        {"accents", "\xC9l\xE8ve na\xEFve \xC6sop \xF1", "Eleve naive Aesop n"},
    };
    for (const auto& c : cases) {
        // A new filter for each case keeps one line's result from depending on an earlier one.
        flattenISOCharactersFilter flatten;
        EXPECT_EQ(through(flatten, {c.in}), lines{c.out}) << c.what;
    }
}

TEST(FlattenISOCharactersFilter, WholeTable)
{
    std::string all;
    // The input holds every byte from 0xA0 to 0xFF in order, and the expected text is their
    // spellings joined, so every spelling must appear at exactly its place.
    for (int b = 0xA0; b <= 0xFF; b++) all += static_cast<char>(b);
    const std::string expected = std::string(" !centsGBP$JPY|Sec.''(C)a<<NOT(R)-") + "o+/-^2^3'muPP..,^1o>>1/41/23/4?" +
                                 "AAAAAAAeCEEEEIIII" + "ThNOOOOOxOUUUUYThss" + "aaaaaaaeceeeeiiii" +
                                 "thnooooo/ouuuuythy";
    flattenISOCharactersFilter flatten;
    EXPECT_EQ(through(flatten, {all}), lines{expected});
    // Each entry of flattenISO must itself be pure ASCII, below 0x80.
    for (const char* text : flattenISO)
        for (const char* p = text; *p; p++) EXPECT_LT(static_cast<unsigned char>(*p), 0x80) << text;
}

TEST(Utf8DecodingFilter, SkipsTheMarkOfTheFirstLineOnlyAndNumbersItsMessagesByTheLinesRead)
{
    std::ostringstream log;
    diagnostics messages(log);
    utf8DecodingFilter stage(messages);
    // Line three holds a character with no Latin-1 form, and line four is not valid UTF-8; the
    // messages carry those input line numbers.
    const lines out = through(stage, {"\xEF\xBB\xBF"
                                      "caf\xC3\xA9\r",
                                      "\xEF\xBB\xBFx\r",
                                      "\xE2\x80\x9C"
                                      "A\xE2\x80\x9D \xE4\xB8\xAD",
                                      "caf\xE9\r", ""});
    // The expected value is in parentheses because the commas inside the braces would otherwise
    // split the macro's arguments.
    EXPECT_EQ(out, (lines{"caf\xE9", "x", "\"A\" ?", "caf\xE9", ""}));
    EXPECT_EQ(log.str(), "3: Character U+4E2D has no ISO 8859-1 form; written as ?.\n"
                         "4: Not UTF-8; read as ISO 8859-1.\n");
}
