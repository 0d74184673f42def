// Substitute specials: reading their syntax, and applying the recorded
// pairs in the order they were declared.
#include <gtest/gtest.h>

#include <string>

#include "text/textSubstituter.h"

using namespace quirn;

namespace {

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
    EXPECT_EQ(s.substitute("aaaaa"), "bba");
    // What a pair inserts is not searched again by it.
    EXPECT_EQ(s.substitute("x-x"), "xx-xx");
    EXPECT_EQ(s.substitute(""), "");
    EXPECT_EQ(s.substitute("none"), "none");
}

struct parseCase {
    const char* line;
    substituteSpecial result;
    const char* from;
    const char* to;
};

TEST(TextSubstituterTest, ReadsTheSubstituteSyntax)
{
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

} // namespace
