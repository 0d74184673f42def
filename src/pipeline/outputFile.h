// Output files whose failures are never silent. Every file quirn writes is
// opened through a run's outputFiles; a file that cannot be created or
// written stops the run with a failure naming it (status 2), so no run
// reports success while its output is incomplete.
#pragma once

#include <cstring>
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
    // What is still gathered goes out, unchecked: a run that failed
    // keeps what it wrote, as far as it goes.
    ~outputFile();

    void write(const char* data, std::size_t length)
    {
        if (length > room()) {
            writeLarge(data, length);
            return;
        }
        std::memcpy(buffer.get() + used, data, length);
        used += length;
    }
    void write(const std::string& text) { write(text.data(), text.size()); }
    // Writes TEXT and a line end.
    void writeLine(const std::string& text)
    {
        if (text.size() >= room()) {
            writeLarge(text.data(), text.size());
            write("\n", 1);
            return;
        }
        std::memcpy(buffer.get() + used, text.data(), text.size());
        used += text.size();
        buffer[used++] = '\n';
    }
    // Completes the file now; a failure stops the run.
    void close();

    const std::string& name() const { return fileName; }
    bool isOpen() const { return !closed; }

    // Flushes and closes; false when anything written was lost.
    bool finish();
    std::string failureMessage() const;

private:
    // Lines gather in a buffer of this size and go to the stream in large
    // writes, through its buffer's own interface.
    static constexpr std::size_t bufferSize = std::size_t(1) << 17;

    // A closed file has no buffer: what is written to it goes to the
    // closed stream, and fails.
    std::size_t room() const { return buffer ? bufferSize - used : 0; }
    // Writes what is gathered; false when the stream took less.
    bool drain();
    void writeLarge(const char* data, std::size_t length);
    [[noreturn]] void writeFailed() const;

    std::string fileName;
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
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
    // Completes FILE now, as outputFile::close does, and forgets it once it
    // is whole, so that a set of many files does not keep one object for
    // each: FILE may not be used again.
    void close(outputFile& file);
    // How many files the set still holds.
    std::size_t held() const { return files.size(); }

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
