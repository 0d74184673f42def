// The title and the author: lines at the start of the body that repeat the
// header's, and, without a header, the title taken from the body itself.
#include <algorithm>

#include "import/importRules.h"

namespace quirn {
namespace importRules {

namespace {

// Lines of a title page are short and stand in small groups.
constexpr std::size_t longestTitleLine = 70;
constexpr std::size_t largestTitleBlock = 6;
// A repeat spans a few lines at most.
constexpr std::size_t longestRepeat = 10;
// The author's name stands within this many lines of the title it goes with.
constexpr std::size_t authorReach = 4;

bool startsWithBy(const std::string& content)
{
    return content.size() > 3 && (content[0] == 'b' || content[0] == 'B') && (content[1] == 'y' || content[1] == 'Y') &&
           content[2] == ' ';
}

std::vector<std::string> contentsOf(const block& lines)
{
    std::vector<std::string> contents;
    for (const auto& line : lines) contents.push_back(contentOf(line.text));
    return contents;
}

void recordDropped(const block& lines, std::vector<std::size_t>& dropped)
{
    for (const auto& line : lines) dropped.push_back(line.raw);
}

}  // namespace

std::vector<std::string> authorKeys(const std::vector<std::string>& author)
{
    std::vector<std::string> keys;
    if (author.empty()) return keys;
    std::vector<std::string> names{normalized(joinedWords(author))};
    for (const auto& line : author) names.push_back(normalized(line));
    for (const auto& a : names) {
        keys.push_back(a);
        keys.push_back("by" + a);
        keys.push_back("par" + a);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::vector<std::string> repeatKeys(const std::vector<std::string>& title, const std::vector<std::string>& author)
{
    std::vector<std::string> titles, authors, keys;
    if (!title.empty()) {
        titles.push_back(normalized(joinedWords(title)));
        for (const auto& line : title) titles.push_back(normalized(line));
        // The main title, before its subtitle.
        const std::string main = title.front().substr(0, title.front().find_first_of(",;:("));
        titles.push_back(normalized(main));
    }
    if (!author.empty()) {
        authors.push_back(normalized(joinedWords(author)));
        for (const auto& line : author) authors.push_back(normalized(line));
    }
    for (const auto& t : titles) keys.push_back(t);
    for (const auto& a : authors) {
        for (const auto& k : authorKeys({a})) keys.push_back(k);
        for (const auto& t : titles) keys.push_back(t + "by" + a);
    }
    keys.erase(std::remove_if(keys.begin(), keys.end(), [](const std::string& k) { return k.size() < 3; }), keys.end());
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

namespace {

// A short line before the limit that may repeat the title or the author;
// lines of one chain follow each other with no long line or block between
// them.
struct repeatLine {
    std::size_t block, line, chain;
    bool drop;
    bool authorOnly;
};

// The lines of the title page that repeat the title or the author.
struct repeatFinder {
    std::vector<block>& blocks;
    const std::vector<std::string>& keys;
    const std::vector<std::string>& authorOnly;
    // The candidate lines in order.
    std::vector<repeatLine> lines;

    // The short lines of the blocks before LIMIT.
    void findCandidates(std::size_t limit);
    // The last of the lines from S on that, run together, spell one of
    // KEYS, for the longest such run, with its spelling in SPELLEDKEY;
    // lines.size() for none.
    std::size_t repeatEnd(std::size_t s, std::string& spelledKey) const;
    // Marks each repeat, from the first line on, to be dropped.
    void markRepeats();
    void keepAuthorAwayFromTitle();
    // Drops the marked lines, their raw indices appended to DROPPED.
    void dropMarked(std::vector<std::size_t>& dropped);
};

void repeatFinder::findCandidates(std::size_t limit)
{
    std::size_t chain = 0;
    for (std::size_t b = 0; b < limit; ++b) {
        if (blocks[b].size() > largestTitleBlock) {
            ++chain;
            continue;
        }
        for (std::size_t l = 0; l < blocks[b].size(); ++l) {
            if (contentOf(blocks[b][l].text).size() > longestTitleLine) {
                ++chain;
                continue;
            }
            lines.push_back({b, l, chain, false, false});
        }
    }
}

std::size_t repeatFinder::repeatEnd(std::size_t s, std::string& spelledKey) const
{
    std::string spelled;
    std::size_t longest = lines.size();
    for (std::size_t e = s; e < lines.size() && e < s + longestRepeat && lines[e].chain == lines[s].chain; ++e) {
        spelled += normalized(blocks[lines[e].block][lines[e].line].text);
        if (spelled.empty()) break;
        bool prefix = false;
        for (const auto& key : keys) {
            if (key == spelled) {
                longest = e;
                spelledKey = spelled;
            }
            if (key.size() >= spelled.size() && key.compare(0, spelled.size(), spelled) == 0) prefix = true;
        }
        if (!prefix) break;
    }
    return longest;
}

void repeatFinder::markRepeats()
{
    for (std::size_t s = 0; s < lines.size(); ++s) {
        std::string longestSpelled;
        const std::size_t longest = repeatEnd(s, longestSpelled);
        if (longest == lines.size()) continue;
        // A repeat stands as lines of its own: it opens or closes its
        // block, and is no name in the middle of a sentence.
        const bool opensBlock = lines[s].line == 0;
        const bool closesBlock = lines[longest].line + 1 == blocks[lines[longest].block].size();
        if (!opensBlock && !closesBlock) continue;
        const bool byAuthor = std::find(authorOnly.begin(), authorOnly.end(), longestSpelled) != authorOnly.end();
        for (std::size_t i = s; i <= longest; ++i) {
            lines[i].drop = true;
            lines[i].authorOnly = byAuthor;
        }
        s = longest;
    }
}

// The author's name alone repeats the title page only beside the title:
// elsewhere it signs a preface or a letter.
void repeatFinder::keepAuthorAwayFromTitle()
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].drop || !lines[i].authorOnly) continue;
        bool besideTitle = false;
        for (std::size_t j = i > authorReach ? i - authorReach : 0; j < lines.size() && j <= i + authorReach; ++j)
            if (lines[j].drop && !lines[j].authorOnly && lines[j].chain == lines[i].chain) besideTitle = true;
        if (!besideTitle)
            for (std::size_t k = i; k < lines.size() && lines[k].drop && lines[k].authorOnly; ++k)
                lines[k].drop = false;
    }
}

void repeatFinder::dropMarked(std::vector<std::size_t>& dropped)
{
    // Remove from the back so that indices stay valid.
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (!lines[i].drop) continue;
        block& owner = blocks[lines[i].block];
        dropped.push_back(owner[lines[i].line].raw);
        owner.erase(owner.begin() + static_cast<std::ptrdiff_t>(lines[i].line));
    }
}

}  // namespace

void dropRepeats(std::vector<block>& blocks, std::size_t limit, const std::vector<std::string>& keys,
                 std::vector<std::size_t>& dropped, const std::vector<std::string>& authorOnly)
{
    limit = std::min(limit, blocks.size());
    repeatFinder finder{blocks, keys, authorOnly, {}};
    finder.findCandidates(limit);
    finder.markRepeats();
    finder.keepAuthorAwayFromTitle();
    finder.dropMarked(dropped);
    std::sort(dropped.begin(), dropped.end());
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [](const block& b) { return b.empty(); }), blocks.end());
}

void takeTitleFromBody(std::vector<block>& blocks, std::size_t limit, std::size_t width,
                       std::vector<std::string>& title, std::vector<std::string>& author,
                       std::vector<std::size_t>& dropped)
{
    limit = std::min(limit, blocks.size());
    auto isByBlock = [&](std::size_t b, bool mustBeCentred) {
        return b < limit && startsWithBy(contentOf(blocks[b].front().text)) && blocks[b].size() <= 2 &&
               (!mustBeCentred || isCentredRun(blocks[b], width));
    };
    auto take = [&](std::size_t b, bool withAuthor) {
        title = contentsOf(blocks[b]);
        recordDropped(blocks[b], dropped);
        if (withAuthor) {
            author = contentsOf(blocks[b + 1]);
            author.front() = contentOf(author.front().substr(3));
            recordDropped(blocks[b + 1], dropped);
            blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(b) + 1);
        }
        blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(b));
        std::sort(dropped.begin(), dropped.end());
    };
    for (std::size_t b = 0; b < limit; ++b) {
        if (blocks[b].size() <= largestTitleBlock && isCentredRun(blocks[b], width)) {
            take(b, isByBlock(b + 1, true));
            return;
        }
    }
    if (limit >= 2 && blocks[0].size() <= 3 && isByBlock(1, false)) {
        for (const auto& line : blocks[0])
            if (contentOf(line.text).size() > centredWrapWidth) return;
        take(0, true);
    }
}

}  // namespace importRules
}  // namespace quirn
