// The import on the ten downloaded books of the corpus, against the laid-out
// .etx beside each: the same title and author, the same number of chapters
// for most, every word kept in order, no prose turned ragged, and a layout
// that the body parser reads as intended.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "conditioning/sectionSeparator.h"
#include "import/conventionRules.h"
#include "import/importRules.h"
#include "import/importer.h"
#include "parser/bodyParser.h"
#include "text/separatorLine.h"

namespace {

using namespace quirn;
using namespace quirn::importRules;

const std::string corpusDir = std::string(QUIRN_SOURCE_DIR) + "/../shared/corpus";

const char* const books[] = {"alice-in-wonderland",
                             "beggars-opera",
                             "complete-angler",
                             "critical-historical-essays",
                             "devils-dictionary",
                             "entre-nous",
                             "infantry-drill-regulations",
                             "paradise-lost",
                             "pride-and-prejudice",
                             "war-and-peace"};

bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return true;
}

// The lines between the first separator line and the second (or the end).
std::vector<std::string> bodyOf(const std::vector<std::string>& lines)
{
    std::vector<std::string> body;
    int separators = 0;
    for (const auto& line : lines) {
        if (line == separatorLine && ++separators <= 2) continue;
        // The declaration of escapes the import writes first.
        if (separators == 1 && body.empty() && line == escapeDeclaration) continue;
        if (separators == 1) body.push_back(line);
    }
    return body;
}

struct titlePage {
    std::string title, author;
    std::size_t lines = 0;  // lines of the body the title page takes
};

// The centred lines above the rule of "=" and those below it.
titlePage titlePageOf(const std::vector<std::string>& body)
{
    titlePage page;
    std::vector<std::string> title, author;
    std::size_t i = 0;
    while (i < body.size() && etextBodyParserFilter::classifyLine(body[i]) == bodyState::Centred)
        title.push_back(body[i++]);
    if (i == body.size() || etextBodyParserFilter::classifyLine(body[i]) != bodyState::TitleMark) return page;
    ++i;
    while (i < body.size() && etextBodyParserFilter::classifyLine(body[i]) == bodyState::Centred)
        author.push_back(body[i++]);
    page.title = joinedWords(title);
    page.author = joinedWords(author);
    page.lines = i;
    return page;
}

std::size_t chapterRules(const std::vector<std::string>& body)
{
    std::size_t rules = 0;
    for (const auto& line : body)
        if (etextBodyParserFilter::classifyLine(line) == bodyState::ChapMark) ++rules;
    return rules;
}

// Words as runs of letters and digits: punctuation that a heading's layout
// drops ("CHAPTER I." over "CHAPTER I") does not count.
void addWords(const std::string& line, std::vector<std::string>& words)
{
    std::string word;
    for (unsigned char c : line) {
        if (isAlphanumeric(c)) {
            word += static_cast<char>(c);
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(word);
}

class collectSink : public textSink {
public:
    std::string componentName() const override { return "collectSink"; }
    void put(std::string line) override { tags.push_back(line); }
    std::vector<std::string> tags;
};

// The imported book through the separator and the body parser.
std::vector<std::string> parsed(const std::vector<std::string>& lines)
{
    sectionSeparatorSquid separator(nullptr, nullptr);
    etextBodyParserFilter parser;
    parser.setSpecialFilter("LaTeX");
    collectSink sink;
    separator | parser | sink;
    for (const auto& line : lines) separator.put(line);
    separator.eof();
    return sink.tags;
}

struct bookRun {
    bool present = false;
    std::vector<std::string> raw, etx;
    importResult result;
};

// Each book is imported once for all the tests.
const bookRun& run(const std::string& name)
{
    static std::map<std::string, bookRun> runs;
    auto found = runs.find(name);
    if (found != runs.end()) return found->second;
    bookRun& r = runs[name];
    r.present =
        readLines(corpusDir + "/raw/" + name + ".txt", r.raw) && readLines(corpusDir + "/" + name + ".etx", r.etx);
    if (r.present) r.result = importEtext(r.raw);
    return r;
}

class corpusBook : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!run(GetParam()).present)
            GTEST_SKIP() << "the corpus folder " << corpusDir << " (raw/ and .etx) is absent; book skipped";
    }
};

TEST_P(corpusBook, titleAndAuthorAreThoseOfTheLaidOutBook)
{
    const bookRun& r = run(GetParam());
    const titlePage expected = titlePageOf(bodyOf(r.etx));
    const titlePage imported = titlePageOf(bodyOf(r.result.lines));
    EXPECT_FALSE(expected.title.empty());
    EXPECT_EQ(imported.title, expected.title);
    EXPECT_EQ(imported.author, expected.author);
    EXPECT_EQ(r.result.report.title, expected.title);
    EXPECT_EQ(r.result.report.author, expected.author);
}

// The words of the laid-out text, those of its notes set apart: escaped
// bytes are text, and a bracket that is not escaped opens or closes a note.
void addLaidOutWords(const std::string& line, std::vector<std::string>& text, std::vector<std::string>& notes,
                     int& depth)
{
    std::string outside, inside;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size() && std::string("[]_\\").find(line[i + 1]) != std::string::npos) {
            c = line[++i];
        } else if (c == '[' || (c == ']' && depth > 0)) {
            depth += c == '[' ? 1 : -1;
            c = ' ';
        }
        (depth > 0 ? inside : outside) += c;
        (depth > 0 ? outside : inside) += ' ';
    }
    addWords(outside, text);
    addWords(inside, notes);
}

// A note's mark, which goes with the note: "Footnote", a number, a letter.
bool isNoteMark(const std::string& word)
{
    if (word == "Footnote" || word == "FOOTNOTE") return true;
    if (word.size() == 1) return true;
    return word.find_first_not_of("0123456789") == std::string::npos;
}

TEST_P(corpusBook, everyWordIsKeptInOrder)
{
    const bookRun& r = run(GetParam());
    std::vector<bool> dropped(r.raw.size());
    for (std::size_t i : r.result.report.droppedLines) dropped[i] = true;
    std::vector<std::string> rawWords, outWords, noteWords;
    for (std::size_t i = 0; i < r.raw.size(); ++i)
        if (!dropped[i]) addWords(r.raw[i], rawWords);
    // Leave out what the import adds: separators, the declaration, rules,
    // the title page.
    const std::vector<std::string> body = bodyOf(r.result.lines);
    const std::size_t titleLines = titlePageOf(body).lines;
    std::size_t bodyLine = 0;
    int separators = 0, depth = 0;
    for (const auto& line : r.result.lines) {
        if (line == separatorLine && separators < 2) {
            ++separators;
            continue;
        }
        if (separators == 1 && bodyLine == 0 && line == escapeDeclaration) continue;
        if (separators == 1 && bodyLine++ < titleLines) continue;
        const bodyState layout = etextBodyParserFilter::classifyLine(line);
        if (separators == 1 && (layout == bodyState::TitleMark || layout == bodyState::ChapMark)) continue;
        if (separators == 1)
            addLaidOutWords(line, outWords, noteWords, depth);
        else
            addWords(line, outWords);
    }
    if (r.result.report.notesMoved == 0) {
        ASSERT_TRUE(noteWords.empty());
        ASSERT_EQ(outWords.size(), rawWords.size());
        for (std::size_t i = 0; i < rawWords.size(); ++i) ASSERT_EQ(outWords[i], rawWords[i]) << "word " << i;
        return;
    }
    // The text keeps its words in order; the words it lacks there are the
    // notes' (moved to their references) and the notes' marks.
    std::map<std::string, int> moved;
    for (const auto& word : noteWords) ++moved[word];
    std::size_t next = 0;
    for (const auto& word : rawWords) {
        if (next < outWords.size() && outWords[next] == word) {
            ++next;
            continue;
        }
        if (moved[word] > 0) {
            --moved[word];
            continue;
        }
        EXPECT_TRUE(isNoteMark(word)) << "lost word: " << word << " before text word " << next;
    }
    EXPECT_EQ(next, outWords.size()) << "text word out of order: " << outWords[std::min(next, outWords.size() - 1)];
}

// The raw paragraphs of full lines, some of them starting with one stray
// blank: the first twenty characters of each and its raw line.
std::vector<std::pair<std::string, std::size_t>> strayBlankParagraphs(const std::vector<std::string>& raw)
{
    std::vector<std::pair<std::string, std::size_t>> found;
    const bookSections sections = findSections(raw);
    std::vector<std::string> cleaned;
    for (const auto& line : raw) cleaned.push_back(cleanLine(line).text);
    for (const auto& b : splitBlocks(cleaned, sections.bodyBegin, sections.bodyEnd)) {
        if (b.size() < 3) continue;
        bool stray = false, full = true, flat = true;
        for (std::size_t i = 0; i < b.size(); ++i) {
            const std::size_t indent = indentOf(b[i].text);
            stray = stray || indent == 1;
            flat = flat && indent <= 1;
            full = full && (i + 1 == b.size() || b[i].text.size() >= 60);
        }
        if (stray && flat && full) found.emplace_back(contentOf(b.front().text).substr(0, 20), b.front().raw);
    }
    return found;
}

TEST_P(corpusBook, noProseParagraphIsRaggedBecauseOfAStrayBlank)
{
    const bookRun& r = run(GetParam());
    std::map<std::string, bodyState> laidOut;
    for (const auto& line : bodyOf(r.result.lines)) {
        const std::string content = contentOf(line);
        if (content.size() >= 20) laidOut.emplace(content.substr(0, 20), etextBodyParserFilter::classifyLine(line));
    }
    for (const auto& paragraph : strayBlankParagraphs(r.raw)) {
        auto found = laidOut.find(paragraph.first);
        ASSERT_NE(found, laidOut.end()) << paragraph.first;
        EXPECT_EQ(found->second, bodyState::Text)
            << "paragraph at raw line " << paragraph.second + 1 << ": " << paragraph.first;
    }
    // And no ragged passage is made of full lines throughout.
    const std::vector<std::string> body = bodyOf(r.result.lines);
    for (std::size_t i = 0; i < body.size();) {
        std::size_t j = i;
        while (j < body.size() && etextBodyParserFilter::classifyLine(body[j]) == bodyState::RagRight) ++j;
        if (j - i >= 3) {
            bool full = true;
            for (std::size_t k = i; k + 1 < j; ++k) full = full && body[k].size() >= 62;
            EXPECT_FALSE(full) << "ragged passage of full lines at body line " << i + 1 << ": " << body[i];
        }
        i = j + 1;
    }
}

// The body parser reads the title and one chapter number for each heading.
TEST_P(corpusBook, theLayoutParsesAsIntended)
{
    const bookRun& r = run(GetParam());
    const std::vector<std::string> tags = parsed(r.result.lines);
    std::vector<std::string> title;
    std::size_t chapters = 0;
    for (const auto& tag : tags) {
        const auto kind = static_cast<bodyState>(tag[0] - 'A');
        if (kind == bodyState::Title && flagOf(tag) == tagFlag::Body) title.push_back(tag.substr(2));
        if (kind == bodyState::ChapNum && (flagOf(tag) == tagFlag::Begin || flagOf(tag) == tagFlag::Void)) ++chapters;
    }
    EXPECT_EQ(joinedWords(title), r.result.report.title);
    EXPECT_EQ(chapters, r.result.report.chapters);
    EXPECT_EQ(chapterRules(bodyOf(r.result.lines)), r.result.report.chapters);
}

INSTANTIATE_TEST_SUITE_P(import, corpusBook, ::testing::ValuesIn(books),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             for (auto& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(importCorpus, chapterCountsAreThoseOfTheLaidOutBooksForFourOfTen)
{
    std::size_t present = 0, equal = 0, strayBlanks = 0;
    std::ostringstream table;
    for (const char* name : books) {
        const bookRun& r = run(name);
        if (!r.present) continue;
        ++present;
        strayBlanks += strayBlankParagraphs(r.raw).size();
        const std::size_t expected = chapterRules(bodyOf(r.etx));
        const std::size_t imported = r.result.report.chapters;
        if (expected == imported) ++equal;
        table << name << ": " << imported << " chapters, the .etx " << expected << "\n";
    }
    if (present == 0) GTEST_SKIP() << "the corpus folder " << corpusDir << " is absent";
    ASSERT_EQ(present, 10u) << table.str();
    // Six of the .etx files miss or invent headings the editor's lists of
    // the corpus correct (the play's scenes, the essays' contents, the
    // reader's chapters, the regulations' divisions, the novel's second
    // epilogue, the dictionary's preface); corpus_headings.py measures the
    // import against those lists.
    EXPECT_GE(equal, 4u) << table.str();
    // The check of stray blanks above has paragraphs to look at.
    EXPECT_GT(strayBlanks, 10u);
}

}  // namespace
