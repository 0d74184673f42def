// A line as conversions read it, and the way back to its columns as written.
#include <string>

#include <gtest/gtest.h>

#include "text/cleanLine.h"

using namespace quirn;

TEST(CleanLine, TrimsTrailingWhiteSpaceAndExpandsTabs)
{
    const struct {
        const char* what;
        std::string in;
        std::string out;
    } cases[] = {
        {"nothing to clean", "a [note", "a [note"},
        {"the CR of a CRLF line end", "a [note\r", "a [note"},
        {"a line of blanks, a tab and a CR is empty", "   \t \r", ""},
        {"a tab fills to the next stop of eight", "x\t[a", "x       [a"},
        {"a tab on a stop fills eight", "12345678\ty", "12345678        y"},
        {"trailing tabs go, inner ones are expanded", "\ta\t \t", "        a"},
        {"a no-break space is text", "a\xA0", "a\xA0"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        // The scratch starts with other text, so a passing case shows that the result replaces it
        // rather than adding to it.
        std::string scratch = "stale";
        // The returned reference is either the input itself or the scratch string.
        const std::string& read = cleanLine::cleaned(c.in, scratch);
        EXPECT_EQ(read, c.out) << c.what;
        if (c.in == c.out) {
            // When nothing needs cleaning, the input is returned by reference and not copied into
            // the scratch.
            EXPECT_EQ(&read, &c.in) << c.what << ": copied";
        }
    }
}

TEST(CleanLine, FindsTheColumnAsWritten)
{
    const struct {
        std::string line;
        std::size_t index;  // in the cleaned form
        std::size_t column;
    } cases[] = {
        {"abc", 0, 1},   {"abc", 2, 3},    {"x\t[a", 0, 1}, {"x\t[a", 1, 2},      {"x\t[a", 7, 2}, {"x\t[a", 8, 3},
        {"x\t[a", 9, 4}, {"\t\t_", 16, 3}, {"\t\t_", 8, 2}, {"1234567\t_", 8, 9}, {"a\r", 0, 1},
    };
    // Traced for "x\t[a", which cleans to "x" plus seven blanks then "[a": indexes 1 to 7 are the
    // tab's blanks and give column 2, and index 8, the "[", gives column 3. Columns count from 1.
    for (const auto& c : cases)
        EXPECT_EQ(cleanLine::originalColumn(c.line, c.index), c.column) << c.line << " at " << c.index;
}
