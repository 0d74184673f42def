// The ZIP container of an EPUB book, written through libzip. The documents
// of a book are written as the text streams through: they wait in spool
// files on disk, not in memory, and go into the archive when the book is
// complete, deflated on every processor the run may use. The archive is
// written to a temporary file beside the output and renamed into place only
// when it is whole, so a failed run never leaves a half-written book under
// the output's name.
#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

struct zip;

namespace quirn {

// A file of bytes appended as a book is written and read back when the
// archive is made. It is made beside the output (where the archive must
// fit too) and unlinked at once, so that it vanishes with the process.
class spoolFile {
public:
    // OUTPUTNAME is the book's file, named in every failure.
    explicit spoolFile(const std::string& outputName);
    ~spoolFile();
    spoolFile(const spoolFile&) = delete;
    spoolFile& operator=(const spoolFile&) = delete;

    void append(std::string_view bytes);
    std::uint64_t size() const { return written + buffer.size(); }
    // Writes what waits in memory, so that every byte can be read back.
    void flush();
    // Reads up to LENGTH bytes from OFFSET into DATA; the count, or -1.
    long long read(std::uint64_t offset, void* data, std::size_t length) const;
    // The same, for one reader that reads on from where it was: the file is
    // read a large piece at a time.
    long long readAhead(std::uint64_t offset, void* data, std::size_t length);

private:
    void writeAll(const char* data, std::size_t length);
    [[noreturn]] void writeFailed() const;

    std::string outputName;
    int descriptor = -1;
    std::string buffer;
    std::uint64_t written = 0;
    static constexpr std::size_t aheadSize = std::size_t(1) << 20;
    std::string ahead;
    std::uint64_t aheadStart = 0;
};

class bookArchive {
public:
    // Fails with status 2 when OUTPUTNAME cannot be a file.
    explicit bookArchive(const std::string& outputName);
    // A book that was never completed leaves no file behind.
    ~bookArchive();
    bookArchive(const bookArchive&) = delete;
    bookArchive& operator=(const bookArchive&) = delete;

    // Entries in the order they take in the archive: CONTENT itself, or
    // LENGTH bytes of SPOOL from OFFSET. A stored entry is not compressed.
    void add(const std::string& name, std::string content, bool stored = false);
    void add(const std::string& name, spoolFile& spool, std::uint64_t offset, std::uint64_t length);
    // Writes the archive, every entry dated MODIFIED; fails with status 2.
    // The spooled entries are compressed first, by WORKERS threads at once.
    void write(std::time_t modified, int workers = 1);

    const std::string& name() const { return outputName; }

    // The part of a spool file that one entry reads: libzip's source.
    struct spooledPart;
    // The file libzip writes the archive to.
    class archiveFile;

private:
    void addSource(const std::string& name, void* source, bool stored);
    // Deflates every spooled part into spool files of its own, so that
    // libzip copies them as they are instead of compressing them one by
    // one; several parts are compressed at once.
    void deflateParts(int workers);
    [[noreturn]] void writeFailed();

    std::string outputName;
    // Outlives the archive, which is discarded first and writes to it.
    std::unique_ptr<archiveFile> file;
    zip* archive = nullptr;
    std::deque<std::string> contents;
    std::deque<std::unique_ptr<spooledPart>> parts;
    std::deque<std::unique_ptr<spoolFile>> deflated;
    std::deque<std::uint64_t> entries;
};

}  // namespace quirn
