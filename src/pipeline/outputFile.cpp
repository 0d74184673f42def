#include "pipeline/outputFile.h"

#include "pipeline/diagnostics.h"

namespace quirn {

outputFile::outputFile(const std::string& name, std::ostream& standardOutput) : fileName(name), stream(&file)
{
    if (name == "-") {
        stream = &standardOutput;
        return;
    }
    constexpr std::size_t bufferSize = std::size_t(1) << 17;
    buffer.reset(new char[bufferSize]);
    file.rdbuf()->pubsetbuf(buffer.get(), static_cast<std::streamsize>(bufferSize));
    // Output is always written as bytes: Latin-1 text must reach the file unchanged.
    file.open(name, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!file.is_open()) throw runFailure(2, "Cannot open output file \"" + name + "\".");
}

void outputFile::put(const char* data, std::size_t length)
{
    if (!*stream) writeFailed();
    const auto wanted = static_cast<std::streamsize>(length);
    if (stream->rdbuf()->sputn(data, wanted) != wanted) {
        stream->setstate(std::ios::badbit);
        writeFailed();
    }
}

void outputFile::write(const char* data, std::size_t length)
{
    put(data, length);
}

void outputFile::writeLine(const std::string& text)
{
    put(text.data(), text.size());
    put("\n", 1);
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
    throw runFailure(2, failureMessage());
}

outputFile& outputFiles::open(const std::string& name)
{
    files.push_back(std::make_unique<outputFile>(name, *standardOutput));
    return *files.back();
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
