/*
 * Tests two helpers of the PDF typesetter. firstLatexError reads a pdflatex log and returns the
 * first "!" error, the number from the next line that starts "l." followed by digits, and the text
 * after that number. findOnPath searches a colon-separated list of folders for a program.
 */
#include <string>

#include <gtest/gtest.h>

#include "pdf/pdfTypesetter.h"

namespace quirn {
namespace {

// latexLine is 0 and context is empty when no line number follows the error; message is empty when
// the log holds no error.
struct logCase {
    const char* name;
    std::string log;
    std::string message;
    long latexLine;
    std::string context;
};

TEST(PdflatexLog, FirstErrorAndItsLine)
{
    // Worked cases: a "(babel)" continuation line joins the message with one blank; " l.3" with a
    // leading blank and "l.x" are skipped; "\r" is stripped; a context on the next log line is not
    // taken.
    const logCase cases[] = {
        {"error with its line", "(./book.tex\n! Undefined control sequence.\nl.16 \\undefinedcommand\n\n? \n",
         "! Undefined control sequence.", 16, "\\undefinedcommand"},
        {"only the first error counts",
         "! LaTeX Error: File `x.sty' not found.\n\nType X to quit.\n l.3 \nl.3 \\usepackage{x}\n"
         "! Emergency stop.\nl.9 \n",
         "! LaTeX Error: File `x.sty' not found.", 3, "\\usepackage{x}"},
        {"an error at the start of its line", "! Missing $ inserted.\nl.120 \n               x\n",
         "! Missing $ inserted.", 120, ""},
        {"CRLF line ends", "! Undefined control sequence.\r\nl.7 \\foo\r\n", "! Undefined control sequence.", 7,
         "\\foo"},
        {"an error without a line", "! Emergency stop.\n*** (job aborted, no legal \\end found)\n", "! Emergency stop.",
         0, ""},
        {"a package's error over two lines",
         "! Package babel Error: Unknown option 'x'. Either you misspelled it\n(babel)                or the "
         "language definition file x.ldf was not found.\n\nSee the babel package documentation.\nl.4357 "
         "\\ProcessOptions*\n",
         "! Package babel Error: Unknown option 'x'. Either you misspelled it or the language definition file x.ldf "
         "was not found.",
         4357, "\\ProcessOptions*"},
        {"no error at all", "This is pdfTeX\nOutput written on book.pdf (3 pages).\n", "", 0, ""},
        {"a line that only starts with l.", "! Undefined control sequence.\nl.x not a line\nl.5 \\y\n",
         "! Undefined control sequence.", 5, "\\y"},
    };
    for (const logCase& c : cases) {
        const latexError error = firstLatexError(c.log);
        EXPECT_EQ(error.message, c.message) << c.name;
        EXPECT_EQ(error.latexLine, c.latexLine) << c.name;
        EXPECT_EQ(error.context, c.context) << c.name;
    }
}

TEST(PdflatexLog, ProgramFoundOnThePath)
{
    // Folders are tried in order and a missing one is skipped; the first expectation needs /bin/sh
    // on the test machine.
    EXPECT_EQ(findOnPath("sh", "/nonexistent:/bin"), "/bin/sh");
    EXPECT_EQ(findOnPath("sh", "/nonexistent"), "");
    // A folder of that name is no program.
    EXPECT_EQ(findOnPath("tmp", "/"), "");
}

}  // namespace
}  // namespace quirn
