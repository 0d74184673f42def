// The EPUB generator: XHTML quoting of every byte, and books made from
// tagged lines and read back from their archives: quotes, containment of
// notes and italics, substitutions, headings, metadata and the archive.
#include <sys/stat.h>
#include <unistd.h>
#include <uuid/uuid.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../conditioning/stageHarness.h"
#include "epub/bookArchive.h"
#include "epub/bookIdentifier.h"
#include "epub/coverPicture.h"
#include "epub/epubGenerator.h"
#include "epub/xhtmlText.h"

using namespace quirn;

namespace {

// TEXT is what xhtml::text must give for INPUT, and ATTRIBUTE is what appendAttribute must give.
// In these cases the two differ only in the escaping of the double quote.
struct quotingCase {
    std::string input;
    std::string text;
    std::string attribute;
};

TEST(xhtmlQuoting, writesEveryByteSoThatTheDocumentStaysWellFormed)
{
    // Control bytes come out in caret notation, bytes 0x80 to 0x9F as M- followed by caret
    // notation, and tab and newline unchanged. Bytes from 0xA0 up are read as Latin-1 and written
    // as two-byte UTF-8. An existing "&amp;" is escaped again, because input is text, not markup.
    // The NUL case needs the length 5 so that the string does not end at the NUL.
    const std::vector<quotingCase> cases = {
        {"a < b & c > d", "a &lt; b &amp; c &gt; d", "a &lt; b &amp; c &gt; d"},
        {"say \"yes\" 'no'", "say \"yes\" 'no'", "say &quot;yes&quot; 'no'"},
        {"&amp;", "&amp;amp;", "&amp;amp;"},
        {std::string("nul\0x", 5), "nul^@x", "nul^@x"},
        {"\x01\x1b\x1f", "^A^[^_", "^A^[^_"},
        {"tab\tand\nline", "tab\tand\nline", "tab\tand\nline"},
        {"\v\f\r", "^K^L^M", "^K^L^M"},
        {"\x7f\x80\x85\x9f", "^?M-^@M-^EM-^_", "^?M-^@M-^EM-^_"},
        {"\xa0\xab\xe9\xff", "\xc2\xa0\xc2\xab\xc3\xa9\xc3\xbf", "\xc2\xa0\xc2\xab\xc3\xa9\xc3\xbf"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xhtml::text(c.input), c.text) << c.input;
        std::string attribute;
        xhtml::appendAttribute(attribute, c.input);
        EXPECT_EQ(attribute, c.attribute) << c.input;
    }
    // An author's markup keeps its tags and loses only what XML cannot carry.
    std::string markup;
    // Tags, attributes and entities pass through unchanged, while the Latin-1 byte becomes UTF-8
    // and the control byte becomes caret notation.
    xhtml::appendMarkup(markup, "<b class=\"x\">caf\xe9</b>\x01&amp;");
    EXPECT_EQ(markup, "<b class=\"x\">caf\xc3\xa9</b>^A&amp;");
}

// Every single byte passes through one of three checks. Tab and newline stay as they are. Output
// starting at 0xC2 or above must be exactly one two-byte UTF-8 sequence ending in a continuation
// byte. Anything else must be printable ASCII with no angle bracket. No byte gives an empty
// result, so out[0] always exists.
TEST(xhtmlQuoting, noByteGivesAControlCharacterOrBrokenUTF8)
{
    for (int b = 0; b < 256; b++) {
        const std::string out = xhtml::text(std::string(1, static_cast<char>(b)));
        const unsigned char first = static_cast<unsigned char>(out[0]);
        if (b == '\t' || b == '\n') {
            EXPECT_EQ(out, std::string(1, static_cast<char>(b)));
        } else if (first >= 0xC2) {
            ASSERT_EQ(out.size(), 2u) << b;
            EXPECT_EQ(static_cast<unsigned char>(out[1]) & 0xC0, 0x80) << b;
        } else {
            for (char c : out) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
            EXPECT_EQ(out.find_first_of("<>"), std::string::npos) << b;
        }
    }
}

// ---- Books made from tagged lines

std::string tagged(bodyState kind, tagFlag flag, const std::string& text = std::string())
{
    return makeTaggedLine(kind, flag, text);
}

// A block: its Begin, one Body line for each of LINES, its End.
std::vector<std::string> block(bodyState kind, const std::vector<std::string>& lines)
{
    // Builds the lines of one block, in the order the generator reads them.
    std::vector<std::string> result = {tagged(kind, tagFlag::Begin)};
    for (const std::string& line : lines) result.push_back(tagged(kind, tagFlag::Body, line));
    result.push_back(tagged(kind, tagFlag::End));
    return result;
}

// The start of a book without title or author.
std::vector<std::string> bareStart()
{
    // Title and Author are sent as Void lines, so the generator has no title text and no author
    // text.
    return {tagged(bodyState::BeginText, tagFlag::Void), tagged(bodyState::Title, tagFlag::Void),
            tagged(bodyState::Author, tagFlag::Void)};
}

// Takes A by value, so each + builds a new list and leaves its operands alone.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Every book a test writes ends with this line.
const std::string endText = tagged(bodyState::EndText, tagFlag::Void);

// Maps each entry name to its content. ORDER and STORED, when given, receive the entry names in
// archive order and whether each entry is stored uncompressed. A file that is not a consistent ZIP
// gives an empty map. Read errors are not checked; a short read leaves NUL bytes, which then fail
// the comparisons.
std::map<std::string, std::string> readArchive(const std::string& path, std::vector<std::string>* order = nullptr,
                                               std::vector<bool>* stored = nullptr)
{
    std::map<std::string, std::string> entries;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (archive == nullptr) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); i++) {
        zip_stat_t stat;
        zip_stat_index(archive, i, 0, &stat);
        std::string content(stat.size, '\0');
        zip_file_t* file = zip_fopen_index(archive, i, 0);
        zip_fread(file, content.data(), content.size());
        zip_fclose(file);
        entries[stat.name] = content;
        if (order != nullptr) order->push_back(stat.name);
        if (stored != nullptr) stored->push_back(stat.comp_method == ZIP_CM_STORE);
    }
    zip_discard(archive);
    return entries;
}

// What stands between a document's <body> and </body>.
std::string bodyOf(const std::string& document)
{
    // Skips "<body>\n", seven characters, and stops at the last "</body>". The "(no body)" marker
    // makes a missing document fail with a readable message.
    const std::size_t start = document.find("<body>\n");
    const std::size_t end = document.rfind("</body>");
    if (start == std::string::npos || end == std::string::npos) return "(no body)";
    return document.substr(start + 7, end - start - 7);
}

class epubBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own fresh folder, so books and output from one test never meet
        // another's.
        char pattern[] = "/tmp/quirn-epub-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        settings.output = folder + "/book.epub";
        // A fixed date keeps every generated book the same from run to run.
        settings.sourceDateEpoch = "0";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Writes a book from LINES and reads its entries back.
    std::map<std::string, std::string> write(const std::vector<std::string>& lines)
    {
        // Clears earlier diagnostics, so each write is checked only against the messages it
        // produced itself.
        messages.str("");
        {
            // The sink and the log live only inside this block, so they are destroyed before the
            // archive is read back.
            diagnostics log(messages);
            EPUBGenerationSink sink(settings, log);
            harness::listSource source(lines);
            source | sink;
            // Sends every line through the sink in order.
            source.send();
        }
        return readArchive(settings.output);
    }
    std::string text(const std::vector<std::string>& lines, const std::string& file = "EPUB/front.xhtml")
    {
        // A document the book lacks is read as an empty string through operator[], and its body
        // then shows as "(no body)".
        return bodyOf(write(lines)[file]);
    }

    std::string folder;
    options settings;
    std::ostringstream messages;
};

TEST_F(epubBook, quotesAlternateWithinAPassageAndStartAfreshInEach)
{
    // Quotes alternate opening and closing across the lines of one passage, whose lines are joined
    // with a newline. The blockquote and the centred block each start again with an opening quote.
    const std::string body = text(bareStart() + block(bodyState::Text, {"\"a\" \"b", "c\" \"d"}) +
                                  block(bodyState::Blockquote, {"\"e\" and \"f"}) +
                                  block(bodyState::Centred, {"\"g\""}) + std::vector<std::string>{endText});
    EXPECT_EQ(body, "<p>\xE2\x80\x9C"
                    "a\xE2\x80\x9D \xE2\x80\x9C"
                    "b\nc\xE2\x80\x9D \xE2\x80\x9C"
                    "d</p>\n"
                    "<blockquote><p>\xE2\x80\x9C"
                    "e\xE2\x80\x9D and \xE2\x80\x9C"
                    "f</p></blockquote>\n"
                    "<p class=\"centred\">\xE2\x80\x9Cg\xE2\x80\x9D</p>\n");
}

TEST_F(epubBook, notesKeepTheQuotesGoingAndCloseTheirOwnItalics)
{
    // The note opens inside the text's italics. Inside the note, the quote continues the text's
    // alternation and comes out as a closing quote. After the note, the next quote is an opening
    // one, and the text's italics run on across the note to the final underscore.
    const auto book =
        write(bareStart() + block(bodyState::Text, {"\"a _b [c \"d _e] f\" g_"}) + std::vector<std::string>{endText});
    EXPECT_EQ(bodyOf(book.at("EPUB/front.xhtml")),
              "<p>\xE2\x80\x9C"
              "a <i>b<sup><a epub:type=\"noteref\" href=\"notes.xhtml#n1\" id=\"r1\">1</a></sup>"
              " f\xE2\x80\x9C g</i></p>\n");
    // The notes document begins with a fixed h2, then one aside for each note, each linking back
    // to its reference.
    EXPECT_EQ(bodyOf(book.at("EPUB/notes.xhtml")),
              "<h2>\xC2\xB9 \xC2\xB2 \xC2\xB3 \xE2\x80\xA6</h2>\n"
              "<aside epub:type=\"footnote\" id=\"n1\"><p><a href=\"front.xhtml#r1\">1.</a> "
              "c \xE2\x80\x9D"
              "d <i>e</i></p></aside>\n");
    // The navigation names the notes document in words.
    EXPECT_NE(book.at("EPUB/nav.xhtml").find("<li><a href=\"notes.xhtml\">Notes</a></li>\n"), std::string::npos);
    // Nothing in this book is reported.
    EXPECT_EQ(messages.str(), "");
}

TEST_F(epubBook, passagesHoldTheirNotesAndItalics)
{
    const auto book = write(bareStart() + block(bodyState::Text, {"one [note _it", "goes on"}) +
                            block(bodyState::RagRight, {" _verse", " [a", " b] c"}) +
                            block(bodyState::Text, {"back_ to"}) + block(bodyState::ChapNum, {"  I"}) +
                            block(bodyState::ChapName, {"  _Name"}) + block(bodyState::Table, {"  a   _b_"}) +
                            block(bodyState::Text, {"still_ [x]]"}) + std::vector<std::string>{endText});
    EXPECT_EQ(bodyOf(book.at("EPUB/front.xhtml")),
              "<p>one<sup><a epub:type=\"noteref\" href=\"notes.xhtml#n1\" id=\"r1\">1</a></sup></p>\n"
              "<p class=\"ragright\"><i>verse<br/>\n"
              "<sup><a epub:type=\"noteref\" href=\"notes.xhtml#n2\" id=\"r2\">2</a></sup> c</i></p>\n"
              "<p><i>back</i> to</p>\n");
    // The chapter number starts a new document, chapter1.xhtml, and its number and name become one
    // h2.
    EXPECT_EQ(bodyOf(book.at("EPUB/chapter1.xhtml")),
              "<h2>I<br/>\n<i>Name</i></h2>\n"
              "<pre>  a   _b_</pre>\n"
              "<p><i>still</i><sup><a epub:type=\"noteref\" href=\"notes.xhtml#n3\" id=\"r3\">3</a></sup>]</p>\n");
    EXPECT_EQ(bodyOf(book.at("EPUB/notes.xhtml")),
              "<h2>\xC2\xB9 \xC2\xB2 \xC2\xB3 \xE2\x80\xA6</h2>\n"
              "<aside epub:type=\"footnote\" id=\"n1\"><p><a href=\"front.xhtml#r1\">1.</a> note <i>it\ngoes on"
              "</i></p></aside>\n"
              "<aside epub:type=\"footnote\" id=\"n2\"><p><a href=\"front.xhtml#r2\">2.</a> a\nb</p></aside>\n"
              "<aside epub:type=\"footnote\" id=\"n3\"><p><a href=\"chapter1.xhtml#r3\">3.</a> x</p></aside>\n");
    // The text's italics are reported once for each run, by the line that
    // opened them; the note's own are not.
    EXPECT_EQ(messages.str(), "7: Footnote not closed at end of passage.\n"
                              "9: Italics not closed at end of passage.\n"
                              "20: Italics not closed at end of passage.\n"
                              "26: Mismatched end of footnote (\"]\") bracket.\n");
}

TEST_F(epubBook, mathematicsKeepsItsTeXAndReopensAfterAPassage)
{
    const std::string body = text(bareStart() + block(bodyState::Text, {"x \\(a_b [c] < d"}) +
                                  block(bodyState::Text, {"e\\) \\) f"}) + std::vector<std::string>{endText});
    // Between \( and \) the TeX is kept as written: underscores and brackets are not treated as
    // markup, and < is escaped. The end of a passage closes the span with \). The next passage
    // reopens it with \(, and a stray \) after that stays as plain text.
    EXPECT_EQ(body, "<p>x <span class=\"tex\">\\(a_b [c] &lt; d\\)</span></p>\n"
                    "<p><span class=\"tex\">\\(e\\)</span> \\) f</p>\n");
}

TEST_F(epubBook, typographyAndFrenchSpacing)
{
    settings.frenchPunctuation = true;
    // The input guillemets are Latin-1 bytes. The expected output shows no-break spaces inside the
    // guillemets and before '?', but none at the colon of "a:b".
    const std::string body = text(bareStart() + block(bodyState::Text, {"Oui -- non... \xabQuoi?\xbb a:b"}) +
                                  std::vector<std::string>{endText});
    EXPECT_EQ(body, "<p>Oui \xE2\x80\x94 non\xE2\x80\xA6 \xC2\xAB\xC2\xA0Quoi\xC2\xA0?\xC2\xA0\xC2\xBB a:b</p>\n");
}

TEST_F(epubBook, substitutionsMeetTheConvertedTextButNotTheNoteLinks)
{
    const std::string special = "<><><>Special:EPUB Substitute /note/N\xd3TE/<><><>";
    const auto book =
        write(bareStart() + block(bodyState::Text, {special, "a note[note] caf\xe9"}) +
              block(bodyState::Text, {"<><><>Special:EPUB Substitute /x<><><>"}) + std::vector<std::string>{endText});
    EXPECT_EQ(bodyOf(book.at("EPUB/front.xhtml")),
              "<p>a N\xC3\x93TE<sup><a epub:type=\"noteref\" href=\"notes.xhtml#n1\" id=\"r1\">1</a></sup> "
              "caf\xC3\xA9</p>\n<p></p>\n");
    EXPECT_NE(book.at("EPUB/notes.xhtml")
                  .find("<aside epub:type=\"footnote\" id=\"n1\"><p><a href=\"front.xhtml#r1\">"
                        "1.</a> N\xC3\x93TE</p></aside>"),
              std::string::npos);
    EXPECT_EQ(messages.str(), "9: Invalid EPUB Substitute special\n9: <><><>Special:EPUB Substitute /x<><><>\n");
}

TEST_F(epubBook, specialCommandsAreTheAuthorsOwnMarkup)
{
    // A Special:EPUB line among the declarations ends up in the head, just before </head>. Inside
    // a passage it is inserted on its own line between the lines of text.
    const auto book = write(
        std::vector<std::string>{tagged(bodyState::BeginText, tagFlag::Void)} +
        block(bodyState::Declarations, {"<><><>Special:EPUB <meta name=\"x\" content=\"\xe9\"/><><><>"}) +
        std::vector<std::string>{tagged(bodyState::Title, tagFlag::Void), tagged(bodyState::Author, tagFlag::Void)} +
        block(bodyState::Text, {"a", "<><><>Special:EPUB <hr/><><><>", "b"}) + std::vector<std::string>{endText});
    const std::string& front = book.at("EPUB/front.xhtml");
    EXPECT_NE(front.find("<meta name=\"x\" content=\"\xC3\xA9\"/>\n</head>"), std::string::npos);
    EXPECT_EQ(bodyOf(front), "<p>a\n<hr/>\nb</p>\n");
}

TEST_F(epubBook, chaptersAreNamedAsTheOtherFormatsShowThem)
{
    auto chapter = [](const std::vector<std::string>& number, const std::vector<std::string>& name) {
        return (number.empty() ? std::vector<std::string>{tagged(bodyState::ChapNum, tagFlag::Void)}
                               : block(bodyState::ChapNum, number)) +
               (name.empty() ? std::vector<std::string>{tagged(bodyState::ChapName, tagFlag::Void)}
                             : block(bodyState::ChapName, name)) +
               block(bodyState::Text, {"text"});
    };
    // Nothing comes before the first chapter, so no front document is made. The nav label joins
    // the number lines and the name lines with single spaces, separated by ": ". Either part alone
    // is the label by itself, and a chapter with neither is labelled by its position, here "4.".
    // The h2 inside the chapter keeps the original spacing and line breaks.
    const auto book =
        write(bareStart() + chapter({"  CHAPTER", "  ONE"}, {"  The  Start", "  of it"}) + chapter({"  II"}, {}) +
              chapter({}, {"  Named"}) + chapter({}, {}) + std::vector<std::string>{endText});
    EXPECT_EQ(book.count("EPUB/front.xhtml"), 0u);
    const std::string& nav = book.at("EPUB/nav.xhtml");
    EXPECT_NE(nav.find("<ol>\n"
                       "<li><a href=\"chapter1.xhtml\">CHAPTER ONE: The Start of it</a></li>\n"
                       "<li><a href=\"chapter2.xhtml\">II</a></li>\n"
                       "<li><a href=\"chapter3.xhtml\">Named</a></li>\n"
                       "<li><a href=\"chapter4.xhtml\">4.</a></li>\n"
                       "</ol>"),
              std::string::npos)
        << nav;
    EXPECT_EQ(bodyOf(book.at("EPUB/chapter1.xhtml")),
              "<h2>CHAPTER<br/>\nONE<br/>\nThe  Start<br/>\nof it</h2>\n<p>text</p>\n");
    EXPECT_EQ(bodyOf(book.at("EPUB/chapter4.xhtml")), "<p>text</p>\n");
    EXPECT_NE(book.at("EPUB/chapter1.xhtml").find("<title>CHAPTER ONE: The Start of it</title>"), std::string::npos);
}

TEST_F(epubBook, thePackageDescribesTheBook)
{
    // With babel on, the babel language name sets dc:language, "french" giving "fr".
    settings.babel = true;
    settings.babelLanguage = "french";
    const std::vector<std::string> lines = std::vector<std::string>{tagged(bodyState::BeginText, tagFlag::Void)} +
                                           block(bodyState::Title, {"   Les  _Mis\xe9rables_", "   & <autres>"}) +
                                           block(bodyState::Author, {"  Victor", "  Hugo"}) +
                                           block(bodyState::Text, {"Texte."}) + std::vector<std::string>{endText};
    std::vector<std::string> order;
    std::vector<bool> stored;
    write(lines);
    const auto book = readArchive(settings.output, &order, &stored);
    EXPECT_EQ(order,
              (std::vector<std::string>{"mimetype", "META-INF/container.xml", "EPUB/package.opf", "EPUB/nav.xhtml",
                                        "EPUB/style.css", "EPUB/cover.xhtml", "EPUB/cover.png", "EPUB/front.xhtml"}));
    EXPECT_TRUE(stored[0]);
    EXPECT_EQ(book.at("mimetype"), "application/epub+zip");
    const std::string& opf = book.at("EPUB/package.opf");
    // In the metadata the title's markup is dropped, its spacing collapsed, and its Latin-1 and
    // special characters escaped. The modified date comes from the fixed date set in SetUp.
    EXPECT_NE(opf.find("<dc:title>Les Mis\xC3\xA9rables &amp; &lt;autres&gt;</dc:title>\n"
                       "<dc:creator>Victor Hugo</dc:creator>\n"
                       "<dc:language>fr</dc:language>\n"
                       "<meta property=\"dcterms:modified\">1970-01-01T00:00:00Z</meta>"),
              std::string::npos)
        << opf;
    EXPECT_NE(opf.find("Translated by quirn 3.0.1 (2001-09-28) on Thu Jan  1 00:00:00 1970"), std::string::npos);
    // The cover: a picture made from the title and author, marked as the
    // cover for the readers' libraries, and the page that shows it first.
    EXPECT_NE(opf.find("<meta name=\"cover\" content=\"cover-image\"/>"), std::string::npos);
    EXPECT_NE(opf.find("<item id=\"cover-image\" href=\"cover.png\" media-type=\"image/png\" "
                       "properties=\"cover-image\"/>"),
              std::string::npos);
    EXPECT_NE(opf.find("<spine>\n<itemref idref=\"cover\"/>\n<itemref idref=\"front\"/>"), std::string::npos);
    // The picture is drawn from the title and the author as the package
    // names them.
    EXPECT_EQ(book.at("EPUB/cover.png"), cover::picture("Les Mis\xC3\xA9rables &amp; &lt;autres&gt;", "Victor Hugo"));
    EXPECT_NE(book.at("EPUB/cover.xhtml")
                  .find("<img class=\"cover\" src=\"cover.png\" alt=\"Les Mis\xC3\xA9rables "
                        "&amp; &lt;autres&gt;\"/>"),
              std::string::npos);
    // The title page itself keeps the double space and the italics that the metadata drops.
    EXPECT_EQ(bodyOf(book.at("EPUB/front.xhtml")),
              "<h1 class=\"title\">Les  <i>Mis\xC3\xA9rables</i> &amp; &lt;autres&gt;</h1>\n"
              "<p class=\"author\">Victor Hugo</p>\n<p>Texte.</p>\n");

    // The same text gives the same identifier; another text another one.
    auto identifierOf = [](const std::string& package) {
        const std::size_t start = package.find("urn:uuid:");
        // "urn:uuid:" is 9 characters and a UUID is 36, so an identifier found here is 45
        // characters long.
        return start == std::string::npos ? std::string() : package.substr(start, 45);
    };
    const std::string first = identifierOf(opf);
    EXPECT_EQ(first.size(), 45u);
    settings.babel = false;
    // Turning babel off changes the language but not the identifier, so the identifier does not
    // depend on it.
    EXPECT_EQ(identifierOf(write(lines).at("EPUB/package.opf")), first);
    std::vector<std::string> other = lines;
    // The last three lines are the text line, its End and endText, so this replaces "Texte." with
    // "Texte!".
    other[other.size() - 3] = tagged(bodyState::Text, tagFlag::Body, "Texte!");
    EXPECT_NE(identifierOf(write(other).at("EPUB/package.opf")), first);
}

TEST_F(epubBook, aLongLineReadsAsItsPartsWouldWithOrWithoutSubstitutions)
{
    // Long lines are read a segment at a time; no convention may notice.
    const std::string phrase = "Some _italic_ words[with a note] -- and... \"quotes\" <&> \\(x_1\\) ";
    const int count = 5000;
    std::string line, expected = "<p>";
    for (int n = 1; n <= count; n++) {
        line += phrase;
        const std::string number = std::to_string(n);
        expected += "Some <i>italic</i> words<sup><a epub:type=\"noteref\" href=\"notes.xhtml#n" + number +
                    "\" id=\"r" + number + "\">" + number +
                    "</a></sup> \xE2\x80\x94 and\xE2\x80\xA6 \xE2\x80\x9Cquotes\xE2\x80\x9D &lt;&amp;&gt; "
                    "<span class=\"tex\">\\(x_1\\)</span> ";
    }
    expected += "</p>\n";
    // 4<<16 is 262144. The line made of 5000 phrases is longer than that, and notes are numbered 1
    // to 5000 across it.
    ASSERT_GT(line.size(), 4u << 16);
    EXPECT_EQ(text(bareStart() + block(bodyState::Text, {line}) + std::vector<std::string>{endText}), expected);
    // A substitution whose pattern never occurs must leave the long line exactly as it was.
    EXPECT_EQ(text(bareStart() + block(bodyState::Text, {"<><><>Special:EPUB Substitute /zzz/y/<><><>", line}) +
                   std::vector<std::string>{endText}),
              expected);
}

TEST_F(epubBook, anEmptyTextStillMakesABook)
{
    // A book whose tagged input is only the closing line still has a front document, with an empty
    // body. It takes its title "book" from the output file's name, and it has no notes document.
    const auto book = write({endText});
    EXPECT_EQ(bodyOf(book.at("EPUB/front.xhtml")), "");
    EXPECT_NE(book.at("EPUB/package.opf").find("<dc:title>book</dc:title>"), std::string::npos);
    EXPECT_EQ(book.count("EPUB/notes.xhtml"), 0u);
}

TEST_F(epubBook, aTextThatEndsEarlyIsClosedAsItStands)
{
    // The input stops inside the Author block, with a note still open. Both are closed where they
    // stand, and the note holds just "n".
    const auto book =
        write(std::vector<std::string>{tagged(bodyState::BeginText, tagFlag::Void)} + block(bodyState::Title, {"  T"}) +
              std::vector<std::string>{tagged(bodyState::Author, tagFlag::Begin),
                                       tagged(bodyState::Author, tagFlag::Body, "  A [n")} +
              std::vector<std::string>{endText});
    EXPECT_EQ(bodyOf(book.at("EPUB/front.xhtml")),
              "<h1 class=\"title\">T</h1>\n"
              "<p class=\"author\">A<sup><a epub:type=\"noteref\" href=\"notes.xhtml#n1\" id=\"r1\">1</a></sup></p>\n");
    EXPECT_NE(book.at("EPUB/notes.xhtml").find("1.</a> n</p></aside>"), std::string::npos);
}

TEST_F(epubBook, stopsOnStatesTheParserNeverSends)
{
    diagnostics log(messages);
    EPUBGenerationSink sink(settings, log);
    try {
        // This raw line is no state the sink accepts. It throws runFailure with status 1 and a
        // message naming the state.
        sink.put("Q-");
        ADD_FAILURE() << "Q- was handled";
    } catch (const runFailure& failure) {
        EXPECT_EQ(failure.status(), 1);
        EXPECT_EQ(std::string(failure.what()), "*** State Chap mark - not handled in EPUBGenerationSink ***");
    }
}

// The documents are deflated on as many threads as the run may use; the
// book is the same file whatever their number, and every entry reads back
// whole (its CRC checked): many chapters, an empty one, one too large to be
// deflated in one piece, and notes.
TEST_F(epubBook, documentsDeflatedOnSeveralThreadsMakeTheSameBook)
{
    std::vector<std::string> lines = bareStart();
    std::string varied;
    for (int k = 0; k < 40; k++) {
        lines = lines + block(bodyState::ChapNum, {"Chapter " + std::to_string(k)}) +
                std::vector<std::string>{tagged(bodyState::ChapName, tagFlag::Void)};
        // Chapter 7 gets no text block at all, so it stays empty.
        if (k == 7) continue;
        std::vector<std::string> text;
        // Chapter k becomes chapter k+1, so the 30000 lines for k=3 make chapter4.xhtml larger
        // than 1 MiB. The factor and modulus vary the line contents.
        const int count = k == 3 ? 30000 : 1 + k;
        for (int l = 0; l < count; l++) {
            varied = std::to_string(l * 7919 % 10007) + " words _in_ line [a note " + std::to_string(k) + "] and \xe9";
            text.push_back(varied);
        }
        lines = lines + block(bodyState::Text, text);
    }
    lines.push_back(endText);

    std::map<std::string, std::vector<char>> files;
    std::map<std::string, std::map<std::string, std::string>> books;
    for (int processors : {1, 2, 5}) {
        settings.processors = processors;
        // The same name in each: a book without a title is named after it.
        std::filesystem::create_directory(folder + "/" + std::to_string(processors));
        settings.output = folder + "/" + std::to_string(processors) + "/book.epub";
        write(lines);
        EXPECT_EQ(messages.str(), "");
        std::ifstream in(settings.output, std::ios::binary);
        files[settings.output].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        books[settings.output] = readArchive(settings.output);
    }
    const auto& one = books.at(folder + "/1/book.epub");
    // Seven fixed entries (mimetype, container, package, nav, style, cover page and cover
    // picture), the 40 chapters and the notes document. There is no front document.
    ASSERT_EQ(one.size(), 7u + 40u + 1u);
    EXPECT_GT(one.at("EPUB/chapter4.xhtml").size(), std::size_t(1) << 20);
    EXPECT_NE(one.at("EPUB/notes.xhtml").find("a note 39"), std::string::npos);
    for (const auto& [name, bytes] : files) {
        // Every book must equal, byte for byte, the one written on a single thread.
        EXPECT_TRUE(bytes == files.at(folder + "/1/book.epub")) << name;
        EXPECT_TRUE(books.at(name) == one) << name;
    }
}

TEST_F(epubBook, anOutputThatCannotBeMadeFailsWithStatus2)
{
    // The folder does not exist, so the sink's constructor fails with status 2.
    settings.output = folder + "/missing/book.epub";
    diagnostics log(messages);
    try {
        EPUBGenerationSink sink(settings, log);
        ADD_FAILURE() << "made a book in a missing folder";
    } catch (const runFailure& failure) {
        EXPECT_EQ(failure.status(), 2);
        EXPECT_EQ(std::string(failure.what()), "Cannot open output file \"" + settings.output + "\".");
    }
    settings.output = folder + "/book.epub";
    // A date written in exponent form is not accepted either, also with status 2.
    settings.sourceDateEpoch = "1e9";
    try {
        EPUBGenerationSink sink(settings, log);
        ADD_FAILURE() << "took a date that is no number";
    } catch (const runFailure& failure) {
        EXPECT_EQ(failure.status(), 2);
    }
    // Nothing is left behind, not even a spool file.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The archive is written beside the output and renamed into place: a new
// book gets the permissions the umask allows, a book written over a file
// keeps that file's, and no temporary file stays behind, also when the
// renaming fails.
TEST_F(epubBook, theBookTakesItsPlaceWholeWithTheRightPermissions)
{
    // With umask 027, a new file gets 0666 without the masked bits, which is 0640.
    const mode_t mask = ::umask(027);
    struct stat made {};
    const std::vector<std::string> lines = bareStart() + block(bodyState::Text, {"words"}) + std::vector{endText};
    // Eight entries: the seven fixed ones plus front.xhtml.
    EXPECT_EQ(write(lines).size(), 8u);
    ASSERT_EQ(::stat(settings.output.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0640u);

    ::chmod(settings.output.c_str(), 0604);
    EXPECT_EQ(write(lines).size(), 8u);
    ASSERT_EQ(::stat(settings.output.c_str(), &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0604u);
    ::umask(mask);

    std::filesystem::remove(settings.output);
    bookArchive archive(settings.output);
    archive.add("mimetype", "application/epub+zip", true);
    // A directory now stands where the archive has to be renamed to, so the rename fails.
    std::filesystem::create_directory(settings.output);
    try {
        archive.write(0);
        ADD_FAILURE() << "renamed over a folder";
    } catch (const runFailure& failure) {
        EXPECT_EQ(failure.status(), 2);
        EXPECT_EQ(std::string(failure.what()), "Cannot write output file \"" + settings.output + "\".");
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) left.push_back(entry.path().string());
    // Only that directory remains in the folder; no temporary file is left behind.
    EXPECT_EQ(left, std::vector<std::string>{settings.output});
}

// A book keeps its identifier from one version of quirn to the next: the
// chain of name-based UUIDs as libuuid makes them, over chunks of lines of
// every length, a line longer than a chunk among them.
TEST(epubMetadata, theIdentifierIsAChainOfNameBasedUUIDs)
{
    std::mt19937 random(3);
    for (int book = 0; book < 4; book++) {
        std::vector<std::string> lines;
        // The seed makes every run build the same books: 0, 700, 1400 and 2100 lines, each of one
        // repeated byte and shorter than 300 bytes.
        for (int k = book * 700; k > 0; k--) lines.push_back(std::string(random() % 300, static_cast<char>(random())));
        // Book 2 gets a line longer than a chunk, and book 3 ends with a line exactly one chunk
        // long.
        if (book == 2) lines.insert(lines.begin() + 5, std::string(bookIdentifier::chunkSize + 3, 'L'));
        if (book == 3) lines.push_back(std::string(bookIdentifier::chunkSize, 'M'));

        uuid_t digest;
        const char* const home = "https://quirn.example.org/";
        // The chain starts from the SHA-1 name-based UUID of this address in libuuid's URL
        // namespace.
        uuid_generate_sha1(digest, *uuid_get_template("url"), home, std::strlen(home));
        // Each step hashes the next piece into a new SHA-1 UUID, using the current digest as its
        // namespace.
        auto fold = [&](const std::string& chunk) {
            uuid_t next;
            uuid_generate_sha1(next, digest, chunk.data(), chunk.size());
            std::memcpy(digest, next, sizeof digest);
        };
        std::string chunk;
        bookIdentifier identity;
        for (const std::string& line : lines) {
            identity.add(line);
            // A line of a chunk's size or longer first folds whatever short lines are pending. It
            // is then folded alone, without a newline.
            if (line.size() >= bookIdentifier::chunkSize) {
                if (!chunk.empty()) fold(chunk);
                chunk.clear();
                fold(line);
                continue;
            }
            // Short lines gather with their newlines until they reach a chunk's size.
            chunk += line + "\n";
            if (chunk.size() < bookIdentifier::chunkSize) continue;
            fold(chunk);
            chunk.clear();
        }
        // The last chunk is always folded, even when empty: book 0, with no lines at all, folds
        // only the empty string.
        fold(chunk);
        char text[37];
        uuid_unparse_lower(digest, text);
        EXPECT_EQ(identity.text(), std::string("urn:uuid:") + text) << book;
    }
}

// libzip writes an entry's header again after its data; the archive's file
// takes that in memory where it can, and on the file itself where the data
// was larger than what it holds: entries that do not compress, of several
// megabytes, read back whole beside small ones.
TEST_F(epubBook, entriesLargerThanWhatTheArchiveHoldsInMemoryReadBackWhole)
{
    std::mt19937 random(17);
    std::string noise;
    // 3 MiB of random bytes, which hardly compress.
    for (int k = 0; k < 3 << 20; k++) noise += static_cast<char>(random());
    {
        spoolFile spool(settings.output);
        spool.append("small");
        spool.append(noise);
        spool.append("tail");
        spool.flush();
        bookArchive archive(settings.output);
        archive.add("mimetype", "application/epub+zip", true);
        // Entries a, b and c are ranges of the spool file, given as offset and length: "small",
        // the noise, then "tail". Entry d is held in memory.
        archive.add("a", spool, 0, 5);
        archive.add("b", spool, 5, noise.size());
        archive.add("c", spool, 5 + noise.size(), 4);
        archive.add("d", std::string(noise, 0, 100000));
        archive.write(0, 2);
    }
    // The archive is read only after the block ends and the spool and the archive object are gone.
    const auto entries = readArchive(settings.output);
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.at("a"), "small");
    EXPECT_TRUE(entries.at("b") == noise);
    EXPECT_EQ(entries.at("c"), "tail");
    EXPECT_TRUE(entries.at("d") == noise.substr(0, 100000));
}

TEST(epubMetadata, languageTagsAndDates)
{
    options settings;
    // Without babel the tag is "en".
    EXPECT_EQ(EPUBGenerationSink::languageTag(settings), "en");
    settings.babel = true;
    // A known babel name maps to its tag, and a name that already is a tag passes unchanged.
    // Unknown names, very short ones, ones with quotes or brackets, and the empty name all give
    // "und".
    const std::vector<std::pair<std::string, std::string>> languages = {
        {"french", "fr"},   {"ngerman", "de"}, {"british", "en-GB"}, {"pt-BR", "pt-BR"},
        {"klingon", "und"}, {"x", "und"},      {"en\"><x", "und"},   {"", "und"},
    };
    for (const auto& [babel, tag] : languages) {
        settings.babelLanguage = babel;
        EXPECT_EQ(EPUBGenerationSink::languageTag(settings), tag) << babel;
    }

    // Starts at 5, so the first check shows that a good value overwrites it.
    std::time_t seconds = 5;
    EXPECT_TRUE(EPUBGenerationSink::readEpoch("0", seconds));
    EXPECT_EQ(seconds, 0);
    EXPECT_TRUE(EPUBGenerationSink::readEpoch("1700000000", seconds));
    EXPECT_EQ(seconds, 1700000000);
    // The largest value accepted; one more is rejected below.
    EXPECT_TRUE(EPUBGenerationSink::readEpoch("253402300799", seconds));
    // Only plain decimal digits in range are accepted. A sign, a fraction, a leading space,
    // trailing letters or a number too large to hold are all rejected.
    for (const char* bad : {"", "-1", "1.5", " 1", "253402300800", "99999999999999999999", "12a"})
        EXPECT_FALSE(EPUBGenerationSink::readEpoch(bad, seconds)) << bad;
}

}  // namespace
