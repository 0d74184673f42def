// The stages at the ends of every chain, and the tee.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "pipeline/outputFile.h"
#include "pipeline/textComponent.h"

namespace quirn {

// Reads lines from a file or the standard input. Only the newline ends a
// line; every other byte, a carriage return or a zero byte included, is part
// of it.
class streamSource final : public textSource {
public:
    // Lines are made in room that POOL (if any) keeps, where a later stage
    // gives it back.
    explicit streamSource(std::istream& stream, linePool* pool = nullptr);
    std::string componentName() const override { return "streamSource"; }
    // Reads NAME ("-" is the stream given at construction, the standard
    // input); a file that cannot be read stops the run (status 2).
    void openFile(const std::string& name);
    void setStripEOL(bool strip) { stripEOL = strip; }
    bool get(std::string& line) override;
    void emit(std::string line, textComponent* destination = nullptr) override;

private:
    // Refills the read buffer; false at the end of the input.
    bool refill();

    std::istream* standardInput;
    std::istream* stream;
    bool stripEOL = false;
    std::unique_ptr<std::ifstream> file;
    // The input is read in large blocks; lines are cut from them.
    std::unique_ptr<char[]> block;
    std::size_t blockStart = 0;
    std::size_t blockEnd = 0;
};

// Writes each line and a line end to a file or the standard output.
class streamSink final : public textSink {
public:
    streamSink(const std::string& name, outputFiles& files);
    std::string componentName() const override { return "streamSink"; }
    // Gives the room of every line written back to the chain's pool.
    void put(std::string line) override;

private:
    outputFile* stream;
};

// Swallows every line uncounted.
class heatSink final : public textSink {
public:
    std::string componentName() const override { return "heatSink"; }
    void put(std::string line) override;
};

// Gives a copy of every line to a second stage before passing it on.
class teeSquid final : public textFilter {
public:
    explicit teeSquid(textComponent* second);
    std::string componentName() const override { return "teeSquid"; }
    void put(std::string line) override;
    void eof() override;

private:
    textComponent* secondOutput;
};

}  // namespace quirn
