// Substitute specials: reading their syntax, and applying the recorded
// pairs in the order they were declared.
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "text/textSubstituter.h"

using namespace quirn;

namespace {

// Forward: "cat" becomes "dog", and the second pair then turns both dogs into "cow". Backward:
// "dog" to "cow" runs first and touches only the original dog, so the "dog" that "cat" later
// becomes is left alone.
TEST(TextSubstituterTest, AppliesPairsInTheOrderAdded)
{
    textSubstituter forward;
    forward.addSubstitution("cat", "dog");
    forward.addSubstitution("dog", "cow");
    EXPECT_EQ(forward.substitute("cat and dog"), "cow and cow");

    textSubstituter backward;
    backward.addSubstitution("dog", "cow");
    backward.addSubstitution("cat", "dog");
    EXPECT_EQ(backward.substitute("cat and dog"), "dog and cow");
}

TEST(TextSubstituterTest, ReplacesEveryOccurrenceOnceFromLeftToRight)
{
    textSubstituter s;
    EXPECT_TRUE(s.empty());
    s.addSubstitution("aa", "b");
    s.addSubstitution("x", "xx");
    EXPECT_FALSE(s.empty());
    // Matches do not overlap: in "aaaaa" the pairs at 0 and 2 become "b", and the lone "a" at 4
    // stays, giving "bba".
    EXPECT_EQ(s.substitute("aaaaa"), "bba");
    // What a pair inserts is not searched again by it.
    EXPECT_EQ(s.substitute("x-x"), "xx-xx");
    EXPECT_EQ(s.substitute(""), "");
    EXPECT_EQ(s.substitute("none"), "none");
}

// The reference the bounded, linear substitution must agree with: the
// plain find and replace, pair after pair.
std::string naiveSubstitute(std::string s, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    for (const auto& [from, to] : pairs) {
        // Each pair is applied to the whole line before the next pair starts, which is what makes
        // the declaration order matter.
        std::size_t p = s.find(from);
        while (p != std::string::npos) {
            s.replace(p, from.size(), to);
            // The search resumes past the inserted text, so a replacement that contains its own
            // search text is not matched again and the loop ends.
            p = s.find(from, p + to.size());
        }
    }
    return s;
}

TEST(TextSubstituterTest, AgreesWithPlainFindAndReplaceForShortAndLongSearchTexts)
{
    // A small alphabet makes matches, near misses and overlapping
    // candidates common; search texts run past the length at which the
    // search changes method.
    std::mt19937 random(18);
    auto text = [&random](std::size_t length) {
        std::string s;
        // "ab"[random() % 2] picks 'a' or 'b' with equal chance.
        for (std::size_t i = 0; i < length; i++) s += "ab"[random() % 2];
        return s;
    };
    for (int round = 0; round < 300; round++) {
        std::vector<std::pair<std::string, std::string>> pairs;
        textSubstituter s;
        const int count = 1 + static_cast<int>(random() % 7);
        for (int k = 0; k < count; k++) {
            std::string from = text(1 + random() % 40);
            // Periodic search texts have long borders.
            if (random() % 2) from = std::string(from.size(), 'a') + "b";
            // Replacement texts are zero to two bytes long, so pairs often delete or shorten text.
            std::string to = text(random() % 3);
            pairs.emplace_back(from, to);
            s.addSubstitution(from, to);
        }
        std::string line = text(random() % 400);
        // Every third round, 200 'a's and the first search text are put in front, so at least one
        // match is certain and long runs of 'a' meet the periodic search texts.
        if (round % 3 == 0) line = std::string(200, 'a') + pairs[0].first + line;
        SCOPED_TRACE(line);
        // This starts at 0 rather than noPair, so the check below shows that substitute itself
        // wrote noPair.
        std::size_t heldBack = 0;
        EXPECT_EQ(s.substitute(line, &heldBack), naiveSubstitute(line, pairs));
        EXPECT_EQ(heldBack, textSubstituter::noPair);
    }
}

TEST(TextSubstituterTest, HoldsBackThePairThatWouldMakeTheLineTooLong)
{
    // Every pair doubles each "a": the 43 bytes of the line may become 688,
    // so five pairs apply (446 bytes) and the sixth (862) is held back with
    // all that follow it, here a pair that would have shortened the line.
    const std::string line = "a banana and a pear are all a man can have.";
    textSubstituter s;
    // The limit is 16 times the 43 bytes, which is 688. The trailing "b" pair comes after the
    // held-back pair, so the result still contains every "b".
    for (int k = 0; k < 22; k++) s.addSubstitution("a", "aa");
    s.addSubstitution("b", "");
    std::size_t heldBack = 0;
    const std::string result = s.substitute(line, &heldBack);
    EXPECT_EQ(heldBack, 5u);
    std::vector<std::pair<std::string, std::string>> five(5, {"a", "aa"});
    EXPECT_EQ(result, naiveSubstitute(line, five));
    EXPECT_EQ(result.size(), 446u);

    // Growing to the limit exactly is allowed.
    textSubstituter exact;
    // One byte may grow to 16, so "x" becoming 16 'y's lands exactly on the limit. "xx" may reach
    // 32 for the same reason.
    exact.addSubstitution("x", std::string(16, 'y'));
    EXPECT_EQ(exact.substitute("x", &heldBack), std::string(16, 'y'));
    EXPECT_EQ(heldBack, textSubstituter::noPair);
    EXPECT_EQ(exact.substitute("xx", &heldBack).size(), 32u);
    // Pair 1 would turn 16 'y's into 32 bytes, past the limit of 16 for a one-byte line. It is
    // held back, and the output is what pair 0 alone gives.
    exact.addSubstitution("y", "yz");
    EXPECT_EQ(exact.substitute("x", &heldBack), std::string(16, 'y'));
    EXPECT_EQ(heldBack, 1u);
    // The caller need not ask.
    EXPECT_EQ(exact.substitute("x"), std::string(16, 'y'));
}

TEST(TextSubstituterTest, CapsLongLinesAndLetLinesPastTheCapShrinkOnly)
{
    // The limit is sixteen times the length, at most lengthCap. A line already longer than the cap
    // keeps its own length as the limit, so it can shrink but not grow.
    EXPECT_EQ(textSubstituter::lengthLimit(0), 0u);
    EXPECT_EQ(textSubstituter::lengthLimit(10), 160u);
    EXPECT_EQ(textSubstituter::lengthLimit(100000), textSubstituter::lengthCap);
    EXPECT_EQ(textSubstituter::lengthLimit(textSubstituter::lengthCap + 5), textSubstituter::lengthCap + 5);

    std::size_t heldBack = 0;
    textSubstituter s;
    s.addSubstitution("ab", "abab");
    // The input is lengthCap / 2 + 4 bytes, well under the cap, so the two extra bytes are
    // allowed.
    const std::string capped(textSubstituter::lengthCap / 2 + 2, 'b');
    EXPECT_EQ(s.substitute("ab" + capped, &heldBack).size(), capped.size() + 4);
    EXPECT_EQ(s.substitute(std::string(textSubstituter::lengthCap / 2, 'x') + std::string(1000, 'b') +
                               std::string(textSubstituter::lengthCap / 4, 'y') + "ab",
                           &heldBack)
                  .size(),
              textSubstituter::lengthCap / 2 + 1000 + textSubstituter::lengthCap / 4 + 4);
    EXPECT_EQ(heldBack, textSubstituter::noPair);
    // overCap is lengthCap bytes with one "ab" at the seam. Its limit is its own length, so the
    // two-byte growth is refused and pair 0 is held back.
    const std::string half(textSubstituter::lengthCap / 2, 'a');
    const std::string overCap = half + std::string(textSubstituter::lengthCap / 2, 'b');
    EXPECT_EQ(s.substitute(overCap, &heldBack), overCap);
    EXPECT_EQ(heldBack, 0u);

    // Past the cap a line keeps any pair that does not lengthen it.
    const std::string longLine = std::string(textSubstituter::lengthCap, 'c') + "ab ab";
    textSubstituter shrink;
    shrink.addSubstitution("ab", "x");
    shrink.addSubstitution("x", "yz");
    shrink.addSubstitution("c", "dd");
    const std::string result = shrink.substitute(longLine, &heldBack);
    EXPECT_EQ(heldBack, 2u);
    EXPECT_EQ(result, std::string(textSubstituter::lengthCap, 'c') + "yz yz");
}

TEST(TextSubstituterTest, NamesPairsAndReportsEachOnce)
{
    textSubstituter s;
    s.addSubstitution("a", "aa");
    s.addSubstitution("1/2", "\\half{}");
    s.addSubstitution("/|#", "!");
    // The delimiter is the first of '/', '|' and ':' that appears in neither text: "1/2" rules out
    // '/', and "/|#" rules out both '/' and '|'.
    EXPECT_EQ(s.pairText(0), "/a/aa/");
    EXPECT_EQ(s.pairText(1), "|1/2|\\half{}|");
    EXPECT_EQ(s.pairText(2), ":/|#:!:");
    EXPECT_EQ(s.size(), 3u);
    // firstReport answers true only the first time for an index, and false for an index with no
    // pair.
    EXPECT_TRUE(s.firstReport(1));
    EXPECT_FALSE(s.firstReport(1));
    EXPECT_TRUE(s.firstReport(0));
    EXPECT_FALSE(s.firstReport(7));
}

struct parseCase {
    const char* line;
    substituteSpecial result;
    const char* from;
    const char* to;
};

TEST(TextSubstituterTest, ReadsTheSubstituteSyntax)
{
    // The cases show the rules: one space before "Substitute" and at least one after it; the first
    // character after those spaces is the delimiter; the search text must be non-empty and closed
    // by a third delimiter; text after that is ignored. Spaces inside the replacement are kept.
    const parseCase cases[] = {
        {"<><><>Special:LaTeX Substitute /Mr./Mr.~/<><><>", substituteSpecial::Valid, "Mr.", "Mr.~"},
        {"<><><>Special:LaTeX Substitute    |a b| c d|ignored<><><>", substituteSpecial::Valid, "a b", " c d"},
        {"  <><><>Special:Palm Substitute xAxx<><><>", substituteSpecial::Valid, "A", ""},
        {"<><><>Special:LaTeX Substitute /a/<><><>", substituteSpecial::Invalid, "", ""},
        {"<><><>Special:LaTeX Substitute /a<><><>", substituteSpecial::Invalid, "", ""},
        {"<><><>Special:LaTeX Substitute    <><><>", substituteSpecial::Invalid, "", ""},
        {"<><><>Special:LaTeX Substitute <><><>", substituteSpecial::Invalid, "", ""},
        {"<><><>Special:LaTeX Substitute //x/<><><>", substituteSpecial::Invalid, "", ""},
        {"<><><>Special:LaTeX substitute /a/b/<><><>", substituteSpecial::NotSubstitute, "", ""},
        {"<><><>Special:LaTeX Substitute/a/b/<><><>", substituteSpecial::NotSubstitute, "", ""},
        {"<><><>Special:LaTeX  Substitute /a/b/<><><>", substituteSpecial::NotSubstitute, "", ""},
        {"<><><>Special:LaTeX \\newpage<><><>", substituteSpecial::NotSubstitute, "", ""},
    };
    for (const parseCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The "unset" values show that a failed parse leaves both outputs untouched.
        std::string from = "unset", to = "unset";
        EXPECT_EQ(parseSubstituteSpecial(c.line, from, to), c.result);
        if (c.result == substituteSpecial::Valid) {
            EXPECT_EQ(from, c.from);
            EXPECT_EQ(to, c.to);
        } else {
            EXPECT_EQ(from, "unset");
            EXPECT_EQ(to, "unset");
        }
    }
}

}  // namespace
