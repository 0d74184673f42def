// A heading expression from the command line is judged before the run
// starts, in words of quirn's own.
#include <string>

#include <gtest/gtest.h>

#include "import/importer.h"

using namespace quirn;

TEST(headingPatternProblem, NamesWhatIsWrong)
{
    const struct {
        const char* pattern;
        const char* problem;
    } cases[] = {
        {"Genesis [0-9]+", ""},
        {"(Psalm [0-9]+)(?:: (.*))?", ""},
        {"", "the expression is empty"},
        {"Chapter (", "unbalanced ( ), or a repetition with nothing before it"},
        {"Chapter [0-9", "unmatched [ or ]"},
        {"Chapter\\", "invalid escape, or a backslash at the end"},
        {"[z-a]", "invalid character range"},
        {"Chapter {2,1}", "invalid count between { and }"},
    };
    for (const auto& c : cases) EXPECT_EQ(headingPatternProblem(c.pattern), c.problem) << c.pattern;
    // Which of the words these get depends on the C++ library; refused they are.
    for (const char* pattern : {"*Chapter", "Chapter )", "(?<name>x)"})
        EXPECT_NE(headingPatternProblem(pattern), "") << pattern;
}

// A valid expression decides alone what a heading is.
TEST(headingPatternProblem, AValidExpressionReplacesTheHeadingRule)
{
    importOptions options;
    options.headingPattern = "(Psalm [0-9]+)";
    const importResult result =
        importEtext({"Psalm 1", "", "Blessed is the man.", "", "CHAPTER II.", "", "Not a heading here."}, options);
    EXPECT_EQ(result.report.chapters, 1u);
    EXPECT_EQ(result.report.firstHeading, "Psalm 1");
}
