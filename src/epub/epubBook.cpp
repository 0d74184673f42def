// The book around the text: its dates, language and identifier, the head of
// every document, the navigation and package documents, the style sheet,
// and the archive they all go into.

#include <cstring>
#include <utility>

#include "epub/bookParts.h"
#include "epub/coverPicture.h"
#include "epub/epubGenerator.h"
#include "epub/xhtmlText.h"
#include "text/bytes.h"
#include "text/programInfo.h"

namespace quirn {

using namespace bookParts;

namespace {

// The babel names of languages and their tags; a babel language not named
// here that already reads as a language tag is taken as one.
const struct {
    // Compared by exact, case-sensitive equality with the babel language option; the first
    // matching entry wins.
    const char* babel;
    // The tag that goes into xml:lang, lang and dc:language.
    const char* tag;
} languages[] = {
    {"english", "en"},      {"american", "en-US"},  {"USenglish", "en-US"},   {"british", "en-GB"},
    {"UKenglish", "en-GB"}, {"canadian", "en-CA"},  {"australian", "en-AU"},  {"newzealand", "en-NZ"},
    {"french", "fr"},       {"francais", "fr"},     {"frenchb", "fr"},        {"acadian", "fr-CA"},
    {"canadien", "fr-CA"},  {"german", "de"},       {"ngerman", "de"},        {"germanb", "de"},
    {"austrian", "de-AT"},  {"naustrian", "de-AT"}, {"swissgerman", "de-CH"}, {"nswissgerman", "de-CH"},
    {"italian", "it"},      {"spanish", "es"},      {"portuguese", "pt"},     {"portuges", "pt"},
    {"brazil", "pt-BR"},    {"brazilian", "pt-BR"}, {"dutch", "nl"},          {"afrikaans", "af"},
    {"danish", "da"},       {"swedish", "sv"},      {"norsk", "nb"},          {"nynorsk", "nn"},
    {"icelandic", "is"},    {"finnish", "fi"},      {"estonian", "et"},       {"latin", "la"},
    {"greek", "el"},        {"polish", "pl"},       {"czech", "cs"},          {"slovak", "sk"},
    {"slovene", "sl"},      {"croatian", "hr"},     {"serbian", "sr"},        {"russian", "ru"},
    {"ukrainian", "uk"},    {"bulgarian", "bg"},    {"romanian", "ro"},       {"hungarian", "hu"},
    {"magyar", "hu"},       {"turkish", "tr"},      {"catalan", "ca"},        {"galician", "gl"},
    {"basque", "eu"},       {"irish", "ga"},        {"scottish", "gd"},       {"welsh", "cy"},
    {"breton", "br"},       {"esperanto", "eo"},    {"interlingua", "ia"},    {"hebrew", "he"},
    {"lithuanian", "lt"},   {"latvian", "lv"},      {"albanian", "sq"},       {"indonesian", "id"},
    {"malay", "ms"},        {"occitan", "oc"},      {"romansh", "rm"},        {"friulan", "fur"},
};

// A language tag in its common shape: two or three letters, then subtags of
// one to eight letters or digits, joined by hyphens.
bool readsAsLanguageTag(const std::string& text)
{
    // The primary subtag must be two or three letters only; digits are accepted only in later
    // subtags. An empty string or "english" fails here.
    std::size_t i = 0;
    while (i < text.size() && isAsciiLetter(text[i])) i++;
    if (i < 2 || i > 3) return false;
    // Each further subtag needs its hyphen. For "pt-BR", i stops at 2, start becomes 3, i reaches
    // 5, and the length of 2 passes.
    while (i < text.size()) {
        if (text[i] != '-') return false;
        std::size_t start = ++i;
        while (i < text.size() && (isAsciiLetter(text[i]) || isDigit(text[i]))) i++;
        // A trailing or doubled hyphen gives an empty subtag and is rejected, as is a subtag
        // longer than eight characters.
        if (i == start || i - start > 8) return false;
    }
    return true;
}

// The ctime form of a moment in UTC, as the comment heading each document
// shows the run's date.
std::string ctimeForm(std::time_t moment)
{
    // Zero-initialised fields, and an empty string when the conversion or the formatting fails. %e
    // pads the day with a space, as ctime does.
    std::tm fields{};
    char text[64];
    if (gmtime_r(&moment, &fields) == nullptr || std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &fields) == 0)
        return std::string();
    return text;
}

// The moment as the package's modification date: CCYY-MM-DDThh:mm:ssZ.
std::string packageDate(std::time_t moment)
{
    std::tm fields{};
    char text[64];
    // On failure the epoch is written instead, so dcterms:modified is never empty.
    if (gmtime_r(&moment, &fields) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &fields) == 0)
        return "1970-01-01T00:00:00Z";
    return text;
}

// The file name after the last '/', without its last extension: "out/My.Book.epub" gives
// "My.Book". A leading dot is kept, so ".epub" stays whole.
std::string outputStem(const std::string& output)
{
    std::string stem = output.substr(output.find_last_of('/') == std::string::npos ? 0 : output.find_last_of('/') + 1);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && dot > 0) stem.erase(dot);
    return stem;
}

// The classes here match those the passages, title page, headings, mathematics and cover page
// write: ragright, ragleft, centred, tex, title, author, cover.
const char* const styleSheet = "body { margin: 0 4%; }\n"
                               "h1.title { text-align: center; margin: 20% 0 1em 0; }\n"
                               "p.author { text-align: center; font-size: 1.2em; margin: 0 0 3em 0; }\n"
                               "h2 { text-align: center; margin: 2em 0 1.5em 0; }\n"
                               "p { margin: 0 0 0.8em 0; text-align: justify; }\n"
                               "p.ragright { text-align: left; }\n"
                               "p.ragleft { text-align: right; }\n"
                               "p.centred { text-align: center; }\n"
                               "blockquote { margin: 0 2em 0.8em 2em; }\n"
                               "pre { font-size: 0.85em; margin: 0 0 0.8em 0; }\n"
                               "span.tex { font-family: monospace; }\n"
                               "aside { margin: 0 0 0.8em 0; }\n"
                               "div.cover { text-align: center; margin: 0; }\n"
                               "img.cover { max-width: 100%; max-height: 100%; }\n";

}  // namespace

// The document and note streams are opened on the same output setting as the archive. The language
// is fixed once, before any document head is written.
EPUBGenerationSink::EPUBGenerationSink(const options& settings, diagnostics& messages)
    : opts(settings), log(messages),
      writer(*this, messages, epubInlineRules(settings.frenchPunctuation), "EPUB", settings.utf8, xhtml::appendMarkup),
      archive(settings.output), documents(settings.output), notes(settings.output), language(languageTag(settings))
{
    // When SOURCE_DATE_EPOCH is set, it fixes both the modification time and the date in every
    // heading comment. Otherwise the clock gives the time and the run date gives the comment.
    if (!opts.sourceDateEpoch.empty()) {
        // A value that readEpoch rejects ends the run with failure code 2.
        if (!readEpoch(opts.sourceDateEpoch, modified))
            throw runFailure(2, "SOURCE_DATE_EPOCH is not a number of seconds: \"" + opts.sourceDateEpoch + "\".");
        commentDate = ctimeForm(modified);
    } else {
        modified = std::time(nullptr);
        commentDate = opts.runDate;
    }
    // The scanner marks the runs that need no escaping.
    bool copied[256];
    // Each of the 256 byte values is marked by whether XHTML text can take it unchanged; the same
    // table is passed for both of the scanner's arguments.
    for (int b = 0; b < 256; b++) copied[b] = xhtml::copiedAsText(static_cast<unsigned char>(b));
    writer.scanner.setCopiedBytes(copied, copied);
}

std::string EPUBGenerationSink::languageTag(const options& settings)
{
    // Without babel the book is English. With it, the table is tried first, then a tag-shaped name
    // is kept as it stands, and anything else becomes "und": "ngerman" gives "de", "pt-BR" stays
    // "pt-BR", "klingon" gives "und".
    if (!settings.babel) return "en";
    for (const auto& language : languages)
        if (settings.babelLanguage == language.babel) return language.tag;
    if (readsAsLanguageTag(settings.babelLanguage)) return settings.babelLanguage;
    return "und";
}

bool EPUBGenerationSink::readEpoch(const std::string& text, std::time_t& seconds)
{
    // The last second of the year 9999: a date of four-digit years.
    constexpr long long latest = 253402300799LL;
    // At most twelve digits, so the value cannot pass 999999999999 and the long long never
    // overflows. An empty text, a sign or a blank is rejected, and seconds is left untouched on
    // every failure.
    if (text.empty() || text.size() > 12) return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > latest) return false;
    seconds = static_cast<std::time_t>(value);
    return true;
}

std::string EPUBGenerationSink::bookTitle() const
{
    // The plain title is already escaped text. The stem is escaped here too, so every branch
    // yields character data ready for markup.
    const std::string title = collapseBlanks(titlePlain);
    if (!title.empty()) return title;
    std::string stem;
    xhtml::appendText(stem, outputStem(opts.output));
    // "book" is used only when both the title and the stem are empty.
    return stem.empty() ? std::string("book") : stem;
}

// Runs of spaces, tabs and newlines become one space, and leading and trailing runs vanish: "  a
// \t b\n" gives "a b". A space is added only before a later character, and only after some text.
std::string EPUBGenerationSink::collapseBlanks(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n') {
            blank = !result.empty();
            continue;
        }
        if (blank) result += ' ';
        blank = false;
        result += c;
    }
    return result;
}

std::string EPUBGenerationSink::documentHead(const std::string& documentTitle) const
{
    // Every document, the notes and navigation too, opens with the same comment line dated by
    // commentDate.
    std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n<!-- ";
    head += translatedByText(commentDate);
    head +=
        " -->\n<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" xml:lang=\"";
    xhtml::appendAttribute(head, language);
    head += "\" lang=\"";
    xhtml::appendAttribute(head, language);
    // The title is inserted unescaped, so callers pass text that is already markup-ready, such as
    // bookTitle or a chapter label.
    head += "\">\n<head>\n<title>" + documentTitle + "</title>\n";
    head += "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + std::string(styleFile) + "\"/>\n";
    // Commands from the declarations go into every head, in the order they came.
    for (const std::string& command : headCommands) head += command + "\n";
    head += "</head>\n<body>\n";
    return head;
}

void EPUBGenerationSink::finishBook()
{
    // The end of text and eof can both reach here; the flag makes the book be written once.
    if (finished) return;
    finished = true;
    // The text may end with anything open: it is closed as a passage end
    // closes it.
    if (passage != passageKind::None) {
        std::string closing;
        containOpenGroups(closing, "Unclosed footnote at end of text.");
        documents.append(closing);
        passageEnd();
    } else if (!frontMatterDone) {
        containOpenGroups(authorMarkup.empty() ? titleMarkup : authorMarkup, "Unclosed footnote at end of text.");
    } else if (headingPending) {
        containOpenGroups(headingMarkup, "Unclosed footnote at end of text.");
    }
    if (!frontMatterDone) {
        // A title page never completed by an author end still shows any author lines that came.
        if (!authorMarkup.empty()) authorSeen = true;
        writeTitlePage();
    }
    if (headingPending) chapterBreak();
    // Every book has one document to read, if only an empty one.
    if (written.empty()) ensureDocument();
    closeDocument();
    // The notes document is opened by the first note, so it is closed only when one exists.
    if (noteCount > 0) notes.append("</body>\n</html>\n");
    // Both streams are flushed before the archive reads them back by offset.
    documents.flush();
    notes.flush();

    const std::string folderName = folder;
    // The mimetype entry is added before any other, as the EPUB container format requires it to
    // come first.
    archive.add("mimetype", "application/epub+zip", true);
    // container.xml points readers at the package document inside the folder.
    archive.add("META-INF/container.xml",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                "<rootfiles>\n"
                "<rootfile full-path=\"" +
                    folderName + packageFile +
                    "\" media-type=\"application/oebps-package+xml\"/>\n"
                    "</rootfiles>\n"
                    "</container>\n");
    archive.add(folderName + packageFile, packageDocument());
    archive.add(folderName + navigationFile, navigationDocument());
    archive.add(folderName + styleFile, styleSheet);
    archive.add(folderName + coverFile, coverDocument());
    archive.add(folderName + coverImageFile, coverImage());
    // Each document's bytes are taken from the shared stream by the offset and length that
    // openDocument and closeDocument recorded.
    for (const document& part : written) archive.add(folderName + part.file, documents, part.offset, part.length);
    if (noteCount > 0) archive.add(folderName + notesFile, notes, 0, notes.size());
    // Every entry takes the modification time, so a fixed SOURCE_DATE_EPOCH fixes the entry times
    // too.
    archive.write(modified, opts.processors);

    if (opts.verbose)
        log.message(opts.output + ": chapters " + std::to_string(chapterCount) + ", notes " +
                    std::to_string(noteCount) + ".");
}

std::string EPUBGenerationSink::navigationDocument() const
{
    // The table of contents lists the documents in the order they were written, with the notes
    // last.
    std::string nav = documentHead(bookTitle());
    nav += "<nav epub:type=\"toc\" id=\"toc\">\n<ol>\n";
    // Labels are inserted as markup; chapterBreak builds them from the escaped plain heading
    // words.
    for (const document& part : written) nav += "<li><a href=\"" + part.file + "\">" + part.label + "</a></li>\n";
    if (noteCount > 0) nav += "<li><a href=\"" + std::string(notesFile) + "\">" + notesNavigationLabel + "</a></li>\n";
    nav += "</ol>\n</nav>\n</body>\n</html>\n";
    return nav;
}

std::string EPUBGenerationSink::coverDocument() const
{
    const std::string title = bookTitle();
    std::string page = documentHead(title);
    // The alt text is the book title, written as the attribute value.
    page += "<div class=\"cover\"><img class=\"cover\" src=\"" + std::string(coverImageFile) + "\" alt=\"";
    // The title is character data; in the attribute its double quotes are
    // references too.
    for (char c : title) {
        // The title is already escaped for text, so only its quotes still need references: a title
        // of Say "hi" gives alt="Say &quot;hi&quot;".
        if (c == '"')
            page += "&quot;";
        else
            page += c;
    }
    page += "\"/></div>\n</body>\n</html>\n";
    return page;
}

std::string EPUBGenerationSink::coverImage() const
{
    // The picture shows an author only when the title page counted one.
    return cover::picture(bookTitle(), authorSeen ? collapseBlanks(authorPlain) : std::string());
}

std::string EPUBGenerationSink::packageDocument()
{
    std::string opf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- ";
    opf += translatedByText(commentDate);
    opf += " -->\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"book-id\" "
           "xml:lang=\"";
    xhtml::appendAttribute(opf, language);
    opf += "\">\n<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n";
    // The identifier comes from every tagged line fed to put, so the same input stream gives the
    // same identifier.
    opf += "<dc:identifier id=\"book-id\">" + identity.text() + "</dc:identifier>\n";
    opf += "<dc:title>" + bookTitle() + "</dc:title>\n";
    const std::string creator = collapseBlanks(authorPlain);
    // A blank author adds no creator, even when an author passage came.
    if (authorSeen && !creator.empty()) opf += "<dc:creator>" + creator + "</dc:creator>\n";
    opf += "<dc:language>";
    xhtml::appendText(opf, language);
    opf += "</dc:language>\n";
    opf += "<meta property=\"dcterms:modified\">" + packageDate(modified) + "</meta>\n";
    // Older readers find the cover picture by this name.
    opf += "<meta name=\"cover\" content=\"cover-image\"/>\n";
    opf += "</metadata>\n<manifest>\n";
    opf += "<item id=\"nav\" href=\"" + std::string(navigationFile) +
           "\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n";
    opf += "<item id=\"style\" href=\"" + std::string(styleFile) + "\" media-type=\"text/css\"/>\n";
    opf += "<item id=\"cover\" href=\"" + std::string(coverFile) + "\" media-type=\"application/xhtml+xml\"/>\n";
    opf += "<item id=\"cover-image\" href=\"" + std::string(coverImageFile) +
           "\" media-type=\"image/png\" properties=\"cover-image\"/>\n";
    // The id is the file name before its first dot: "chapter3.xhtml" gives "chapter3". File names
    // must therefore differ before their dots for the ids to stay unique.
    auto idOf = [](const std::string& file) { return file.substr(0, file.find('.')); };
    for (const document& part : written)
        opf +=
            "<item id=\"" + idOf(part.file) + "\" href=\"" + part.file + "\" media-type=\"application/xhtml+xml\"/>\n";
    if (noteCount > 0)
        opf += "<item id=\"notes\" href=\"" + std::string(notesFile) + "\" media-type=\"application/xhtml+xml\"/>\n";
    // Reading order is the cover first, then the documents as written, then the notes.
    opf += "</manifest>\n<spine>\n<itemref idref=\"cover\"/>\n";
    for (const document& part : written) opf += "<itemref idref=\"" + idOf(part.file) + "\"/>\n";
    if (noteCount > 0) opf += "<itemref idref=\"notes\"/>\n";
    opf += "</spine>\n</package>\n";
    return opf;
}

}  // namespace quirn
