// The names of the parts of an EPUB book, shared by its documents' links.
#pragma once

namespace quirn {
namespace bookParts {

// The folder of the book's own files inside the archive.
constexpr const char* folder = "EPUB/";
constexpr const char* packageFile = "package.opf";
constexpr const char* navigationFile = "nav.xhtml";
constexpr const char* styleFile = "style.css";
// The title page and the text before the first chapter.
constexpr const char* frontFile = "front.xhtml";
constexpr const char* notesFile = "notes.xhtml";
// The notes' heading, in no language: superscript one, two, three, an
// ellipsis, as the Palm document heads its notes.
constexpr const char* notesLabel = "\xC2\xB9 \xC2\xB2 \xC2\xB3 \xE2\x80\xA6";

}  // namespace bookParts
}  // namespace quirn
