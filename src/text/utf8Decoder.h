// UTF-8 input: one line of UTF-8 turned into the ISO 8859-1 line the rest of
// quirn reads, with the typographic characters written in the etext
// conventions, and a detector that tells whether a text looks like UTF-8.
#pragma once

#include <iconv.h>
#include <locale.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quirn {

// Something the decoder has to say about one line; the caller, which knows
// the line number, puts it in front of the message.
struct decodeFinding {
    std::string message;
};

// Decodes lines one at a time. Holds the converter of the C library for the
// characters it does not write itself, so one decoder should serve a whole
// text; it is not copyable.
//
// Rules for one line (its bytes without the LF):
// - a byte-order mark at the start of the first line is skipped;
// - one CR at the end is dropped (CRLF reads as LF); a CR anywhere else
//   stays as the byte 0x0D;
// - characters of ISO 8859-1 become their byte; the typographic ones become
//   the etext conventions (" ' -- - ... oe OE, a blank for width spaces,
//   nothing for zero-width characters); every other character gets the
//   form of the C library's transliteration, or "?" when it has none;
// - a line where a character is written otherwise than as itself, but by
//   those typographic conventions, gets one finding: the first such
//   character, and what it became;
// - a line that is not well-formed UTF-8 (stray or bad bytes, a sequence
//   cut short, overlong forms, surrogates, code points past U+10FFFF) is
//   read as ISO 8859-1 instead: every byte stays as it is, and the line gets
//   one finding.
// The result never depends on the user's locale.
class utf8Decoder {
public:
    utf8Decoder();
    ~utf8Decoder();
    utf8Decoder(const utf8Decoder&) = delete;
    utf8Decoder& operator=(const utf8Decoder&) = delete;

    // Writes the decoded line to `out` (replacing its contents; its buffer is
    // reused) and appends the line's findings. `line` must not point into
    // `out`.
    void decode(std::string_view line, bool firstLine, std::string& out, std::vector<decodeFinding>& findings);
    std::string decode(std::string_view line, bool firstLine, std::vector<decodeFinding>& findings);
    // The same, in place: a line of plain ASCII (the common case) is neither
    // copied nor reallocated.
    void decodeInPlace(std::string& line, bool firstLine, std::vector<decodeFinding>& findings);

private:
    struct cachedForm {
        char32_t codePoint = 0;  // 0: the slot is empty
        bool hasForm = false;
        std::string text;
    };

    // Decodes [from, end) and appends to `out`; false when the bytes are not
    // UTF-8 (then `out` holds a partial result).
    bool decodeTail(const unsigned char* from, const unsigned char* end, std::string& out);
    // Appends the form of a character outside ISO 8859-1.
    void appendForm(char32_t codePoint, const unsigned char* bytes, std::size_t length, std::string& out);
    // The C library's transliteration; false when the character has none.
    bool transliterate(const unsigned char* bytes, std::size_t length, std::string& text);
    // Keeps the first character of the line not written as itself.
    void noteChanged(char32_t codePoint, std::string_view form);
    void reportChanged(std::vector<decodeFinding>& findings);

    iconv_t converter;
    // The transliteration tables belong to the locale: the C library's
    // UTF-8 locale knows most letters with marks, the C locale most Greek
    // and Cyrillic letters. Either may be missing (null).
    locale_t richLocale;
    locale_t plainLocale;
    cachedForm changed;  // the line's first character not written as itself
    std::array<cachedForm, 512> cache;
    std::string scratch;
};

// True when `text` is well-formed UTF-8 (plain ASCII is).
bool isValidUTF8(std::string_view text);

// True when `text` is well-formed UTF-8 and holds at least one character of
// more than one byte: plain ASCII says nothing either way.
bool looksLikeUTF8(std::string_view text);

// Watches a text line by line for the character set it is in. Lines of plain
// ASCII leave it undecided; the first line with a byte from 0x80 up decides
// (`utf8` if that line is well-formed UTF-8, `notUTF8` otherwise). Fed on,
// it stays `utf8` only while every line is well-formed, and once `notUTF8`
// it stays so (and stops looking at lines).
class utf8Detector {
public:
    enum class verdict { undecided, utf8, notUTF8 };

    void feed(std::string_view line);
    verdict current() const { return state; }
    bool looksLikeUTF8() const { return state == verdict::utf8; }

private:
    verdict state = verdict::undecided;
};

}  // namespace quirn
