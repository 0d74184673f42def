// A PDF from the LaTeX book: pdflatex, run in a private folder with its
// reading, writing and running held in, as often as the contents need.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/diagnostics.h"
#include "pipeline/textComponent.h"

namespace quirn {

// What the Debian user installs to get pdflatex and what quirn's LaTeX uses.
extern const char* const pdflatexMissingMessage;

// The private folder (mode 0700, made by mkdtemp) a book is typeset in. It
// and everything in it are removed when it goes, whatever happened. While it
// lives, an interrupt, hangup or termination is held until pdflatex has been
// stopped and the folder removed, and then takes its usual effect.
class typesetFolder {
public:
    typesetFolder();
    ~typesetFolder();
    typesetFolder(const typesetFolder&) = delete;
    typesetFolder& operator=(const typesetFolder&) = delete;

    const std::string& path() const { return folder; }
    // The LaTeX book, the name pdflatex is given.
    std::string texFile() const { return folder + "/book.tex"; }
    // For each line of the LaTeX book, the input line it was written at.
    std::string lineMapFile() const { return folder + "/lines.map"; }

private:
    std::string folder;
};

// Passes the LaTeX book's lines on unchanged, and records for each the
// input line the run was at when it was written: an error pdflatex finds on
// a LaTeX line can then be traced to the text. The numbers go to a file in
// the folder, so that memory does not grow with the book.
class latexLineRecorder final : public textFilter {
public:
    explicit latexLineRecorder(const std::string& mapFile);
    ~latexLineRecorder() override;
    latexLineRecorder(const latexLineRecorder&) = delete;
    latexLineRecorder& operator=(const latexLineRecorder&) = delete;
    std::string componentName() const override { return "latexLineRecorder"; }
    void put(std::string line) override;
    void eof() override;

private:
    void flush();

    int descriptor = -1;
    std::vector<std::int32_t> pending;
};

// What a pdflatex log says about the error that stopped it.
struct latexError {
    std::string message;  // the first "! ..." line, empty when there is none
    long latexLine = 0;   // from the "l.NNN" line that follows it; 0 when absent
    std::string context;  // the text of that line after "l.NNN "
};

latexError firstLatexError(const std::string& logText);

// The full name of PROGRAM in the folders of PATH; empty when none has it.
std::string findOnPath(const std::string& program, const std::string& path);

struct typesetSettings {
    std::string pdflatex;  // the program, as findOnPath gave it
    int timeLimit = 300;   // seconds for all of pdflatex's runs together
    bool babel = false;    // the book loads babel: a failure may be a missing language
    bool verbose = false;  // say how many pages and runs it took
};

// Typesets the book written in FOLDER to TARGET. pdflatex runs with shell
// escape off, reading and writing limited to FOLDER, in a process group of
// its own that is killed when the time limit passes. The PDF takes TARGET's
// name only when whole. A failure is reported to LOG and ends the run
// (runFailure, status 2) with no file at TARGET written.
void typesetBook(const typesetFolder& folder, const std::string& target, const typesetSettings& settings,
                 diagnostics& log);

}  // namespace quirn
