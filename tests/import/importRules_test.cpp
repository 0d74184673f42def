// The rules of the import one by one, on small cases, and the whole import
// on small books whose layout the body parser must read as intended.
#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conditioning/sectionSeparator.h"
#include "import/conventionRules.h"
#include "import/importRules.h"
#include "import/importer.h"
#include "parser/bodyParser.h"
#include "text/separatorLine.h"
#include "text/specialLine.h"

namespace {

using namespace quirn;
using namespace quirn::importRules;

using lines = std::vector<std::string>;

// Each text becomes one entry of a single block, and its raw line number is its position in the
// list. Tests that build blocks this way check results against those positions.
block blockOf(const lines& texts)
{
    block b;
    for (std::size_t i = 0; i < texts.size(); ++i) b.push_back({texts[i], i});
    return b;
}

// The whole list, from 0 to its size, is split into blocks at blank lines. The indices that
// dropRepeats and takeTitleFromBody report are positions in texts, blank lines included. In
// repeatsOfTheTitleAndAuthorAreDropped, "JOHN GAY." is index 10.
std::vector<block> blocksOf(const lines& texts)
{
    return splitBlocks(texts, 0, texts.size());
}

// This uses the body parser's own classifier, so layout checks here agree with how the parser will
// read the output.
bodyState layoutOf(const std::string& line)
{
    return etextBodyParserFilter::classifyLine(line);
}

// ---- Cleaning ----

TEST(importCleaning, carriageReturnsTabsAndTrailingBlanksGo)
{
    // A lone trailing CR is removed and flagged. trailingBlank stays false because no blank came
    // before the CR.
    const cleanedLine crlf = cleanLine("text\r");
    EXPECT_EQ(crlf.text, "text");
    EXPECT_TRUE(crlf.carriageReturn);
    EXPECT_FALSE(crlf.trailingBlank);

    // The tab after "ab" is expanded to the next multiple of eight: 8 - 2 = 6 blanks. Once the CR
    // is removed, the blank before it is a trailing blank; it is removed and flagged too.
    const cleanedLine tab = cleanLine("ab\tc \r");
    EXPECT_EQ(tab.text, "ab      c");
    EXPECT_TRUE(tab.tab);
    EXPECT_TRUE(tab.trailingBlank);

    // No-break spaces become blanks; other bytes from 0x80 up are text.
    const cleanedLine latin = cleanLine("\xA0\xA0"
                                        "caf\xE9\xA0"
                                        "au\xA0"
                                        "lait\xA0\x85");
    // The two leading no-break spaces become two blanks of indentation. The last one turns into a
    // blank in the middle of the line, because 0x85 follows it, so trailingBlank is false. 0xE9
    // and 0x85 stay as text.
    EXPECT_EQ(latin.text, "  caf\xE9 au lait \x85");
    EXPECT_TRUE(latin.noBreakSpace);
    EXPECT_FALSE(latin.trailingBlank);
}

// ---- Licence header and footer ----

TEST(importLicence, markersOfStartAndEnd)
{
    // The start forms accepted here are: with or without a blank after the asterisks, any letter
    // case, and the small-print trailer line. Not accepted are a marker of the licence section
    // itself, a marker without asterisks, and asterisks in the middle of a line.
    struct {
        const char* line;
        bool start, end;
    } cases[] = {
        {"*** START OF THIS PROJECT GUTENBERG EBOOK ALICE ***", true, false},
        {"***START OF THE PROJECT GUTENBERG EBOOK INFANTRY DRILL", true, false},
        {"*** start of the project gutenberg ebook x ***", true, false},
        {"*END*THE SMALL PRINT! FOR PUBLIC DOMAIN ETEXTS*Ver.04.29.93*END*", true, false},
        {"*** END OF THIS PROJECT GUTENBERG EBOOK ALICE ***", false, true},
        {"*** START: FULL LICENSE ***", false, false},
        {"START OF THIS PROJECT GUTENBERG EBOOK", false, false},
        {"The *** END OF something", false, false},
    };
    // Both predicates are checked on every line, so none of these lines is taken as both a start
    // and an end.
    for (const auto& c : cases) {
        EXPECT_EQ(isStartMarker(c.line), c.start) << c.line;
        EXPECT_EQ(isEndMarker(c.line), c.end) << c.line;
    }
}

TEST(importLicence, sectionsAroundTheBody)
{
    // The start marker runs over two lines, and its closing asterisks are on index 3. The "End of
    // ..." notice is at index 7, above the end marker at index 9.
    const lines book = {"Title: X",
                        "",
                        "***START OF THE PROJECT GUTENBERG EBOOK INFANTRY DRILL REGULATIONS, UNITED",
                        "STATES ARMY, 1911***",
                        "",
                        "Body.",
                        "",
                        "End of the Project Gutenberg EBook of X",
                        "",
                        "*** END OF THIS PROJECT GUTENBERG EBOOK X ***",
                        "licence"};
    const bookSections s = findSections(book);
    EXPECT_TRUE(s.startMarker);
    EXPECT_TRUE(s.endMarker);
    // bodyBegin is the line after the marker's second line, so the body starts at the blank at
    // index 4.
    EXPECT_EQ(s.bodyBegin, 4u);  // after the marker's second line
    // The body is the half-open range [4, 7). The end notice and everything after it are left out,
    // not just the marker line.
    EXPECT_EQ(s.bodyEnd, 7u);    // the end notice opens the epilogue

    // With neither marker, the body covers the whole text, [0, size).
    const bookSections none = findSections({"Just a text.", "", "More."});
    EXPECT_FALSE(none.startMarker);
    EXPECT_FALSE(none.endMarker);
    EXPECT_EQ(none.bodyBegin, 0u);
    EXPECT_EQ(none.bodyEnd, 3u);
}

TEST(importLicence, titleAndAuthorFieldsWithTheirContinuationLines)
{
    const lines header = {"Title: The Beggar's Opera",
                          "       to which is prefixed the Musick",
                          "",
                          "Author: John Gay",
                          "",
                          "Editor: Someone"};
    // The indented second line continues Title as its own entry. The blank line ends that field,
    // and "Editor:" is not collected.
    const headerFields fields = readHeaderFields(header, header.size());
    EXPECT_EQ(fields.title, (lines{"The Beggar's Opera", "to which is prefixed the Musick"}));
    EXPECT_EQ(fields.author, (lines{"John Gay"}));
    // The second argument limits how many lines are read. With 2, the Author line at index 3 is
    // never reached.
    EXPECT_TRUE(readHeaderFields(header, 2).author.empty());
}

// ---- Title and author ----

TEST(importTitle, repeatsOfTheTitleAndAuthorAreDropped)
{
    // The title page repeats over three lines (2-4), then "By" (8) and "JOHN GAY." (10). The last
    // paragraph only mentions the title inside a sentence, so it is kept.
    std::vector<block> body =
        blocksOf({"Produced by Someone", "", "  The", "  BEGGAR'S", "  OPERA.", "", "OR, THE MUSICK", "", "By", "",
                  "JOHN GAY.", "", "A first paragraph that mentions The Beggar's Opera."});
    std::vector<std::size_t> dropped;
    // The keys are built from the header's title and author lists. Removed blocks go out of body,
    // and their raw line indices are appended to dropped.
    dropRepeats(body, body.size(), repeatKeys({"The Beggar's Opera", "to which is prefixed the Musick"}, {"John Gay"}),
                dropped);
    // Of thirteen lines, the blocks at 0, 6 and 12 survive, so body.size() becomes 3.
    EXPECT_EQ(dropped, (std::vector<std::size_t>{2, 3, 4, 8, 10}));
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[0].front().text, "Produced by Someone");
    EXPECT_EQ(body[1].front().text, "OR, THE MUSICK");  // spells out no key
}

TEST(importTitle, theLongestRepeatWinsAndOnlyBeforeTheLimit)
{
    std::vector<block> body = blocksOf({"Infantry Drill Regulations", "", "UNITED STATES ARMY", "", "1911", "", "Text.",
                                        "", "INFANTRY DRILL REGULATIONS"});
    std::vector<std::size_t> dropped;
    // The limit of 4 covers blocks 0-3 only. The three short blocks together spell the one long
    // key and are dropped. The capitalised repeat at the end (block 4) lies past the limit and
    // stays.
    dropRepeats(body, 4, repeatKeys({"Infantry Drill Regulations, United States Army, 1911"}, {}), dropped);
    EXPECT_EQ(dropped, (std::vector<std::size_t>{0, 2, 4}));
    EXPECT_EQ(body.size(), 2u);
}

TEST(importTitle, theAuthorAloneIsKeptAwayFromTheTitleAndInsideASentence)
{
    // The signature under a preface, and the author's name inside a
    // copyright notice, are no repeats of the title page.
    std::vector<block> body = blocksOf({"  SONGS OF THE WAR", "", "  BY", "  GEORGE W. CLARK", "",
                                        "Entered according to Act of Congress, in the year 1870, by",
                                        "GEORGE W. CLARK,", "in the Office of the Librarian.", "", "PREFACE", "",
                                        "These songs were gathered over the years.", "", "GEORGE W. CLARK."});
    // The author here has no title field of their own, and the extra authorKeys argument at 748
    // treats the author's name as a separate key.
    const lines title{"Songs of the War"}, author{"George W. Clark"};
    std::vector<std::size_t> dropped;
    dropRepeats(body, body.size(), repeatKeys(title, author), dropped, authorKeys(author));
    EXPECT_EQ(dropped, (std::vector<std::size_t>{0, 2, 3}));
    ASSERT_EQ(body.size(), 4u);
    EXPECT_EQ(body[0][1].text, "GEORGE W. CLARK,");
    EXPECT_EQ(body[3].front().text, "GEORGE W. CLARK.");
}

TEST(importTitle, withoutAHeaderTheFirstCentredLinesAreTheTitle)
{
    std::vector<block> body = blocksOf({"Some words first.", "", "                            A LITTLE BOOK", "",
                                        "                              by Nobody", "", "Text."});
    lines title, author;
    std::vector<std::size_t> dropped;
    // The width 70 sets what counts as centred. The first flush block is skipped, the two centred
    // lines become title and author with "by " stripped, and their indices 2 and 4 are dropped.
    takeTitleFromBody(body, body.size(), 70, title, author, dropped);
    EXPECT_EQ(title, (lines{"A LITTLE BOOK"}));
    EXPECT_EQ(author, (lines{"Nobody"}));
    EXPECT_EQ(dropped, (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(body.size(), 2u);

    // Even without centring, a first block in capitals followed by a "By ..." block gives the
    // title and author.
    std::vector<block> plain = blocksOf({"PRIDE AND PREJUDICE", "", "By Jane Austen", "", "Chapter 1"});
    title.clear();
    author.clear();
    takeTitleFromBody(plain, plain.size(), 70, title, author, dropped);
    EXPECT_EQ(title, (lines{"PRIDE AND PREJUDICE"}));
    EXPECT_EQ(author, (lines{"Jane Austen"}));
}

// ---- Chapter headings ----

TEST(importHeadings, theUsualForms)
{
    // number and name are the two parts a heading line is split into. name is empty when nothing
    // follows the number.
    struct {
        const char* line;
        bool matched;
        const char* number;
        const char* name;
    } cases[] = {
        {"Chapter 1", true, "Chapter 1", ""},
        {"CHAPTER I.", true, "CHAPTER I", ""},
        {"CHAPTER I. Down the Rabbit-Hole", true, "CHAPTER I", "Down the Rabbit-Hole"},
        {"Chapter the First", true, "Chapter the First", ""},
        {"Chapter the Twenty-first: Home", true, "Chapter the Twenty-first", "Home"},
        {"BOOK ONE: 1805", true, "BOOK ONE", "1805"},
        {"BOOK TWENTY-ONE", true, "BOOK TWENTY-ONE", ""},
        {"PART II", true, "PART II", ""},
        {"PART I.--DRILL.", true, "PART I", "DRILL."},
        {"PART II--_Combat._", true, "PART II", "_Combat._"},
        {"ACT I", true, "ACT I", ""},
        {"ACT\xA0I. SCENE I.", true, "ACT\xA0I", "SCENE I."},  // a no-break space
        {"STAVE I", true, "STAVE I", ""},
        {"STAVE I -- Marley's Ghost", true, "STAVE I", "Marley's Ghost"},
        {"CHAP. II.", true, "CHAP. II", ""},
        {"Chapter iv", true, "Chapter iv", ""},
        {"XVIII", true, "XVIII", ""},
        {"12.", true, "12", ""},
        {"Q.", true, "Q", ""},
        {"II. Papa se f\xE2"
         "che.",
         true, "II.",
         "Papa se f\xE2"
         "che."},
        {"VII. THE ADVENTURE OF THE BLUE CARBUNCLE", true, "VII.", "THE ADVENTURE OF THE BLUE CARBUNCLE"},
        {"Book the First--Recalled to Life", true, "Book the First", "Recalled to Life"},
        {"FIRST ACT", true, "FIRST ACT", ""},
        {"FIRST EPILOGUE: 1813 - 20", true, "FIRST EPILOGUE", "1813 - 20"},
        {"SCAENA PRIMA.", true, "SCAENA PRIMA", ""},
        {"CHAPITRE XXII.", true, "CHAPITRE XXII", ""},
        {"Kapitel 3", true, "Kapitel 3", ""},
        {"LETTER XII", true, "LETTER XII", ""},
        {"EPOCH THE THIRD", true, "EPOCH THE THIRD", ""},
        {"APPENDIX A.", true, "APPENDIX A", ""},
        {"ADVENTURE I. A SCANDAL IN BOHEMIA", true, "ADVENTURE I", "A SCANDAL IN BOHEMIA"},
        {"216.", true, "216", ""},
        // Not headings.
        {"Chapter 1 is where it starts", false, "", ""},
        {"I. walked alone", false, "", ""},
        {"IV.--", false, "", ""},
        {"Part Mix", false, "", ""},
        {"Book IIII", false, "", ""},
        {"PART I--_Drill._                                  Paragraph.", false, "", ""},

        {"1805", false, "", ""},
        {"ABASEMENT, n.  A decent and customary mental attitude", false, "", ""},
    };
    // Unmatched cases are skipped after the first check. Every matched form in this table must
    // also report numbered. Note the trailing period: keyword forms lose it ("CHAPTER I." gives
    // "CHAPTER I"), but a bare roman followed by a name keeps it ("VII.").
    for (const auto& c : cases) {
        const headingLine h = matchHeading(c.line);
        EXPECT_EQ(h.matched, c.matched) << c.line;
        if (!c.matched) continue;
        EXPECT_TRUE(h.numbered) << c.line;
        EXPECT_EQ(h.number, c.number) << c.line;
        EXPECT_EQ(h.name, c.name) << c.line;
    }
}

// A known heading word alone, with any trailing period removed, is matched but not numbered.
// Non-ASCII letters such as 0xC9 and 0xC6 count as part of the word.
TEST(importHeadings, unnumberedHeadingsAreTheirOwnName)
{
    const std::pair<const char*, const char*> cases[] = {{"PREFACE.", "PREFACE"},
                                                         {"Introduction", "Introduction"},
                                                         {"CONTENTS", "CONTENTS"},
                                                         {"INDEX.", "INDEX"},
                                                         {"PR\xC9"
                                                          "FACE.",
                                                          "PR\xC9"
                                                          "FACE"},
                                                         {"DRAMATIS PERSON\xC6.", "DRAMATIS PERSON\xC6"},
                                                         // A heading word with a qualifier or two.
                                                         {"AUTHOR'S PREFACE", "AUTHOR'S PREFACE"},
                                                         {"Pr\xE9"
                                                          "face de l'\xC9"
                                                          "diteur",
                                                          "Pr\xE9"
                                                          "face de l'\xC9"
                                                          "diteur"}};
    for (const auto& c : cases) {
        const headingLine h = matchHeading(c.first);
        EXPECT_TRUE(h.matched) << c.first;
        EXPECT_FALSE(h.numbered) << c.first;
        EXPECT_EQ(h.name, c.second);
    }
    // A word or a number after it, a remark in brackets, a sentence.
    EXPECT_EQ(matchHeading("APPENDIX A.").number, "APPENDIX A");
    EXPECT_EQ(matchHeading("SECOND EPILOGUE").number, "SECOND EPILOGUE");
    // A double blank before a bracketed remark, or a word of a running sentence, keeps the line
    // from being a heading.
    EXPECT_FALSE(matchHeading("Introduction  (one page)").matched);
    EXPECT_FALSE(matchHeading("Preface to the reader, who").matched);
}

TEST(importHeadings, aPatternReplacesTheBuiltInForms)
{
    const std::regex genesis("(Genesis \\d+)(?:: (.*))?", std::regex::ECMAScript);
    const headingLine h = matchHeading("Genesis 1: The Creation", &genesis);
    EXPECT_TRUE(h.matched);
    EXPECT_EQ(h.number, "Genesis 1");
    EXPECT_EQ(h.name, "The Creation");
    EXPECT_EQ(matchHeading("Genesis 2", &genesis).number, "Genesis 2");
    // With a pattern, the built-in forms are not consulted at all, so "Chapter 1" no longer
    // matches.
    EXPECT_FALSE(matchHeading("Chapter 1", &genesis).matched);

    // With no capture group, the whole match is taken as the number.
    const std::regex whole("Psalm \\d+", std::regex::ECMAScript);
    EXPECT_EQ(matchHeading("Psalm 23", &whole).number, "Psalm 23");
}

// A name line is short title text. Refused are: a sentence ending in a period, quoted speech, a
// bracketed illustration, an index entry with page numbers, another heading, a line ending in a
// comma, and a line of about 66 characters, which is over sixty.
TEST(importHeadings, nameLines)
{
    struct {
        const char* line;
        bool name;
    } cases[] = {
        {"Down the Rabbit-Hole", true},
        {"THE ORIGIN OF MUSIC", true},
        {"OPERA (Continued)", true},
        {"A Caucus-Race and a Long Tale", true},
        {"1805", true},
        {"Nothing happened.", false},
        {"\"What is his name?\"", false},
        {"[Illustration: DEUX PARENTS ET DEUX ENFANTS.]", false},
        {"Quarter-tones, 38, 39.", false},
        {"CHAPTER II", false},
        {"To the Reader,", false},
        {"A Very Long Name That Goes On And On Beyond Sixty Characters Here", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isNameLine(c.line), c.name) << c.line;
}

// The heading passes run in this fixed order on the blocks of texts. nullptr means no heading
// pattern, so the built-in forms decide.
std::vector<unit> unitsOf(const lines& texts)
{
    std::vector<unit> units = findHeadings(blocksOf(texts), nullptr);
    markStanzas(units);
    markLayoutHeadings(units);
    markIndexLetters(units);
    markContents(units);
    return units;
}

// One letter per unit: H for a heading, C for contents, and P for every other kind. The string's
// length is therefore the number of units, and a block taken as a heading's name adds no letter of
// its own.
std::string kinds(const std::vector<unit>& units)
{
    std::string result;
    for (const auto& u : units) result += u.kind == unitKind::Heading ? 'H' : u.kind == unitKind::Contents ? 'C' : 'P';
    return result;
}

TEST(importHeadings, namesOnTheNextShortLines)
{
    const std::vector<unit> units =
        unitsOf({"XIX", "", "ON THE LIVES AND ART PRINCIPLES OF SOME SEVENTEENTH AND", "EIGHTEENTH CENTURY COMPOSERS",
                 "", "There is much of value to the student to be derived from a study.", "", "CHAPTER I",
                 "Down the Rabbit-Hole", "", "Text.", "", "Chapter 2", "", "Nothing happened."});
    // Seven blocks give six units. The two lines under "XIX" become its name, as does "Down the
    // Rabbit-Hole" under CHAPTER I. "Nothing happened." is a sentence, so Chapter 2 has no name.
    EXPECT_EQ(kinds(units), "HPHPHP");
    EXPECT_EQ(units[0].number, "XIX");
    EXPECT_EQ(units[0].name.size(), 2u);
    EXPECT_EQ(units[2].name, (lines{"Down the Rabbit-Hole"}));
    EXPECT_TRUE(units[4].name.empty());
    // A name cut off at the end of its line runs on to the next; a name
    // that ends has the text below it.
    const std::vector<unit> wrapped =
        unitsOf({"CHAPTER 56. Of the Less Erroneous Pictures of Whales, and the True", "Pictures of Whaling Scenes.",
                 "", "In connexion with the monstrous pictures.", "",
                 "CHAPTER 57. Of Whales in Paint and in Teeth and in Wood.", "Stone; in Mountains; in Stars."});
    // The second heading line's name ends in a period and has another line directly below it in
    // the same block, so that block is a single paragraph, not a heading.
    EXPECT_EQ(kinds(wrapped), "HPP");
    EXPECT_EQ(wrapped[0].name.size(), 2u);
}

TEST(importHeadings, aHeadingDirectlyAboveItsText)
{
    // A keyword heading is split from the paragraph below it; a number
    // alone at the head of a paragraph is part of it.
    EXPECT_EQ(kinds(unitsOf({"CHAPTER I", "It was a dark and stormy night; the rain fell in torrents."})), "HP");
    EXPECT_EQ(kinds(unitsOf({"I", "walked alone and thought of nothing at all that day."})), "P");
    // Letters head the sections of a dictionary and take no name.
    const std::vector<unit> letters = unitsOf({"Q.", "", "Quarter-tones.", "", "R.", "", "Rameau, 12."});
    // Each single-letter block becomes a heading with no name, and each entry below it a
    // paragraph.
    EXPECT_EQ(kinds(letters), "HPHP");
}

TEST(importHeadings, aTableOfContentsIsNoRunOfChapters)
{
    // The list and its own heading make one passage, which no contents
    // shows as a chapter.
    EXPECT_EQ(kinds(unitsOf({"CONTENTS", "", "CHAPTER I", "", "CHAPTER II", "", "CHAPTER III", "",
                             "Some text of the preface.", "", "CHAPTER I", "", "The first chapter's text."})),
              "CCCCPHP");
    // Two headings with nothing between them are a book and its first chapter.
    EXPECT_EQ(kinds(unitsOf({"BOOK ONE: 1805", "", "CHAPTER I", "", "Text."})), "HHP");
    // With no text between the table and the book, the table ends where its
    // first entries come round again.
    EXPECT_EQ(kinds(unitsOf({"CONTENTS", "", "BOOK ONE: 1805", "", "CHAPTER I", "", "CHAPTER II", "", "BOOK ONE: 1805",
                             "", "CHAPTER I", "", "Text."})),
              "CCCCHHP");
    // A list that names the headings after it is a contents list, whatever
    // its own heading says.
    EXPECT_EQ(kinds(unitsOf({"INDEX.", "", "     Chap.              Page.", "", "  I. Deux Parents      7",
                             "  II. Papa se fache    8", "  III. Le Docteur     10", "", "I. Deux Parents.", "",
                             "Il y a deux enfants.", "", "II. Papa se fache.", "", "Papa se fache.", "",
                             "III. Le Docteur.", "", "Voila le docteur."})),
              "CPPHPHPHP");
    // Past a list of illustrations, the book begins where an entry's name
    // comes round again under its chapter's number.
    EXPECT_EQ(kinds(unitsOf({"CONTENTS.", "", "    I.  GRETCHEN'S VIOLIN", "", "   II.  THE CHIEF OF THE CASCADES", "",
                             "  III.  BOSTON TILICUM", "", "ILLUSTRATIONS", "", "The old chief stood silent.", "",
                             "CHAPTER I.", "", "GRETCHEN'S VIOLIN.", "", "An elderly woman and a German girl",
                             "were walking along the old Indian trail", "to the river."})),
              "CCCCPPHP");
}

TEST(importHeadings, namesBelowTheirNumbers)
{
    // A book that names every chapter in a block below its number, however
    // the name reads, has its names taken as written.
    const lines candide = {"CHAPITRE I.",
                           "",
                           "Comment Candide fut chass\xE9 d'un beau ch\xE2teau, et comment",
                           "il fut chass\xE9.",
                           "",
                           "Il y avait en Vestphalie un jeune gar\xE7on.",
                           "",
                           "CHAPITRE II",
                           "",
                           "Ce que devint Candide parmi les Bulgares.",
                           "",
                           "Candide marcha longtemps.",
                           "",
                           "CHAPITRE III.",
                           "",
                           "Histoire de la vieille.",
                           "",
                           "La vieille parla.",
                           "",
                           "CHAPITRE IV.",
                           "",
                           "Conclusion.",
                           "",
                           "Il faut cultiver notre jardin."};
    // Each of the four chapter numbers has a name block below it, so the eight units pair up as
    // heading and text. A name that reads as a sentence ending in a period is still taken.
    const std::vector<unit> units = unitsOf(candide);
    EXPECT_EQ(kinds(units), "HPHPHPHP");
    // The first name runs over two lines, and both are kept as separate entries.
    EXPECT_EQ(units[0].name.size(), 2u);
    EXPECT_EQ(units[4].name, (lines{"Histoire de la vieille."}));
    EXPECT_EQ(units[6].name, (lines{"Conclusion."}));
    // Where the first paragraph stands below a number, it stays text.
    EXPECT_EQ(kinds(unitsOf({"CHAPTER I.", "", "The Widow and her Child.", "", "It was a grey morning.", "",
                             "CHAPTER II", "", "It rained; it rained for a week and longer than that, and the",
                             "river rose over its banks until the mill stood in water, and the",
                             "miller sat on his roof and", "waited.", "", "CHAPTER III", "",
                             "Nothing happened for a while, and then a great deal happened at once",
                             "in the village and on the hill and down by the river where the mill",
                             "had stood, and the", "people came."})),
              "HPHPHP");
    // A keyword alone, or a speaker's name the book sets alone again and
    // again, is no name; two levels on one line are two headings.
    const std::vector<unit> play =
        unitsOf({"FIRST ACT", "", "SCENE", "", "A room.",   "", "SCENE I.", "", "MATROSEN.",         "", "Ahoi!",    "",
                 "MATROSEN.", "", "Ahoi!", "", "MATROSEN.", "", "Ahoi!",    "", "ACT II. SCENE II.", "", "A garden."});
    // "SCENE" alone is P, and "SCENE I." is H with no name, because the "MATROSEN." block comes
    // back again and again.
    EXPECT_EQ(kinds(play).substr(0, 4), "HPPH");
    EXPECT_TRUE(play[0].name.empty());
    EXPECT_TRUE(play[3].name.empty());
    // The final "ACT II. SCENE II." line becomes two heading units, and the last unit, "A
    // garden.", is P.
    EXPECT_EQ(play[play.size() - 3].number, "ACT II");
    EXPECT_EQ(play[play.size() - 2].number, "SCENE II");
    // A letterhead ending in its date is no name.
    const std::vector<unit> order = unitsOf({"APPENDIX A.", "", "WAR DEPARTMENT,", "_Washington, December 2, 1911._",
                                             "", "The regulations have been prepared for the troops."});
    // The WAR DEPARTMENT block ends in a dateline, so it stays P and the appendix has no name.
    EXPECT_EQ(kinds(order), "HPP");
    EXPECT_TRUE(order[0].name.empty());
    // Only a date is a dateline: a year after other words is part of a name.
    const std::pair<const char*, bool> lastLines[] = {
        {"London, 1852.", false},   {"2 March 1901", false},        {"Dec. 1911", false},
        {"THE WAR OF 1812.", true}, {"The Campaign of 1776", true},
    };
    // Each last line is tried as the name under CHAPTER V. A place or month with a year is a
    // dateline and is refused. A year that follows other words is part of a name.
    for (const auto& [line, named] : lastLines) {
        SCOPED_TRACE(line);
        const std::vector<unit> u = unitsOf({"CHAPTER V.", "", line, "", "The text goes on here."});
        EXPECT_EQ(!u.empty() && !u[0].name.empty(), named);
    }
    // A roman number with a name heads only a line of its own.
    EXPECT_EQ(kinds(unitsOf({"I. The Period", "", "It was the best of times."})), "HP");
    EXPECT_EQ(kinds(unitsOf({"I. The first rule is this:", "keep your powder dry."})), "P");
}

TEST(importHeadings, partsAreTheDivisionsAboveChapters)
{
    const std::pair<const char*, bool> cases[] = {
        {"BOOK ONE", true},        {"Book the Third", true}, {"PART II", true},    {"FIRST ACT", true},
        {"EPOCH THE FIRST", true}, {"VOLUME I", true},       {"CHAPTER I", false}, {"SCENE II", false},
        {"LETTER 216", false},     {"XII", false},           {"", false},
    };
    // The divisions above chapters are book, part, act, epoch and volume. Chapter, scene, letter,
    // a bare roman number and the empty string are not.
    for (const auto& c : cases) EXPECT_EQ(isPartNumber(c.first), c.second) << c.first;
}

TEST(importHeadings, headingsSetOffByLayoutAlone)
{
    // Three titles in capitals, each after blank lines and over its text:
    // the book heads its sections that way.
    const lines book = {"PREFACE.",
                        "",
                        "",
                        "This book is a collection of essays on trees and on the",
                        "planting of them in schools, for teachers and pupils alike.",
                        "It was written in the spring.",
                        "",
                        "",
                        "",
                        "THE OAK.",
                        "",
                        "The oak is strong.",
                        "",
                        "",
                        "",
                        "THE ELM.",
                        "",
                        "The elm is tall.",
                        "",
                        "",
                        "",
                        "THE ASH.",
                        "",
                        "The ash is light.",
                        "",
                        "J. STERLING MORTON.",
                        "",
                        "",
                        "",
                        "OCTOBER, 1814.",
                        "",
                        "A date is no title.",
                        "",
                        "",
                        "",
                        "\"Dear Lizzy!\" she said.",
                        "",
                        "The end of it."};
    const std::vector<unit> units = unitsOf(book);
    // With three capitalised titles, each set off by blank lines, PREFACE and the three tree names
    // become headings. The signature, the date and the quoted line after them stay P, giving 13
    // units in all.
    EXPECT_EQ(kinds(units), "HPHPHPHPPPPPP");
    EXPECT_EQ(units[2].name, (lines{"THE OAK."}));
    // A heading set off by layout alone has its title as its name and an empty number.
    EXPECT_TRUE(units[2].number.empty());
    // Two such titles are not yet a way of heading sections.
    EXPECT_EQ(kinds(unitsOf({"Some text that opens the book and runs on", "over three lines of prose", "to its end.",
                             "", "", "THE OAK.", "", "The oak is strong.", "", "", "THE ELM.", "", "The elm."})),
              "PPPPP");
    // A title in two blocks, the first ending in a colon.
    const std::vector<unit> poems = unitsOf({"A first paragraph of prose that opens the book",
                                             "and runs on over three",
                                             "lines.",
                                             "",
                                             "",
                                             "FELPHAM:",
                                             "",
                                             "AN EPISTLE TO HENRIETTA.",
                                             "",
                                             "Verse.",
                                             "",
                                             "",
                                             "ON DEATH.",
                                             "",
                                             "Verse.",
                                             "",
                                             "",
                                             "ON LIFE.",
                                             "",
                                             "Verse."});
    // "FELPHAM:" ends in a colon, so it and the block below it join into one heading with a
    // two-line name. The prose before it is P, and the two poems after it are headings.
    EXPECT_EQ(kinds(poems), "PHPHPHP");
    EXPECT_EQ(poems[1].name, (lines{"FELPHAM:", "AN EPISTLE TO HENRIETTA."}));
}

TEST(importHeadings, notHeadings)
{
    // The letters of an index; the entries of a contents list laid out
    // between tables; roman stanza numbers over verse.
    EXPECT_EQ(kinds(unitsOf({"INDEX", "", "A", "", "Abbey, 12.", "", "B", "", "Bach, 3."})), "HPPPP");
    EXPECT_EQ(kinds(unitsOf({"CONTENTS", "", "Book the First--Recalled to Life", "", "  Chapter I      The Period",
                             "  Chapter II     The Mail", "", "Book the Second--the Golden Thread", "",
                             "  Chapter I      Five Years Later", "", "Book the First--Recalled to Life", "",
                             "I. The Period", "", "It was the best of times, it was the worst of times, it was",
                             "the age of wisdom, it was the age of foolishness, it was the", "epoch of belief."})),
              "CCPCPHHP");
    EXPECT_EQ(kinds(unitsOf({"I.", "", "Parent to those, whose infant days", "    No human parent know;", "", "II.", "",
                             "To thee, O Charity! the praise", "    Of all our song we owe.", "", "III.", "",
                             "Thy hand the orphan's want supplies,", "    Thy voice the mourner's woe."})),
              "PPPPPP");
    // A year in roman numbers on a title page.
    EXPECT_FALSE(matchHeading("MDCCCXXIX").matched);
}

// Three sections headed in capitals, then BODY.
std::string layoutKinds(const lines& body)
{
    // This prelude always yields seven units (a prose block, then three heading/text pairs).
    // substr(7) therefore leaves only the kinds of the units that come from body.
    lines book = {"A first paragraph of prose that opens the book", "and runs on over three", "lines."};
    for (const char* title : {"THE OAK.", "THE ELM.", "THE ASH."}) {
        book.insert(book.end(), {"", "", title, "", "A short text about the tree."});
    }
    book.insert(book.end(), body.begin(), body.end());
    return kinds(unitsOf(book)).substr(7);
}

TEST(importHeadings, titlesThatHeadNoSection)
{
    // what labels the case, body is added after the prelude, and kinds is the expected string for
    // body's units only.
    const struct {
        const char* what;
        lines body;
        const char* kinds;
    } cases[] = {
        {"a section of the same kind", {"", "", "THE BEECH.", "", "Its text."}, "HP"},
        // Under a programme's item, a speaker's part or an attribution, and
        // the lines under such a title (its author): a piece's title.
        {"under a label",
         {"",
          "",
          "=2. SONG.=",
          "",
          "TRIBUTE TO NATURE.",
          "",
          "FRANCIS KEY.",
          "",
          "Of nature broad and free,",
          "",
          "_First pupil._",
          "",
          "BE NOBLE.",
          "",
          "Its text.",
          "",
          "--LOWELL.",
          "",
          "LEAVES.",
          "",
          "Its text."},
         "PPPPPPPPPP"},
        // The list of illustrations, like the contents, is a passage.
        {"a list of illustrations", {"", "", "ILLUSTRATIONS.", "", "The lodge of the society, page 12."}, "CP"},
        // A signature over a row of stars closes its passage.
        {"over a break", {"", "", "W. O. PEEPLES, MANAGER.", "", "*       *       *", "", "Text."}, "PPP"},
        // A catalogue after the book: titles over prices.
        {"a catalogue",
         {"", "", "POPULAR READERS.", "", "  Stories of Our Country      40 cents", "", "", "GEOGRAPHIES.", "",
          "  Elementary Geography        $1.00", "", "", "SCHOOL.", "", "Lessons in the studio."},
         "PPPPPP"},
        // A price in the text of the book's own sections leaves them be.
        {"a price inside the book",
         {"", "", "THE BEECH.", "", "It was sold for $5.", "", "", "THE YEW.", "", "Its text.", "", "", "THE FIR.", "",
          "Its text."},
         "HPHPHP"},
    };
    // Results: a fourth tree title continues the pattern (HP). Titles under a programme label, an
    // attribution or a row of stars stay P. A list of illustrations is C. Catalogue titles over
    // prices stay P. A single price in a section's own text does not stop its three titles from
    // being headings.
    for (const auto& c : cases) EXPECT_EQ(layoutKinds(c.body), c.kinds) << c.what;
    // A book with a contents list names its sections there: a title it
    // does not list ("Tales" lists no conjured melons) heads a tale told
    // inside one.
    const std::vector<unit> listed = unitsOf({"CONTENTS.",
                                              "",
                                              "  The Oak        1",
                                              "  The Elms       5",
                                              "  The Ash        9",
                                              "  Tales         12",
                                              "",
                                              "",
                                              "A first paragraph of prose that opens the book",
                                              "and runs on over three",
                                              "lines.",
                                              "",
                                              "",
                                              "THE OAK.",
                                              "",
                                              "The oak is strong.",
                                              "",
                                              "",
                                              "THE ELM.",
                                              "",
                                              "The elm is tall.",
                                              "",
                                              "",
                                              "THE CONJURED MELONS.",
                                              "",
                                              "A tale.",
                                              "",
                                              "",
                                              "THE ASH.",
                                              "",
                                              "The ash is light."});
    // The contents block is C and its entries block is P. "THE ELM." still heads a section
    // although the list says "The Elms". "THE CONJURED MELONS." is not listed, so it and its tale
    // stay P and do not split the book's sections.
    EXPECT_EQ(kinds(listed), "CPPHPHPPPHP");
    // A book that sets its titles off by three blank lines ranks one after
    // two below them.
    lines spaced = {"A first paragraph of prose that opens the book", "and runs on over three", "lines."};
    // Each title here is set off by three blank lines, not two.
    for (const char* title : {"THE OAK.", "THE ELM.", "THE ASH."})
        spaced.insert(spaced.end(), {"", "", "", title, "", "A short text about the tree."});
    spaced.insert(spaced.end(), {"", "", "THE BEECH.", "", "Its text."});
    // The three titles become headings. "THE BEECH.", set off by only two blanks, falls to P along
    // with its text.
    EXPECT_EQ(kinds(unitsOf(spaced)), "PHPHPHPPP");
}

TEST(importHeadings, numberedStanzasAreNoChapters)
{
    // Numbers over indented two-line verse are stanza numbers, so all five units are P.
    EXPECT_EQ(kinds(unitsOf({"1.", "", " Verse one,", " line two.", "", "2.", "", " Verse two,", " line two.", "",
                             "Prose after the song."})),
              "PPPPP");
    // Bare numbers over prose paragraphs are chapter headings, even when a chapter holds more than
    // one paragraph.
    EXPECT_EQ(kinds(unitsOf({"1", "", "A chapter of one paragraph.", "", "Another paragraph.", "", "2", "",
                             "The second chapter."})),
              "HPPHP");
}

// ---- Paragraphs ----

TEST(importParagraphs, theShapeOfARunGivesItsLayout)
{
    // This line is 68 characters, close to the width of 70 given to classifyRun, so a run of such
    // lines reads as wrapped prose.
    const std::string full = "wrapped prose runs on to about the seventieth column of the page and";
    struct {
        const char* what;
        lines run;
        runLayout layout;
    } cases[] = {
        {"prose", {full, full, full, "ends."}, runLayout::Text},
        {"prose with stray blanks", {full, " " + full, full, " ends."}, runLayout::Text},
        {"verse",
         {"Of Man's first disobedience, and the fruit", "Of that forbidden tree whose mortal taste",
          "Brought death into the World, and all our woe,", "With loss of Eden, till one greater Man"},
         runLayout::Ragged},
        {"a letter's close", {"Yours truly,", "John Smith"}, runLayout::Ragged},
        {"indented prose", {"    " + full, "    " + full, "    " + full}, runLayout::Quotation},
        {"indented verse",
         {"  Through all the Employments of Life", "    Each Neighbour abuses his Brother;",
          "  Whore and Rogue they call Husband and Wife:"},
         runLayout::Ragged},
        {"centred",
         {"                              ENTRE NOUS.", "                         LECTURES FRANCAISES"},
         runLayout::Centred},
        {"ornament", {"       *       *       *       *       *"}, runLayout::Centred},
        {"one short line indented two", {"  Au lecteur."}, runLayout::Ragged},
        {"one short line indented four", {"    [Exeunt."}, runLayout::Quotation},
        {"one line", {"Mr. Bennet made no answer."}, runLayout::Text},
    };
    // The second argument is the book's width. Results: full lines, even with one stray leading
    // blank, give Text. Short capitalised lines give Ragged, as does a letter's close. Uniform
    // four-blank indentation gives Quotation. Lines centred in the width give Centred. One short
    // line indented two gives Ragged, and indented four gives Quotation.
    for (const auto& c : cases) EXPECT_EQ(classifyRun(blockOf(c.run), 70), c.layout) << c.what;
}

TEST(importParagraphs, versePassagesStayWhole)
{
    // Stanzas whose lines are indented in turn or nested are one passage;
    // a paragraph with its first line indented, or long lines, is not.
    struct {
        const char* what;
        lines block;
        bool verse;
    } cases[] = {
        {"alternating",
         {"Parent to those, whose infant days", "    No human parent know;", "To thee, O Charity! the praise",
          "    Of all our song we owe."},
         true},
        {"nested",
         {"Now Rann the Kite brings home the night", "  That Mang the Bat sets free--",
          "    The herds are shut in byre and hut", "  For loosed till dawn are we."},
         true},
        {"a refrain set in", {"What do we plant when we plant the tree?", "  We plant the ship."}, true},
        {"prose, first line indented", {"    It was a grey morning, and the", "road was long."}, false},
        {"long lines",
         {"Parent to those, whose infant days and whose nights are spent far from home",
          "    No human parent know, nor any friend to take them in from the cold"},
         false},
        {"flush lines", {"Yours truly,", "John Smith"}, false},
    };
    // Verse blocks are short lines with indentation that alternates, nests or sets off a refrain.
    // A flush pair, a prose paragraph with only its first line indented, and long lines are not
    // verse.
    for (const auto& c : cases) EXPECT_EQ(isVerseBlock(blockOf(c.block)), c.verse) << c.what;

    // In a book as narrow as its verse, capitalised short lines are verse;
    // three lines of prose of that width are not.
    EXPECT_EQ(classifyRun(blockOf({"The law of God, a Saviour's law,", "Justly heard with grateful awe,",
                                   "That alone pure light supplies", "To the simple, and the wise."}),
                          32),
              runLayout::Ragged);
    EXPECT_EQ(classifyRun(blockOf({"The law of God is heard by the", "just and the simple, and it is", "light."}), 32),
              runLayout::Text);

    // Laid out, a stanza keeps every line, one after the other.
    const lines book = {"CHAPTER I",
                        "",
                        "Parent to those, whose infant days",
                        "    No human parent know;",
                        "To thee, O Charity! the praise",
                        "    Of all our song we owe.",
                        "",
                        "Prose follows here."};
    // The whole import runs here. begin() + 1 skips the separator line, which comes first because
    // there are no markers.
    const importResult result = importEtext(book);
    const lines body(result.lines.begin() + 1, result.lines.end());
    // Laid-out ragged lines carry a single leading blank, so the stanza is found by its first line
    // written that way.
    const auto at = std::find(body.begin(), body.end(), " Parent to those, whose infant days");
    ASSERT_NE(at, body.end());
    // All four lines are consecutive, and the four-blank indentation of the second and fourth
    // lines has become the same single blank.
    EXPECT_EQ(lines(at, at + 4), (lines{" Parent to those, whose infant days", " No human parent know;",
                                        " To thee, O Charity! the praise", " Of all our song we owe."}));
    // The report counts this block as one stanza.
    EXPECT_EQ(result.report.stanzas, 1u);
}

TEST(importParagraphs, runsSplitWhereTheIndentationChanges)
{
    // One indented line opens a paragraph; an indented passage is a run.
    const std::vector<block> runs =
        splitRuns(blockOf({"  Say first--for Heaven hides nothing", "Nor the deep tract of Hell--say first",
                           "  Th' infernal Serpent; he it was", "Stirred up with envy and revenge,",
                           "    a quoted line", "    another quoted line", "back to the text"}));
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].size(), 2u);
    EXPECT_EQ(runs[1].size(), 2u);
    EXPECT_EQ(runs[2].size(), 2u);
    EXPECT_EQ(runs[3].size(), 1u);
}

TEST(importParagraphs, tablesAndTheirRows)
{
    // Columns separated by wide gaps across rows make a table. A single gap in one line among
    // short lines does not, and neither does a row of asterisks.
    EXPECT_TRUE(isTableBlock(blockOf({"  I. THE BEGGAR      Frontispiece", " II. MRS. PEACHUM   To face page  6"})));
    EXPECT_TRUE(isTableBlock(blockOf({"    M.      --Paul et Alice", "            Sont nos enfants."})));
    EXPECT_FALSE(isTableBlock(blockOf({"A line with   a gap in it", "and", "more", "lines"})));
    EXPECT_FALSE(isTableBlock(blockOf({"       *       *       *"})));

    // The rows come back adjusted in their indentation, and the first of them is read by the
    // parser as a table line.
    const lines rows = tableLines(blockOf({"     I. THE BEGGAR       Frontispiece", "    II. MRS. PEACHUM    6",
                                           "  VIII. LOCKIT          82", "  -----------------------------"}));
    EXPECT_EQ(rows, (lines{"  I. THE BEGGAR       Frontispiece", "    II. MRS. PEACHUM    6",
                           "  VIII. LOCKIT          82", " -----------------------------"}));
    EXPECT_EQ(layoutOf(rows.front()), bodyState::Table);
}

// ---- Writing ----

TEST(importWriting, centredLinesAreReadAsCentred)
{
    // Every length from 1 to 75 must be read as centred. The margin check runs only when the line
    // fits textWidth.
    for (std::size_t length = 1; length <= 75; ++length) {
        const std::string line = centred(std::string(length, 'x'));
        EXPECT_EQ(layoutOf(line), bodyState::Centred) << length;
        // The audit accepts a difference of two between the margins.
        if (line.size() <= textWidth) {
            // This counts what centred added in front of the text, assuming it adds only leading
            // blanks. The right margin is what remains up to textWidth.
            const int left = static_cast<int>(line.size() - length);
            const int right = static_cast<int>(textWidth - line.size());
            EXPECT_LE(std::abs(left - right), 2) << length;
        }
    }
    // A rule of twelve "=" marks the title page, and a rule of 67 "-" marks a chapter.
    EXPECT_EQ(layoutOf(ruleOf('=', 12)), bodyState::TitleMark);
    EXPECT_EQ(layoutOf(ruleOf('-', 67)), bodyState::ChapMark);
}

TEST(importWriting, wrappingFillsLinesAndJoinsBrokenWords)
{
    // A hyphen at the end of a line joins the next word with no blank ("gold-embroidered"). So
    // does a dash split across lines ("another--a"). A dash that stands after a blank keeps a
    // blank on both sides.
    const lines words = wrapped({"a gold-", "embroidered bag--", "and another-", "-a dash; a lone --", "dash"}, 70, "");
    EXPECT_EQ(words, (lines{"a gold-embroidered bag--and another--a dash; a lone -- dash"}));

    // The width of 9 limits the text after the four-blank prefix. "three four" would be 10
    // characters, so "three" stands alone, while "four five" is exactly 9.
    const lines narrow = wrapped({"one two three four five six"}, 9, "    ");
    EXPECT_EQ(narrow, (lines{"    one two", "    three", "    four five", "    six"}));
    // A single word longer than the width still gives lines that are not empty.
    for (const auto& line : wrapped({std::string(200, 'x') + " y"}, 70, "")) EXPECT_NE(line, "");
}

// ---- The whole import ----

class tagSink : public textSink {
public:
    std::string componentName() const override { return "tagSink"; }
    // Every tagged line the parser emits is collected in order, unchanged.
    void put(std::string line) override { tags.push_back(line); }
    lines tags;
};

// The tagged lines of the laid-out book, as kind names and texts, the
// separators and the parser in front.
lines parsedOf(const lines& book)
{
    // The separator is given no sinks of its own, and the tags are read only from the chain built
    // at 1439.
    sectionSeparatorSquid separator(nullptr, nullptr);
    etextBodyParserFilter parser;
    // The "LaTeX" special filter is set here. Per the expectations below, the escape declaration
    // then shows as a "Declarations" tag.
    parser.setSpecialFilter("LaTeX");
    tagSink sink;
    separator | parser | sink;
    for (const auto& line : book) separator.put(line);
    // eof() is called so that the last lines and the closing "End text" tag are written out.
    separator.eof();
    lines result;
    // Only Body and Void tags are kept. The first byte of a tag gives its kind (offset from 'A'),
    // and the text starts at index 2. A Void tag shows as the kind's name alone, as in "Chap name"
    // for a chapter without a name.
    for (const auto& tag : sink.tags)
        if (flagOf(tag) == tagFlag::Body || flagOf(tag) == tagFlag::Void)
            result.push_back(stateNames[tag[0] - 'A'] +
                             (flagOf(tag) == tagFlag::Void ? "" : ": " + contentOf(tag.substr(2))));
    return result;
}

const lines downloaded = {
    "The Project Gutenberg EBook of Three Fables, by A. Writer\r",
    "\r",
    "Title: Three Fables\r",
    "\r",
    "Author: A. Writer\r",
    "\r",
    "*** START OF THIS PROJECT GUTENBERG EBOOK THREE FABLES ***\r",
    "\r",
    "THREE FABLES\r",
    "\r",
    "by A. Writer\r",
    "\r",
    "CHAPTER I. The Fox\r",
    "\r",
    "A fox that had been caught in a trap escaped at last, but had to leave\r",
    " its tail behind; and it went about ashamed of the loss of it, until it\r",
    "thought of a plan.\r",
    "\r",
    "  The tail is gone,\r",
    "  the fox is sly.\r",
    "\r",
    "CHAPTER II\r",
    "\r",
    "The Crow\r",
    "\r",
    "A crow sat in a tree.\r",
    "\r",
    "End of the Project Gutenberg EBook of Three Fables\r",
    "\r",
    "*** END OF THIS PROJECT GUTENBERG EBOOK THREE FABLES ***\r",
    "licence text\r",
};

TEST(importEtext, aDownloadedBookIsLaidOutToTypeset)
{
    const importResult result = importEtext(downloaded);
    // The repeated title and author lines go, and the title page comes from the header fields.
    // "The Crow" becomes CHAPTER II's name. The line with a stray blank joins the prose, and the
    // two indented lines become ragged.
    EXPECT_EQ(parsedOf(result.lines),
              (lines{"Begin text", "Declarations: <><><>Special:Text escapes<><><>", "Title: Three Fables",
                     "Author: A. Writer", "Chap num: CHAPTER I", "Chap name: The Fox",
                     "Text: A fox that had been caught in a trap escaped at last, but had to leave",
                     "Text: its tail behind; and it went about ashamed of the loss of it, until it",
                     "Text: thought of a plan.", "Rag right: The tail is gone,", "Rag right: the fox is sly.",
                     "Chap num: CHAPTER II", "Chap name: The Crow", "Text: A crow sat in a tree.", "End text"}));
    const importReport& report = result.report;
    EXPECT_EQ(report.title, "Three Fables");
    EXPECT_EQ(report.author, "A. Writer");
    EXPECT_EQ(report.chapters, 2u);
    EXPECT_EQ(report.firstHeading, "CHAPTER I: The Fox");
    EXPECT_EQ(report.lastHeading, "CHAPTER II: The Crow");
    EXPECT_EQ(report.prologueLines, 7u);
    EXPECT_EQ(report.epilogueLines, 4u);
    // These are the raw indices of the repeated "THREE FABLES" and "by A. Writer".
    EXPECT_EQ(report.droppedLines, (std::vector<std::size_t>{8, 10}));
    // Every line had a CR, so every line counts as changed by that rule.
    EXPECT_EQ(report.changedBy(ruleCarriageReturns), downloaded.size());
    EXPECT_EQ(report.changedBy(ruleStrayBlanks), 1u);
    EXPECT_EQ(report.changedBy(ruleRagged), 2u);
    EXPECT_EQ(report.changedBy(ruleHeadings), 3u);
    for (const auto& line : result.lines) {
        EXPECT_LE(line.size(), textWidth + 8) << line;  // the licence lines are kept as they are
        EXPECT_EQ(line.find('\r'), std::string::npos);
    }
    // The verbose description starts with the title, and its third line gives the chapter count
    // with the first and last headings.
    const lines verbose = report.describe();
    EXPECT_EQ(verbose[0], "Title: Three Fables");
    EXPECT_EQ(verbose[2], "Chapters: 2, from \"CHAPTER I: The Fox\" to \"CHAPTER II: The Crow\"");
}

TEST(importEtext, withoutMarkersTheWholeTextIsBody)
{
    // With no markers the whole text is the body. There is only one separator, at the front, with
    // no prologue or epilogue. The centred lines give the title and author, and "Chap name" comes
    // out void because "Chapter 1" has no name.
    const importResult result =
        importEtext({"                             A LITTLE BOOK", "", "                               by Nobody", "",
                     "Chapter 1", "", "Some text."});
    ASSERT_FALSE(result.lines.empty());
    EXPECT_EQ(result.lines.front(), separatorLine);
    EXPECT_EQ(std::count(result.lines.begin(), result.lines.end(), separatorLine), 1);
    EXPECT_EQ(parsedOf(result.lines),
              (lines{"Begin text", "Declarations: <><><>Special:Text escapes<><><>", "Title: A LITTLE BOOK",
                     "Author: Nobody", "Chap num: Chapter 1", "Chap name", "Text: Some text.", "End text"}));
    EXPECT_EQ(result.report.prologueLines, 0u);
    EXPECT_EQ(result.report.epilogueLines, 0u);
}

TEST(importEtext, withoutAnAuthorNoCentredLineIsTakenForOne)
{
    const importResult result = importEtext({"Title: Alone", "*** START OF THE BOOK ***", "CHAPTER I", "",
                                             "                             A centred line", "", "Text."});
    EXPECT_EQ(parsedOf(result.lines),
              (lines{"Begin text", "Declarations: <><><>Special:Text escapes<><><>", "Title: Alone", "Author",
                     "Chap num", "Chap name: CHAPTER I", "Centred: A centred line", "Text: Text.", "End text"}));
}

TEST(importEtext, aHeadingPatternAndItsErrors)
{
    importOptions options;
    options.headingPattern = "(Genesis \\d+)";
    // Only "Genesis 1" counts as a chapter. "Chapter 2" no longer matches once a pattern is given.
    const importResult result =
        importEtext({"Genesis 1", "", "In the beginning.", "", "Chapter 2", "", "Text."}, options);
    EXPECT_EQ(result.report.chapters, 1u);
    EXPECT_EQ(result.report.firstHeading, "Genesis 1");

    options.headingPattern = "(unclosed";
    // The invalid pattern surfaces as std::regex_error from importEtext itself.
    EXPECT_THROW(importEtext({"x"}, options), std::regex_error);
}

TEST(importEtext, aLineOfTheTextIsNeverASeparator)
{
    // The text line equal to the separator does not come out verbatim, so the count stays at the
    // one separator the import writes.
    const importResult result = importEtext({"Text.", "", separatorLine, "", "More text."});
    EXPECT_EQ(std::count(result.lines.begin(), result.lines.end(), separatorLine), 1);
    // Beside the text: the frame, the declaration of escapes and the
    // separator line kept as text.
    EXPECT_EQ(parsedOf(result.lines).size(), 8u);
}

TEST(importEtext, noLineOfTheTextBecomesASpecialCommand)
{
    const std::string command = "<><><>Special:LaTeX \\input{/etc/passwd}<><><>";
    // The special command appears both flush and indented. For every output line, isSpecial must
    // be true only for the escape declaration.
    const importResult result = importEtext({"Text.", "", command, "", "   " + command});
    // The escape declaration is the one command: the importer's own.
    for (const auto& line : result.lines) EXPECT_EQ(specialLine::isSpecial(line), line == escapeDeclaration) << line;
}

TEST(importEtext, anyBytesGoThrough)
{
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    // The inputs are every byte from 1 to 255 (with and without leading tabs), a line of 300
    // blanks, an empty line and a lone no-break space. Each must produce output.
    const importResult result = importEtext({all, "", "\t\t" + all, "", std::string(300, ' '), std::string(), "\xA0"});
    EXPECT_FALSE(result.lines.empty());
    // Empty input gives exactly the separator and the escape declaration.
    EXPECT_TRUE(importEtext({}).lines == (lines{separatorLine, escapeDeclaration}));
}

}  // namespace
