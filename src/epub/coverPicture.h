// The cover picture of an EPUB book: the title in large letters, wrapped
// between words and centred, the author smaller below, on a plain ground in
// a frame, as a PNG file. Drawn with quirn's own letters and integer
// arithmetic alone, so that a book's cover is the same on every machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quirn {
namespace cover {

// The characters of XHTML character data in UTF-8: references decoded, tags
// left out, blanks as spaces, and what is not UTF-8 as "?".
std::u32string characters(std::string_view xhtmlText);

// The width of TEXT in the pixels of the cover's letters.
int textWidth(const std::u32string& text);

// TEXT in lines of at most WIDTH letter pixels, broken between words; a
// word wider than a line is broken where it must be, and BROKE says so. A
// dash or quotation mark standing alone is held to its word by a no-break
// space.
std::vector<std::u32string> wrap(const std::u32string& text, int width, bool& broke);

// The PNG file of the cover: TITLE and AUTHOR (which may be empty) as XHTML
// character data.
std::string picture(const std::string& title, const std::string& author);

}  // namespace cover
}  // namespace quirn
