#include "pipeline/outputFile.h"

#include <cstdlib>
#include <deque>
#include <iostream>

namespace {

std::deque<std::unique_ptr<outputFile>>& registry()
{
    static std::deque<std::unique_ptr<outputFile>> files;
    return files;
}

}  // namespace

void fatalRunError(const std::string& message)
{
    std::cout.flush();
    std::cerr << message << '\n';
    std::cerr.flush();
    std::exit(2);
}

outputFile::outputFile(const std::string& name, bool binary) : fileName(name), stream(&file)
{
    if (name == "-") {
        stream = &std::cout;
        return;
    }
    // Output is always written as bytes: Latin-1 text must reach the file unchanged.
    (void)binary;
    file.open(name, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file.is_open()) fatalRunError("Cannot open output file \"" + name + "\".");
}

outputFile& outputFile::open(const std::string& name, bool binary)
{
    registry().push_back(std::make_unique<outputFile>(name, binary));
    return *registry().back();
}

void outputFile::write(const char* data, std::size_t length)
{
    stream->write(data, static_cast<std::streamsize>(length));
    if (!*stream) writeFailed();
}

void outputFile::writeLine(const std::string& text)
{
    stream->write(text.data(), static_cast<std::streamsize>(text.size()));
    stream->put('\n');
    if (!*stream) writeFailed();
}

bool outputFile::finish()
{
    if (closed) return true;
    closed = true;
    stream->flush();
    bool written = static_cast<bool>(*stream);
    if (stream == &file) {
        file.close();
        written = written && !file.fail();
    }
    return written;
}

void outputFile::close()
{
    if (!finish()) writeFailed();
}

std::string outputFile::failureMessage() const
{
    if (fileName == "-") return "Cannot write to standard output.";
    return "Cannot write output file \"" + fileName + "\".";
}

void outputFile::writeFailed() const
{
    fatalRunError(failureMessage());
}

// Every file is completed before any failure ends the run, so that one
// failing file does not cost the others their last lines.
void outputFile::closeAll()
{
    bool failed = false;
    for (auto& entry : registry()) {
        if (entry->finish()) continue;
        std::cerr << entry->failureMessage() << '\n';
        failed = true;
    }
    if (failed) {
        std::cerr.flush();
        std::exit(2);
    }
}

void outputFile::reset()
{
    registry().clear();
}
