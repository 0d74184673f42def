// The document checks of the fuzz target: each must pass what quirn writes
// for a sound book and name the first fault of a broken document.
#include <dirent.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "documentChecks.h"

namespace {

using documentChecks::checkHTML;
using documentChecks::checkLaTeX;
using documentChecks::checkPalm;

// One broken document and a piece of the message its check must return. The loops below pass when
// the message contains that piece anywhere, so a case names only what matters to it.
struct badCase {
    const char* document;
    const char* fault;  // a part of the message
};

TEST(DocumentChecksTest, LaTeXBalancesGroupsEnvironmentsAndMathematics)
{
    // Holds what the LaTeX check must step over: a brace in a comment line, escaped braces and
    // "\%", "\verb" with "+" as its delimiter around "{", an unclosed "{" inside "\( ... \)" that
    // goes unread, and a verbatim body with a stray "{" and a foreign \end{quote}.
    EXPECT_EQ(checkLaTeX("\\documentclass{book}\n% a comment with { and \\begin{x}\n\\begin{document}\n"
                         "{\\it a \\{ b\\}} 50\\% \\verb+^A+ \\verb+{+ \\\\\n"
                         "\\( x_{1 \\) \\footnote{in {\\it it}}\n"
                         "\\begin{verbatim}\n  { \\end{quote} %\n\\end{verbatim}\n"
                         "\\begin{quote}\n\\chapter*{x}\n\\end{quote}\n\\end{document}\n"),
              "");
    // Where the expected piece begins with "line N:", the case also pins the line number the check
    // reports, counted from 1 as the header says.
    const badCase cases[] = {
        {"a {b\n", "line 1: \"{\" is never closed"},
        {"a\n}b\n", "line 2: \"}\" closes no group"},
        {"\\begin{quote}\n\\end{center}\n", "line 2: \\end{center} ends \\begin{quote} of line 1"},
        {"\\begin{quote}\n", "\\begin{quote} is never ended"},
        {"\\end{quote}\n", "ends no environment"},
        {"\\begin{quote}{\\it a\n\\end{quote}}\n", "\\end{quote} inside a group opened on line 1"},
        {"{\\begin{quote}}\\end{quote}\n", "closes a group opened outside \\begin{quote}"},
        {"\\( x\n\nmore\n", "\"\\(\" is never closed"},
        {"x \\)\n", "\"\\)\" closes no mathematics"},
        {"\\verb+abc\n+\n", "is not closed on its line"},
        {"\\begin{verbatim}\nx\n", "\\begin{verbatim} is never ended"},
        {"\\begin{a b}\n", "bad name"},
        {"text\\", "backslash at the end"},
    };
    // SCOPED_TRACE attaches the document to any failure inside the loop body, so the failing case
    // can be told apart.
    for (const badCase& c : cases) {
        SCOPED_TRACE(c.document);
        // The streamed message is built only on a failure, so the check then runs a second time to
        // show what it said instead.
        EXPECT_NE(checkLaTeX(c.document).find(c.fault), std::string::npos) << checkLaTeX(c.document);
    }
}

TEST(DocumentChecksTest, HTMLNestsAndQuotesAndEscapes)
{
    // Sound despite a DOCTYPE declaration, a comment holding "<b>" and "&", a "<" inside a style
    // element, upper-case BODY closed by </body>, unquoted values of name characters, a
    // single-quoted href, "%" inside quotes, cells and items closed only by what follows, br and
    // img with no end tag, and a bare ">" in text.
    EXPECT_EQ(checkHTML("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\n<html>\n"
                        "<!-- a comment with <b> and & -->\n<head><title>T &amp; &#233;</title>\n"
                        "<style type=\"text/css\">\nDIV.x { a: b < c }\n</style>\n</head>\n"
                        "<BODY bgcolor=\"#FFFFFF\">\n<p align=center>one\n<p>two<br>\n"
                        "<table width=\"80%\" cols=3>\n<tr><th align=right>a <td>b\n<tr><td>c\n</table>\n"
                        "<ul><li>a<li>b</ul><dl><dt>a<dd>b</dl>\n"
                        "<a href='x.html'><img src=\"a.gif\" border=0 alt=\"\"></a> a > b\n</body>\n</html>\n"),
              "");
    // The "<p>a<table>" case relies on the default paragraph rule: the table ends the open
    // paragraph, so the final </p> finds nothing to close. The call after the loop passes the same
    // text with the rule switched off.
    const badCase cases[] = {
        {"<b><i>x</b></i>", "</b> while <i> of line 1 is open"},
        {"<div>\n<b>x</div>", "</div> while <b> of line 2 is open"},
        {"<p>x</p></p>", "</p> closes no element"},
        {"<p>a<table><tr><td>b</table></p>", "</p> closes no element"},
        {"<a href=x.html>x</a><a href=a/b.html>x</a>", "attribute value that needs quotes"},
        {"<font size=+1>x</font>", "attribute value that needs quotes"},
        {"<a href=\"x>x</a>", "attribute value never closed"},
        {"<b\n", "tag never closed"},
        {"a < b", "\"<\" that starts no tag"},
        {"</b x>", "end tag with more than its name"},
        {"<br></br>", "end tag of empty element br"},
        {"<blockquote>x", "<blockquote> never closed"},
        {"a & b", "\"&\" that starts no reference"},
        {"&amp b", "reference without \";\""},
        {"&#;", "without digits"},
        {"<!-- x", "comment never closed"},
        {"<style>x", "<style> never closed"},
        {"<img \"x\">", "bad attribute"},
    };
    for (const badCase& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_NE(checkHTML(c.document).find(c.fault), std::string::npos) << checkHTML(c.document);
    }
    // Without the paragraph rule a table may stand inside a paragraph.
    EXPECT_EQ(checkHTML("<p>a<table><tr><td>b</table></p>", false), "");
}

TEST(DocumentChecksTest, PalmClosesTogglesAndLinksAtPassageEnds)
{
    // Every toggle here is closed before the next empty line, even \c across two lines, and each
    // \q link closes on its own line. \a takes exactly three digits and \Q its quoted name.
    const std::string sound = "\\v Translated by quirn\\v\n\\vTITLE=\"T\"\\v\n\\c\\bT\\b\n\\c\n\n\\x\\bI: A\\b\\x\n\n"
                              "A \\iword\\i, \\a233 and \\\\ and a note\\Q=\"b1\"\\q=\"#f1\"[1]\\q\n\n\\tquoted\\t\n\n"
                              "\\x\\a185 \\a178\\x\n\\p\\Q=\"f1\"\n\\b1.\\b  note\n\\c\\l\\q=\"#b1\"<<<\\q\\l\n\\c\n\n";
    EXPECT_EQ(checkPalm(sound), "");
    const badCase cases[] = {
        {"\\iopen\n\nnext\\i\n", "line 2: \\i opened on line 1 is still open where its passage ends"},
        {"\\c\nline\n", "\\c opened on line 1 is still open at the end of the document"},
        {"\\q=\"#f1\"[1]\n\n", "link opened on line 1 is still open"},
        {"\\q=\"#a\"x\\q=\"#b\"\\q", "link inside the link"},
        {"text\\q", "\\q closes no link"},
        {"\\a23x", "\\a without three digits"},
        {"\\Qname", "\\Q without its"},
        {"\\y", "unknown code"},
        {"\\X5", "\\X without its level"},
        {"\\X1a", "\\X1 opened on line 1 is still open"},
        {"end\\", "backslash at the end"},
    };
    for (const badCase& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_NE(checkPalm(c.document).find(c.fault), std::string::npos) << checkPalm(c.document);
    }
    // Without the passage rule only the end of the document counts.
    EXPECT_EQ(checkPalm("\\iopen\n\nnext\\i\n", false), "");
}

// What quirn writes for the sample book passes every check.
TEST(DocumentChecksTest, SampleBookPassesInEveryFormat)
{
    // QUIRN_SOURCE_DIR and QUIRN_BINARY must be defined when this file is compiled, as string
    // literals.
    const std::string sample = std::string(QUIRN_SOURCE_DIR) + "/examples/sample.etx";
    std::string folder = ::testing::TempDir() + "documentChecksXXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place, so it is given the string's own writable
    // buffer and folder then names the folder it made.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // In a folder of its own: the HTML button images go to the working one.
    auto run = [&](const std::string& options, const std::string& output) {
        // Changing into the folder first puts every output file there. Standard error is
        // discarded, and a status of 0 means both cd and quirn succeeded.
        const std::string command =
            "cd " + folder + " && " + QUIRN_BINARY + " " + options + " " + sample + " " + output + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    };
    // A missing file records a failure and yields an empty string.
    auto read = [&folder](const std::string& name) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        EXPECT_TRUE(in) << name;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    run("--latex", "book.tex");
    EXPECT_EQ(checkLaTeX(read("book.tex")), "");
    run("--palm", "book.pml");
    EXPECT_EQ(checkPalm(read("book.pml")), "");
    run("--html", "book");
    // The HTML run with output "book" must give these five files. A missing one fails through
    // read.
    for (const char* file : {"book.html", "book_chap1.html", "book_chap2.html", "book_chap3.html", "book_foot.html"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(checkHTML(read(file)), "");
    }
    // Reached even after failures, since nothing after the mkdtemp assertion ends the test early.
    std::system(("rm -rf " + folder).c_str());
}

}  // namespace

// Real books, with their unbalanced brackets and underscores: every
// document closes what it opens, at every passage end.
TEST(DocumentChecksTest, CorpusBooksPassInEveryFormat)
{
    const std::string corpus = std::string(QUIRN_SOURCE_DIR) + "/../shared/corpus";
    DIR* listing = opendir(corpus.c_str());
    // GTEST_SKIP returns from the test, so a checkout without the corpus skips rather than fails.
    if (listing == nullptr) GTEST_SKIP() << "the corpus folder " << corpus << " is absent";
    std::vector<std::string> books;
    while (dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        // Keeps names longer than ".etx" that end in it. Books run in readdir order, which is
        // unspecified.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".etx") == 0) books.push_back(name);
    }
    closedir(listing);
    std::string folder = ::testing::TempDir() + "corpusChecksXXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    for (const std::string& book : books) {
        SCOPED_TRACE(book);
        // Each book gets its own folder, named without ".etx", so the HTML sets of different books
        // never mix.
        const std::string out = folder + "/" + book.substr(0, book.size() - 4);
        const std::string command = "mkdir -p " + out + " && cd " + out + " && " + QUIRN_BINARY + " --palm " + corpus +
                                    "/" + book + " book.pml 2>/dev/null && " + QUIRN_BINARY + " --latex " + corpus +
                                    "/" + book + " book.tex 2>/dev/null && " + QUIRN_BINARY + " --html " + corpus +
                                    "/" + book + " book 2>/dev/null";
        // The three runs are chained with &&, so the first failing format stops the rest.
        // ASSERT_EQ then ends the whole test, leaving the later books unchecked.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(checkPalm(read(out + "/book.pml")), "");
        EXPECT_EQ(checkLaTeX(read(out + "/book.tex")), "");
        DIR* files = opendir(out.c_str());
        ASSERT_NE(files, nullptr);
        while (dirent* entry = readdir(files)) {
            const std::string name = entry->d_name;
            // Skips ".", "..", the Palm and LaTeX files and anything else not ending in ".html".
            if (name.size() < 5 || name.compare(name.size() - 5, 5, ".html") != 0) continue;
            SCOPED_TRACE(name);
            // A shaded mathematics passage stands inside its paragraph, as
            // the format has always written it.
            EXPECT_EQ(checkHTML(read(out + "/" + name), false), "");
        }
        closedir(files);
    }
    std::system(("rm -rf " + folder).c_str());
}
