/*
 * Reads input in 64 KiB blocks straight from the stream's buffer and cuts lines from them, writes
 * each line with its line end through an outputFile, and gives a second stage a copy of each line.
 * Line room comes from the source's pool and goes back to it once a streamSink has written the
 * line.
 */
#include "pipeline/streamEndpoints.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <utility>

namespace quirn {

streamSource::streamSource(std::istream& in, linePool* pool) : textSource(pool), standardInput(&in), stream(&in) {}

void streamSource::openFile(const std::string& name)
{
    if (name == "-") {
        stream = standardInput;
        return;
    }
    // A directory opens like a file on this system but cannot be read.
    struct stat info;
    // When stat fails the name is taken as a file, and the open below reports it.
    bool isDirectory = ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    auto opened = std::make_unique<std::ifstream>();
    if (!isDirectory) opened->open(name, std::ios::in | std::ios::binary);
    if (isDirectory || !opened->is_open()) throw runFailure(2, "Cannot open input file \"" + name + "\".");
    file = std::move(opened);
    stream = file.get();
}

namespace {

constexpr std::size_t blockSize = std::size_t(1) << 16;
// Room for the two bytes of the body parser's tag, which it puts in front
// of the line it was given.
constexpr std::size_t tagRoom = 2;
constexpr std::size_t pooledRoom = 120;

}  // namespace

bool streamSource::refill()
{
    if (!block) block.reset(new char[blockSize]);
    blockStart = 0;
    blockEnd = 0;
    if (!*stream) return false;
    // A short read is not the end of the input; only a read of nothing is.
    const std::streamsize got = stream->rdbuf()->sgetn(block.get(), static_cast<std::streamsize>(blockSize));
    if (got <= 0) {
        stream->setstate(std::ios::eofbit | std::ios::failbit);
        return false;
    }
    blockEnd = static_cast<std::size_t>(got);
    return true;
}

bool streamSource::get(std::string& line)
{
    // A line with too little room, such as one just moved on, is swapped for pooled room.
    if (room != nullptr && line.capacity() < pooledRoom) line = room->take();
    line.clear();
    bool any = false;
    for (;;) {
        // A last line without a newline still returns true; the next call, with nothing read,
        // returns false.
        if (blockStart == blockEnd && !refill()) return any;
        const char* from = block.get() + blockStart;
        const std::size_t available = blockEnd - blockStart;
        const char* newline = static_cast<const char*>(std::memchr(from, '\n', available));
        const std::size_t length = newline == nullptr ? available : static_cast<std::size_t>(newline - from);
        // Room that is reused is made large enough for most lines at once.
        if (!any && line.capacity() < length + tagRoom)
            line.reserve(room != nullptr ? std::max(length + tagRoom, pooledRoom) : length + tagRoom);
        line.append(from, length);
        any = true;
        if (newline != nullptr) {
            blockStart += length + 1;
            return true;
        }
        // No newline in the rest of the block: the line goes on in the next one.
        blockStart = blockEnd;
    }
}

void streamSource::emit(std::string line, textComponent* destination)
{
    // Only the carriage return before the newline goes, so CRLF input gives plain lines.
    if (stripEOL && !line.empty() && line.back() == '\r') line.pop_back();
    textSource::emit(std::move(line), destination);
}

streamSink::streamSink(const std::string& name, outputFiles& files) : stream(&files.open(name)) {}

void streamSink::put(std::string line)
{
    stream->writeLine(line);
    lineNumber++;
    giveBackRoom(room, line);
}

void heatSink::put(std::string) {}

teeSquid::teeSquid(textComponent* second) : secondOutput(second) {}

void teeSquid::put(std::string line)
{
    // The second stage gets a copy; the line itself is then moved on.
    emit(line, secondOutput);
    emit(std::move(line), nullptr);
}

void teeSquid::eof()
{
    // The second stage learns of the end before the rest of the chain.
    secondOutput->eof();
    textFilter::eof();
}

}  // namespace quirn
