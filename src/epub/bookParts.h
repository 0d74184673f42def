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
// The cover: a page that shows the cover picture, and the picture itself,
// made from the title and the author so that readers' libraries show more
// than a blank tile.
constexpr const char* coverFile = "cover.xhtml";
constexpr const char* coverImageFile = "cover.png";
// The notes document's entry in the navigation.
constexpr const char* notesNavigationLabel = "Notes";
// The notes' heading, in no language: superscript one, two, three, an
// ellipsis, as the Palm document heads its notes.
constexpr const char* notesLabel = "\xC2\xB9 \xC2\xB2 \xC2\xB3 \xE2\x80\xA6";

}  // namespace bookParts
}  // namespace quirn
