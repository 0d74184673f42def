#include "pipeline/outputFile.h"

#include <iterator>

#include "pipeline/diagnostics.h"

namespace quirn {

outputFile::outputFile(const std::string& name, std::ostream& standardOutput)
    : fileName(name), buffer(new char[bufferSize]), stream(&file)
{
    if (name == "-") {
        stream = &standardOutput;
        return;
    }
    // The file's own buffer would only copy the large writes once more.
    file.rdbuf()->pubsetbuf(nullptr, 0);
    // Output is always written as bytes: Latin-1 text must reach the file unchanged.
    file.open(name, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file.is_open()) throw runFailure(2, "Cannot open output file \"" + name + "\".");
}

outputFile::~outputFile()
{
    drain();
}

bool outputFile::drain()
{
    const auto wanted = static_cast<std::streamsize>(used);
    used = 0;
    if (wanted == 0) return static_cast<bool>(*stream);
    if (!*stream || stream->rdbuf()->sputn(buffer.get(), wanted) != wanted) {
        stream->setstate(std::ios::badbit);
        return false;
    }
    return true;
}

void outputFile::writeLarge(const char* data, std::size_t length)
{
    if (!drain() || !buffer) writeFailed();
    if (length <= room()) {
        std::memcpy(buffer.get(), data, length);
        used = length;
        return;
    }
    const auto wanted = static_cast<std::streamsize>(length);
    if (stream->rdbuf()->sputn(data, wanted) != wanted) {
        stream->setstate(std::ios::badbit);
        writeFailed();
    }
}

bool outputFile::finish()
{
    if (closed) return true;
    closed = true;
    bool written = drain();
    // A set of many files keeps them all until the run is over, but not
    // their buffers.
    if (stream == &file) buffer.reset();
    stream->flush();
    written = written && static_cast<bool>(*stream);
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
    throw runFailure(2, failureMessage());
}

outputFile& outputFiles::open(const std::string& name)
{
    files.push_back(std::make_unique<outputFile>(name, *standardOutput));
    return *files.back();
}

void outputFiles::close(outputFile& file)
{
    file.close();
    // The file just closed is most often the newest.
    for (auto entry = files.rbegin(); entry != files.rend(); ++entry) {
        if (entry->get() != &file) continue;
        files.erase(std::next(entry).base());
        return;
    }
}

bool outputFiles::closeAll(diagnostics& log)
{
    bool failed = false;
    for (auto& entry : files) {
        if (entry->finish()) continue;
        log.message(entry->failureMessage());
        failed = true;
    }
    return !failed;
}

}  // namespace quirn
