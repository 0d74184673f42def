// Output files whose failures are never silent. Every file quirn writes is
// opened here; a file that cannot be created or written ends the run with a
// message naming it and status 2, so no run reports success while its output
// is incomplete.
#pragma once

#include <fstream>
#include <memory>
#include <string>

class outputFile {
public:
    // Opens NAME for writing, replacing any existing file; "-" is the
    // standard output. The file belongs to the registry until the run ends.
    static outputFile& open(const std::string& name, bool binary = false);

    // Flushes and closes every file still open, checking each; called at the
    // normal end of a run.
    static void closeAll();

    // Forgets every file without checking it (for tests that run many chains).
    static void reset();

    void write(const char* data, std::size_t length);
    void write(const std::string& text) { write(text.data(), text.size()); }
    // Writes TEXT and a line end.
    void writeLine(const std::string& text);
    // Completes the file now; a failure ends the run.
    void close();

    const std::string& name() const { return fileName; }
    bool isOpen() const { return !closed; }

    outputFile(const std::string& name, bool binary);
    outputFile(const outputFile&) = delete;
    outputFile& operator=(const outputFile&) = delete;

private:
    // Flushes and closes; false when anything written was lost.
    bool finish();
    std::string failureMessage() const;
    [[noreturn]] void writeFailed() const;

    std::string fileName;
    std::ofstream file;
    std::ostream* stream;
    bool closed = false;
};

// Ends the run with status 2 after writing MESSAGE and a line end to the
// standard error stream.
[[noreturn]] void fatalRunError(const std::string& message);
