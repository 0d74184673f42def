#include "driver/texts.h"

#include <ctime>

#include "text/programInfo.h"

namespace quirn {

namespace {

// Both constants sit in an unnamed namespace, so only the texts built in this file can use them.
const char* const webPage = "https://quirn.example.org/";
const char* const bugAddress = "bugs@quirn.example.org";

}  // namespace

std::string runDate()
{
    std::time_t now = std::time(nullptr);
    // ctime fills a static buffer that later calls overwrite, so its text is copied into a string
    // at once.
    const char* when = std::ctime(&now);
    // ctime returns null when the time cannot be converted, and the date is then empty.
    std::string date = when != nullptr ? when : "";
    // ctime ends its text with a newline, which is dropped so the date can sit inside a line; the
    // empty check keeps back() off an empty string.
    if (!date.empty() && date.back() == '\n') date.pop_back();
    return date;
}

std::string usageText()
{
    std::string text;
    // Every line carries its own newline, so the caller can print the whole text as it is.
    text += std::string(programName) + "  --  Typeset ISO 8859 Latin-1 Etext.  Call\n";
    text += std::string("           with ") + programName + " [input [output]]\n";
    text += "\n";
    text += "From a downloaded book to an e-book, a PDF or a web site in one command:\n";
    text += std::string("    ") + programName + " --import --utf8 --epub book.txt book.epub\n";
    text += std::string("    ") + programName + " --import --pdf book.txt book.pdf\n";
    text += std::string("    ") + programName + " --import --html book.txt site/book\n";
    text += "\n";
    text += "Options:\n";
    // Options are in alphabetical order of their long names, with short letters after the ones
    // that have one; keep that order when adding an option.
    text += "    --ascii-only           Permit only 7-bit ASCII characters in input\n";
    text += "    --babel lang           Use LaTeX babel package for lang\n";
    text += "    --check                Check text for publication\n";
    text += "    --clean                Clean: expand tabs, remove trailing white space\n";
    text += "    --copyright            Print copyright information\n";
    text += "    --debug-parser file    Write parser debugging log to file\n";
    text += "    --dos-characters       Translate MS-DOS characters to ISO 8859\n";
    text += "    --epub, -e             Generate EPUB 3 book\n";
    text += "    --flatten-iso          Flatten ISO 8859-1 8-bit codes to ASCII\n";
    text += "    --french-punctuation   Use nonbreaking spaces for French punctuation\n";
    text += "    --heading regex        Chapter heading form for --import\n";
    text += "    --help, -u             Print this message\n";
    text += "    --html, -h             Generate HTML\n";
    text += "    --import               Lay out a downloaded etext; with a format, convert it\n";
    text += "    --latex, -l            Generate LaTeX\n";
    // The registered sign is the Latin-1 byte 0xAE, as everything quirn prints.
    text += "    --palm, -p             Generate Palm\xAE Reader document\n";
    text += "    --pdf, -t              Typeset LaTeX to PDF with pdflatex\n";
    text += "    --save-epilogue file   Save epilogue in file\n";
    text += "    --save-layout file     Save laid-out text in file when --import converts\n";
    text += "    --save-prologue file   Save prologue in file\n";
    text += "    --single-file          Single file for HTML output\n";
    text += "    --special-strip        Strip format-specific special commands\n";
    text += "    --utf8                 Input is UTF-8; write it as ISO 8859-1\n";
    text += "    --verbose, -v          Print processing information\n";
    text += "    --version              Print version number\n";
    text += "\n";
    text += "Written and maintained by the quirn project.\n";
    text += std::string(webPage) + "\n";
    return text;
}

std::string versionText()
{
    std::string text;
    // Name, version and revision date come from programInfo.h, so this text follows those
    // constants without edits here.
    text += std::string(programName) + " " + programVersion + "\n";
    text += std::string("Last revised: ") + programDate + "\n";
    text += "The latest version is always available\n";
    text += std::string("at ") + webPage + "\n";
    text += std::string("Please report bugs to ") + bugAddress + "\n";
    return text;
}

std::string copyrightText()
{
    // A fixed literal, unlike the other texts: it uses none of the program constants.
    return "Copyright (C) 2026 the quirn project; free software under the MIT License (see LICENSE).\n";
}

}  // namespace quirn
