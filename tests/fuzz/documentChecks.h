// Checks of the shape of a written document, for the fuzz target and its
// unit test: whatever text came in, what goes out must be something a
// reader accepts. Each check returns an empty string for a sound document,
// otherwise what is wrong and on which line (counted from 1).
#pragma once

#include <string>

namespace documentChecks {

// LaTeX: braces balance, outside comments, \verb and the verbatim
// environment; \begin and \end pair up by name, with no brace group open
// across them; "\(" and "\)" alternate. What stands between "\(" and the
// next "\)" is the author's own mathematics and is not looked into.
std::string checkLaTeX(const std::string& document);

// One HTML 3.2 file: every "<" starts a comment, a declaration or a tag
// that ends with ">"; attribute values hold only name characters unless
// quoted; every "&" starts a complete character or entity reference;
// elements nest, end tags match, and only elements whose end tag may be
// left out (p, li, dt, dd, tr, td, th, option, html, head, body) are closed
// by what follows them; elements that have no end tag get none. With
// blocksEndParagraphs, the start of a block element (a table, a list, a
// heading ...) ends an open paragraph, which holds text only.
std::string checkHTML(const std::string& document, bool blocksEndParagraphs = true);

// Palm Markup: every backslash starts a known code, with its argument;
// toggle codes (\i \b \B \u \o \s \n \l \v \k \x \X0 to \X4 \c \r \t) and
// links (\q="..." to \q) are closed by the end of the document and, when
// passageEnds is set, at every empty line, where a passage ends.
std::string checkPalm(const std::string& document, bool passageEnds = true);

}  // namespace documentChecks
