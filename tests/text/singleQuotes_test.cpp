#include <string>

#include <gtest/gtest.h>

#include "text/singleQuotes.h"

namespace quirn {
namespace {

// Each line holds single quotes; the expected string has "o" for a quote
// that opens and "c" for an apostrophe or closing quote, in order.
struct quoteCase {
    const char* line;
    const char* turns;
};

std::string turnsOf(const std::string& line)
{
    std::string turns;
    for (std::size_t i = 0; i < line.size(); i++)
        if (line[i] == '\'') turns += singleQuotes::opens(line, i) ? 'o' : 'c';
    return turns;
}

TEST(singleQuotes, eachQuoteTurnsByWhatStandsBesideIt)
{
    const quoteCase cases[] = {
        {"'Oh dear! Oh dear!'", "oc"},
        {"Bingley's sisters' hats", "cc"},
        {"'Bingley, you don't know,' said he.", "occ"},
        {"said he, 'and then--'", "oc"},
        {"--'Oh!' cried Alice", "oc"},
        {"\"'Tis true,\" he said", "c"},
        {"'Tis the season; 'twas not; 'em all", "ccc"},
        {"'neath the tree, o'er the hill", "cc"},
        {"in the '90s, and '45.", "cc"},
        {"'...and so,' she said", "oc"},
        {"_'Hush,'_ he said", "oc"},
        {"(see 'The Raven')", "oc"},
        {"l'homme et d'abord", "cc"},
        {"'", "c"},
        {"a ' b", "c"},
        {"the boys' 'best' day", "coc"},
        {"\xAB'Allons'\xBB", "oc"},
    };
    for (const auto& c : cases) EXPECT_EQ(turnsOf(c.line), c.turns) << c.line;
}

}  // namespace
}  // namespace quirn
