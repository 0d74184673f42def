// The import: the rules of importRules.h in their order, and the writing of
// the laid-out book.
#include "import/importer.h"

#include <algorithm>
#include <memory>
#include <regex>

#include "import/conventionRules.h"
#include "import/importRules.h"
#include "parser/lineLayout.h"
#include "text/separatorLine.h"
#include "text/specialLine.h"

namespace quirn {

using namespace importRules;

namespace {

// The title page stands within the first lines of the body.
constexpr std::size_t titlePageLines = 500;
// Rule width floor in characters; headingLines never draws a rule narrower than this, even when
// the number and name are both shorter.
constexpr std::size_t shortestChapterRule = 10;
// A book numbers its chapters when it has this many numbered headings.
constexpr std::size_t fewestNumbered = 3;

// One laid-out piece of the body. write puts one blank line between consecutive chunks, and layOut
// reads the first chunk's layout.
struct chunk {
    runLayout layout = runLayout::Text;
    std::vector<std::string> lines;
};

// Lines changed per rule. They are kept in the order of the constructor's list, and the report
// copies that order. stanzas counts ragged passages.
class ruleCounter {
public:
    ruleCounter()
    {
        // Every rule starts at zero, so it appears in the report even when it changed nothing.
        for (const char* rule :
             {ruleCarriageReturns, ruleNoBreakSpaces, ruleTabs, ruleTrailingBlanks, ruleLicenceHeader,
              ruleLicenceFooter, ruleTitleAuthor, ruleRepeatedTitle, ruleHeadings, ruleContents, ruleParagraphs,
              ruleStrayBlanks, ruleRagged, ruleQuotations, ruleCentred, ruleTables})
            counts.push_back({rule, 0});
    }
    // Matches by pointer, not by text: RULE must be one of the constants listed in the
    // constructor, and any other pointer adds nothing.
    void add(const char* rule, std::size_t lines)
    {
        for (auto& count : counts)
            if (count.rule == rule) count.lines += lines;
    }
    std::vector<importRuleCount> counts;
    std::size_t stanzas = 0;
};

// The rule that a run's changed lines are counted under; the final return covers a value outside
// the listed enumerators.
const char* ruleFor(runLayout layout)
{
    switch (layout) {
    case runLayout::Text: return ruleParagraphs;
    case runLayout::Quotation: return ruleQuotations;
    case runLayout::Ragged: return ruleRagged;
    case runLayout::Centred: return ruleCentred;
    case runLayout::Table: return ruleTables;
    }
    return ruleParagraphs;
}

// Raw lines whose laid-out line at the same place differs.
std::size_t changedLines(const block& raw, const std::vector<std::string>& laidOut)
{
    std::size_t changed = 0;
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (i >= laidOut.size() || raw[i].text != laidOut[i]) ++changed;
    return changed;
}

// Lines set as they stand keep their words, not the gaps between them.
std::vector<std::string> ragged(const block& lines)
{
    std::vector<std::string> result;
    // Each line keeps its place and gets a one-blank indent before its single-spaced words.
    for (const auto& line : lines) result.push_back(" " + singleSpaced(line.text));
    return result;
}

std::vector<std::string> layOutRun(runLayout layout, const block& run)
{
    std::vector<std::string> contents;
    // Every layout except Ragged and Table works from these single-spaced contents; those two are
    // handed the raw run.
    for (const auto& line : run) contents.push_back(singleSpaced(line.text));
    switch (layout) {
    case runLayout::Text: return wrapped(contents, textWidth, std::string());
    // Quotations wrap to the narrower quotationWidth and carry a four-blank prefix.
    case runLayout::Quotation: return wrapped(contents, quotationWidth, "    ");
    case runLayout::Ragged: return ragged(run);
    case runLayout::Table: return tableLines(run);
    case runLayout::Centred: {
        std::vector<std::string> lines;
        // A centred row of dashes would read as a chapter rule.
        for (const auto& content : contents) lines.push_back(isRuleLike(content) ? " " + content : centred(content));
        return lines;
    }
    }
    // Reached only for a layout value outside the enumerators.
    return contents;
}

// A paragraph is tried whole as a table, then whole as a verse stanza, and only otherwise split
// into runs that are classified one by one. Each chunk's changed lines go to the counter under its
// rule.
void layOutParagraph(const block& lines, std::size_t width, std::vector<chunk>& chunks, ruleCounter& counter)
{
    if (isTableBlock(lines)) {
        // The table starts at its first row with a gap; lines above it are
        // laid out on their own.
        std::size_t first = 0;
        while (first < lines.size() && !hasInnerGap(lines[first].text)) ++first;
        const auto tableStart = lines.begin() + static_cast<std::ptrdiff_t>(first);
        // Lines above the first gapped row go through layOutParagraph again as a block of their
        // own, so they are tested afresh as table, verse or runs and counted there.
        if (first > 0) layOutParagraph(block(lines.begin(), tableStart), width, chunks, counter);
        const block table(tableStart, lines.end());
        chunks.push_back({runLayout::Table, tableLines(table)});
        // Only the table rows are compared here; the lines above it were counted by the recursive
        // call.
        counter.add(ruleTables, changedLines(table, chunks.back().lines));
        return;
    }
    if (isVerseBlock(lines)) {
        chunks.push_back({runLayout::Ragged, ragged(lines)});
        counter.add(ruleRagged, changedLines(lines, chunks.back().lines));
        // stanzas counts ragged chunks, both from whole verse blocks and from ragged runs.
        ++counter.stanzas;
        return;
    }
    for (const auto& run : splitRuns(lines)) {
        const runLayout layout = classifyRun(run, width);
        chunks.push_back({layout, layOutRun(layout, run)});
        counter.add(ruleFor(layout), changedLines(run, chunks.back().lines));
        if (layout == runLayout::Ragged) ++counter.stanzas;
        if (layout == runLayout::Text) {
            // Text-run lines indented by exactly one blank are counted as stray blanks, on top of
            // the paragraph rule's count for the same run.
            const auto stray =
                std::count_if(run.begin(), run.end(), [](const bodyLine& l) { return indentOf(l.text) == 1; });
            counter.add(ruleStrayBlanks, static_cast<std::size_t>(stray));
        }
    }
}

// Contents wrapped for centring, then centred.
void addCentred(const std::string& text, std::vector<std::string>& contents)
{
    // A long heading or title is first wrapped to centredWrapWidth; each wrapped line becomes one
    // content to centre.
    for (const auto& line : wrapped({text}, centredWrapWidth, std::string())) contents.push_back(line);
}

std::size_t longest(const std::vector<std::string>& contents)
{
    std::size_t size = 0;
    for (const auto& c : contents) size = std::max(size, c.size());
    return size;
}

// Number lines, a rule of dashes, then name lines, each centred. The rule spans the widest
// content, but is at least shortestChapterRule. E.g. number "IV" and name "The River" give max(10,
// 2, 9) = 10 dashes. The rule is drawn even when there is no number.
std::vector<std::string> headingLines(const unit& heading)
{
    std::vector<std::string> number, name, lines;
    if (!heading.number.empty()) addCentred(heading.number, number);
    for (const auto& line : heading.name) addCentred(line, name);
    for (const auto& c : number) lines.push_back(centred(c));
    lines.push_back(ruleOf('-', std::max({shortestChapterRule, longest(number), longest(name)})));
    for (const auto& c : name) lines.push_back(centred(c));
    return lines;
}

// Title lines over a rule of '=', author lines under it; an empty result when both are empty.
std::vector<std::string> titleLines(const std::vector<std::string>& title, const std::vector<std::string>& author)
{
    std::vector<std::string> titleContents, authorContents, lines;
    if (!title.empty()) addCentred(joinedWords(title), titleContents);
    if (!author.empty()) addCentred(joinedWords(author), authorContents);
    if (titleContents.empty() && authorContents.empty()) return lines;
    for (const auto& c : titleContents) lines.push_back(centred(c));
    // With a title, the rule matches the title's longest line, with no minimum. Only an
    // author-only page falls back to shortestChapterRule. E.g. a 4-character title gives a
    // 4-character rule.
    lines.push_back(ruleOf('=', titleContents.empty() ? std::max(shortestChapterRule, longest(authorContents))
                                                      : longest(titleContents)));
    for (const auto& c : authorContents) lines.push_back(centred(c));
    return lines;
}

// The report's form: "NUMBER: NAME", or whichever of the two is present; both empty give an empty
// string.
std::string headingText(const unit& heading)
{
    const std::string name = joinedWords(heading.name);
    if (heading.number.empty()) return name;
    return name.empty() ? heading.number : heading.number + ": " + name;
}

// Keeps a line of the text from being taken for a separator line.
std::string guarded(const std::string& line)
{
    // A one-blank indent keeps a copied line that equals separatorLine from reading as one of the
    // separators write inserts.
    return line == separatorLine ? " " + line : line;
}

// Adds a body line; one that would read as a special command (and reach
// the output as a command) is broken before its closing "<>".
void addBodyLine(const std::string& line, std::vector<std::string>& out)
{
    if (!specialLine::isSpecial(line)) {
        out.push_back(guarded(line));
        return;
    }
    // The special line is taken to end in its closing "<>". Those two characters go on a line of
    // their own at the line's indentation.
    out.push_back(line.substr(0, line.size() - 2));
    out.push_back(std::string(indentOf(line), ' ') + "<>");
}

std::vector<std::string> cleanedLines(const std::vector<std::string>& raw, ruleCounter& counter)
{
    std::vector<std::string> lines;
    lines.reserve(raw.size());
    for (const auto& line : raw) {
        cleanedLine cleaned = cleanLine(line);
        counter.add(ruleCarriageReturns, cleaned.carriageReturn);
        counter.add(ruleNoBreakSpaces, cleaned.noBreakSpace);
        counter.add(ruleTabs, cleaned.tab);
        counter.add(ruleTrailingBlanks, cleaned.trailingBlank);
        lines.push_back(std::move(cleaned.text));
    }
    return lines;
}

// The blocks of the title page: those before the first heading, within the
// first lines of the body.
std::size_t titlePageEnd(const std::vector<block>& blocks, const bookSections& sections, const std::regex* pattern)
{
    std::size_t b = 0;
    while (b < blocks.size() && blocks[b].front().raw < sections.bodyBegin + titlePageLines &&
           !matchHeading(contentOf(blocks[b].front().text), pattern).matched)
        ++b;
    return b;
}

std::vector<chunk> layOutUnits(const std::vector<unit>& units, std::size_t width, importReport& report,
                               ruleCounter& counter)
{
    std::vector<chunk> chunks;
    // Unnumbered headings before the first numbered one are front matter
    // in a book that numbers its chapters.
    bool numberedSeen = false;
    // Counted over all units first, because front matter is decided at each heading before the
    // later numbered ones are reached. E.g. "Preface", "Introduction", then three numbered
    // chapters: both unnumbered headings count as front matter; with only two numbered headings,
    // neither does.
    const auto numberedHeadings = static_cast<std::size_t>(std::count_if(
        units.begin(), units.end(), [](const unit& u) { return u.kind == unitKind::Heading && !u.number.empty(); }));
    for (std::size_t i = 0; i < units.size(); ++i) {
        const unit& u = units[i];
        switch (u.kind) {
        case unitKind::Heading:
            chunks.push_back({runLayout::Centred, headingLines(u)});
            counter.add(ruleHeadings, u.lines.size());
            // Post-increment: firstHeading is set only at the first heading, while lastHeading is
            // overwritten at each.
            if (report.chapters++ == 0) report.firstHeading = headingText(u);
            report.lastHeading = headingText(u);
            if (u.number.empty() && !numberedSeen && numberedHeadings >= fewestNumbered) ++report.frontMatter;
            if (isPartNumber(u.number)) ++report.parts;
            numberedSeen = numberedSeen || !u.number.empty();
            break;
        case unitKind::Contents: {
            // One ragged list for the whole table.
            std::vector<std::string> list;
            // Consecutive Contents units are merged into one ragged chunk, so no blank lines
            // separate them in the output.
            for (; i < units.size() && units[i].kind == unitKind::Contents; ++i) {
                for (const auto& line : ragged(units[i].lines)) list.push_back(line);
                counter.add(ruleContents, units[i].lines.size());
                report.contentsLines += units[i].lines.size();
            }
            // The inner loop leaves i on the first unit after the contents, or at the end;
            // stepping back lets the outer ++i land on it.
            --i;
            chunks.push_back({runLayout::Ragged, list});
            break;
        }
        case unitKind::Paragraph:
            // A caption is centred as one run, without the table, verse or run tests of
            // layOutParagraph.
            if (u.caption) {
                chunks.push_back({runLayout::Centred, layOutRun(runLayout::Centred, u.lines)});
                counter.add(ruleCentred, changedLines(u.lines, chunks.back().lines));
                break;
            }
            layOutParagraph(u.lines, width, chunks, counter);
            break;
        }
    }
    return chunks;
}

// One book's import: what its steps hand on to each other, from the
// cleaned lines to the laid-out chunks.
struct bookImport {
    // importEtext calls the steps in their declared order. Each step fills members the next reads:
    // lines, then sections, then blocks, width, title and author, then units, then chunks. report
    // refers to the caller's report.
    explicit bookImport(importReport& into) : report(into) {}

    importReport& report;
    ruleCounter counter;
    // Null when no headingPattern was given. It is passed on as a raw pointer, and readHeadings
    // runs the layout heading marks only when it is null.
    std::unique_ptr<std::regex> pattern;
    std::vector<std::string> lines;
    bookSections sections;
    std::vector<block> blocks;
    std::size_t width = 0;
    std::vector<std::string> title, author;
    std::vector<unit> units;
    std::vector<chunk> chunks;

    // Centred lines straight after a title without an author would be
    // read as the author.
    bool authorless() const { return !title.empty() && author.empty(); }
    void readLicence();
    void readTitleAuthor();
    void readHeadings();
    void moveNotes();
    void layOut();
    // Prologue, separator, title, body, separator, epilogue.
    void write(std::vector<std::string>& out);
};

// The licence header and footer.
void bookImport::readLicence()
{
    sections = findSections(lines);
    report.prologueLines = sections.bodyBegin;
    // Without an end marker, findSections leaves bodyEnd at the line count, and the epilogue is
    // empty.
    report.epilogueLines = sections.endMarker ? lines.size() - sections.bodyEnd : 0;
    counter.add(ruleLicenceHeader, report.prologueLines);
    counter.add(ruleLicenceFooter, report.epilogueLines);
}

// The title and the author, the header's or else the body's, and the
// body's lines that repeat them.
void bookImport::readTitleAuthor()
{
    // Blocks cover only the body, but each line keeps its index into lines, which titlePageEnd
    // compares against bodyBegin.
    blocks = splitBlocks(lines, sections.bodyBegin, sections.bodyEnd);
    width = bookWidth(blocks);
    if (sections.startMarker) {
        const headerFields header = readHeaderFields(lines, sections.bodyBegin);
        title = header.title;
        author = header.author;
    }
    // The body is searched only when the header gave no title. A header author, when present, is
    // kept over the body's.
    if (title.empty()) {
        std::vector<std::string> bodyAuthor;
        takeTitleFromBody(blocks, titlePageEnd(blocks, sections, pattern.get()), width, title, bodyAuthor,
                          report.droppedLines);
        if (author.empty()) author = bodyAuthor;
    }
    // droppedLines so far holds the lines taken as title or author. The growth after dropRepeats
    // is what counts as repeated title. E.g. 3 taken, then 5 in all: 2 are counted.
    const std::size_t takenFromBody = report.droppedLines.size();
    // titlePageEnd is evaluated again here instead of reused, so it sees blocks as
    // takeTitleFromBody left them.
    dropRepeats(blocks, titlePageEnd(blocks, sections, pattern.get()), repeatKeys(title, author), report.droppedLines,
                authorKeys(author));
    counter.add(ruleRepeatedTitle, report.droppedLines.size() - takenFromBody);
    report.title = joinedWords(title);
    report.author = joinedWords(author);
}

// Chapter headings and tables of contents.
void bookImport::readHeadings()
{
    units = findHeadings(blocks, pattern.get());
    markStanzas(units);
    // Layout headings and index letters are marked only with the built-in forms; a given pattern
    // alone decides the headings.
    if (!pattern) {
        markLayoutHeadings(units);
        markIndexLetters(units);
    }
    markContents(units);
    // Without an author, a first chapter's number goes below its rule.
    if (authorless() && !units.empty() && units.front().kind == unitKind::Heading && !units.front().number.empty()) {
        units.front().name.insert(units.front().name.begin(), units.front().number);
        units.front().number.clear();
    }
}

// Footnotes to their references; brackets, underscores and backslashes
// that are text escaped.
void bookImport::moveNotes()
{
    conventionFindings conventions;
    translateConventions(units, width, conventions);
    // Only counts and described marks are copied into the report.
    report.notesMoved = conventions.notesMoved;
    for (const auto& mark : conventions.referencesWithoutNote)
        report.referencesWithoutNote.push_back(describedMark(mark));
    for (const auto& mark : conventions.notesWithoutReference)
        report.notesWithoutReference.push_back(describedMark(mark));
}

// Paragraphs.
void bookImport::layOut()
{
    // layOutUnits also fills the report's chapter, heading, front matter, part and contents
    // figures.
    chunks = layOutUnits(units, width, report, counter);
    // Without an author, centred lines straight after the title become
    // ragged ones.
    if (authorless() && !chunks.empty() && chunks.front().layout == runLayout::Centred &&
        units.front().kind != unitKind::Heading)
        for (auto& line : chunks.front().lines) line = " " + singleSpaced(line);
}

void bookImport::write(std::vector<std::string>& out)
{
    // Prologue lines are copied as they stand, except that an exact copy of separatorLine is
    // guarded.
    for (std::size_t i = 0; i < sections.bodyBegin; ++i) out.push_back(guarded(lines[i]));
    out.push_back(separatorLine);
    out.push_back(escapeDeclaration);
    // Title and author are escaped before layout. ruleTitleAuthor counts the title page's output
    // lines, not raw lines.
    const std::vector<std::string> titlePage = titleLines(escapedLines(title), escapedLines(author));
    counter.add(ruleTitleAuthor, titlePage.size());
    out.insert(out.end(), titlePage.begin(), titlePage.end());
    // A blank line goes between the title page and the first chunk only when there is a title
    // page.
    bool first = titlePage.empty();
    for (const auto& c : chunks) {
        if (!first) out.emplace_back();
        first = false;
        for (const auto& line : c.lines) addBodyLine(line, out);
    }
    // The second separator and the epilogue appear only when an end marker or an end notice was
    // found.
    if (sections.endMarker) {
        out.push_back(separatorLine);
        for (std::size_t i = sections.bodyEnd; i < lines.size(); ++i) out.push_back(guarded(lines[i]));
    }
}

}  // namespace

std::size_t importReport::changedBy(const std::string& rule) const
{
    // Matches by rule text. An unknown rule gives 0, the same as a rule that changed nothing.
    for (const auto& count : rules)
        if (count.rule == rule) return count.lines;
    return 0;
}

std::vector<std::string> importReport::describe() const
{
    std::vector<std::string> lines;
    lines.push_back("Title: " + (title.empty() ? std::string("(none found)") : title));
    lines.push_back("Author: " + (author.empty() ? std::string("(none found)") : author));
    std::string chapterLine = "Chapters: " + std::to_string(chapters);
    if (chapters > 0) chapterLine += ", from \"" + firstHeading + "\" to \"" + lastHeading + "\"";
    lines.push_back(chapterLine);
    if (parts > 0) lines.push_back("  of which parts: " + std::to_string(parts));
    if (frontMatter > 0) lines.push_back("  of which front matter: " + std::to_string(frontMatter));
    if (contentsLines > 0) lines.push_back("Contents list: " + std::to_string(contentsLines) + " lines");
    if (stanzas > 0) lines.push_back("Verse stanzas: " + std::to_string(stanzas));
    lines.push_back("Prologue: " + std::to_string(prologueLines) +
                    " lines; epilogue: " + std::to_string(epilogueLines) + " lines");
    // Only rules that changed lines are listed, in the order they run.
    for (const auto& count : rules)
        if (count.lines > 0) lines.push_back("  " + count.rule + ": " + std::to_string(count.lines) + " lines");
    // The footnote line appears when anything was moved or left unpaired, even if the moved count
    // is 0.
    if (notesMoved > 0 || !referencesWithoutNote.empty() || !notesWithoutReference.empty())
        lines.push_back("Footnotes: " + std::to_string(notesMoved) + " moved to their references");
    for (const auto& mark : referencesWithoutNote) lines.push_back("  reference without a note, kept as text: " + mark);
    for (const auto& mark : notesWithoutReference) lines.push_back("  note without a reference, kept as text: " + mark);
    return lines;
}

std::string headingPatternProblem(const std::string& pattern)
{
    // An empty pattern is refused here, although importOptions treats an empty headingPattern as
    // the built-in forms.
    if (pattern.empty()) return "the expression is empty";
    try {
        // The temporary is built with the same ECMAScript flag importEtext uses and then
        // discarded; only whether construction throws matters.
        std::regex(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
        switch (error.code()) {
        case std::regex_constants::error_collate:
        case std::regex_constants::error_ctype: return "invalid class or collating element name";
        case std::regex_constants::error_escape: return "invalid escape, or a backslash at the end";
        case std::regex_constants::error_backref: return "back reference to a group that does not exist";
        case std::regex_constants::error_brack: return "unmatched [ or ]";
        // Also what a repetition with nothing before it gives.
        case std::regex_constants::error_paren: return "unbalanced ( ), or a repetition with nothing before it";
        case std::regex_constants::error_brace: return "unmatched { or }";
        case std::regex_constants::error_badbrace: return "invalid count between { and }";
        case std::regex_constants::error_range: return "invalid character range";
        case std::regex_constants::error_badrepeat: return "a repetition with nothing before it";
        case std::regex_constants::error_space:
        case std::regex_constants::error_complexity:
        case std::regex_constants::error_stack: return "too large or too complex";
        // Any other error code falls back to a general message.
        default: return "not a regular expression";
        }
    }
    return std::string();
}

importResult importEtext(const std::vector<std::string>& raw, const importOptions& options)
{
    importResult result;
    bookImport book(result.report);
    if (!options.headingPattern.empty())
        book.pattern = std::make_unique<std::regex>(options.headingPattern, std::regex::ECMAScript);
    book.lines = cleanedLines(raw, book.counter);
    book.readLicence();
    book.readTitleAuthor();
    book.readHeadings();
    book.moveNotes();
    book.layOut();
    book.write(result.lines);
    // Copied only after write has added ruleTitleAuthor, so the report holds every rule's final
    // count.
    result.report.rules = book.counter.counts;
    result.report.stanzas = book.counter.stanzas;
    return result;
}

}  // namespace quirn
