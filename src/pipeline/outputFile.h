// Output files whose failures are never silent. Every file quirn writes is
// opened through a run's outputFiles; a file that cannot be created or
// written stops the run with a failure naming it (status 2), so no run
// reports success while its output is incomplete.
#pragma once

#include <deque>
#include <fstream>
#include <memory>
#include <string>

namespace quirn {

class diagnostics;

class outputFile {
public:
    // Opens NAME for writing, replacing any existing file; "-" is the
    // standard output STANDARDOUTPUT.
    outputFile(const std::string& name, std::ostream& standardOutput);
    outputFile(const outputFile&) = delete;
    outputFile& operator=(const outputFile&) = delete;

    void write(const char* data, std::size_t length);
    void write(const std::string& text) { write(text.data(), text.size()); }
    // Writes TEXT and a line end.
    void writeLine(const std::string& text);
    // Completes the file now; a failure stops the run.
    void close();

    const std::string& name() const { return fileName; }
    bool isOpen() const { return !closed; }

    // Flushes and closes; false when anything written was lost.
    bool finish();
    std::string failureMessage() const;

private:
    [[noreturn]] void writeFailed() const;

    // Writes through the stream's buffer, sparing the formatted layer its
    // checks for every line; a short write is a failure.
    void put(const char* data, std::size_t length);

    std::string fileName;
    // A file's bytes gather here and go to the system in large writes.
    std::unique_ptr<char[]> buffer;
    std::ofstream file;
    std::ostream* stream;
    bool closed = false;
};

// The files of one run. They live until the run is over, so that the end of
// the run can complete and check every one of them.
class outputFiles {
public:
    explicit outputFiles(std::ostream& output) : standardOutput(&output) {}
    outputFiles(const outputFiles&) = delete;
    outputFiles& operator=(const outputFiles&) = delete;

    outputFile& open(const std::string& name);

    // Flushes and closes every file still open, checking each. Every file
    // is completed before the failures are reported, so that one failing
    // file does not cost the others their last lines; false when any
    // failed, each reported to LOG.
    bool closeAll(diagnostics& log);

private:
    std::ostream* standardOutput;
    std::deque<std::unique_ptr<outputFile>> files;
};

}  // namespace quirn
