#include "epub/bookArchive.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "pipeline/diagnostics.h"

namespace quirn {

namespace {

constexpr std::size_t spoolBufferSize = 1 << 20;

// Deflate at its fastest level: a book of text still shrinks to about half,
// and the archive is written at several times the speed of the default.
constexpr zip_uint32_t compressionLevel = 1;

[[noreturn]] void cannotOpen(const std::string& name)
{
    throw runFailure(2, "Cannot open output file \"" + name + "\".");
}

// The MS-DOS date and time of an archive entry for MODIFIED, read in UTC so
// that the archive is the same in every time zone; the format holds the
// years 1980 to 2107 only.
void dosDateTime(std::time_t modified, zip_uint16_t& date, zip_uint16_t& time)
{
    std::tm fields{};
    if (modified < 315532800 || gmtime_r(&modified, &fields) == nullptr) {
        date = (0 << 9) | (1 << 5) | 1;
        time = 0;
        return;
    }
    if (fields.tm_year + 1900 > 2107) {
        date = static_cast<zip_uint16_t>((127 << 9) | (12 << 5) | 31);
        time = static_cast<zip_uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    date =
        static_cast<zip_uint16_t>(((fields.tm_year + 1900 - 1980) << 9) | ((fields.tm_mon + 1) << 5) | fields.tm_mday);
    time = static_cast<zip_uint16_t>((fields.tm_hour << 11) | (fields.tm_min << 5) | (fields.tm_sec / 2));
}

}  // namespace

spoolFile::spoolFile(const std::string& output) : outputName(output)
{
    std::string pattern = output + ".spool-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    descriptor = ::mkstemp(path.data());
    if (descriptor < 0) cannotOpen(outputName);
    ::unlink(path.data());
    buffer.reserve(spoolBufferSize);
}

spoolFile::~spoolFile()
{
    if (descriptor >= 0) ::close(descriptor);
}

void spoolFile::append(std::string_view bytes)
{
    if (buffer.size() + bytes.size() > spoolBufferSize) {
        flush();
        if (bytes.size() > spoolBufferSize) {
            // A very long piece goes straight to the file.
            writeAll(bytes.data(), bytes.size());
            return;
        }
    }
    buffer.append(bytes.data(), bytes.size());
}

void spoolFile::flush()
{
    writeAll(buffer.data(), buffer.size());
    buffer.clear();
}

void spoolFile::writeAll(const char* data, std::size_t length)
{
    written += length;
    while (length > 0) {
        const ssize_t done = ::write(descriptor, data, length);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) writeFailed();
        data += done;
        length -= static_cast<std::size_t>(done);
    }
}

long long spoolFile::read(std::uint64_t offset, void* data, std::size_t length) const
{
    for (;;) {
        const ssize_t done = ::pread(descriptor, data, length, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        return done;
    }
}

void spoolFile::writeFailed() const
{
    throw runFailure(2, "Cannot write output file \"" + outputName + "\".");
}

struct bookArchive::spooledPart {
    const spoolFile* spool;
    std::uint64_t offset;
    std::uint64_t length;
    std::uint64_t position = 0;
    zip_error_t error;

    spooledPart() { zip_error_init(&error); }
    ~spooledPart() { zip_error_fini(&error); }
    spooledPart(const spooledPart&) = delete;
    spooledPart& operator=(const spooledPart&) = delete;
};

namespace {

// libzip's view of a spooled part: it opens, reads and measures it while it
// writes the archive.
zip_int64_t readSpooledPart(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto& part = *static_cast<bookArchive::spooledPart*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN: part.position = 0; return 0;
    case ZIP_SOURCE_READ: {
        const zip_uint64_t left = part.length - part.position;
        const std::size_t wanted = static_cast<std::size_t>(length < left ? length : left);
        if (wanted == 0) return 0;
        const long long got = part.spool->read(part.offset + part.position, data, wanted);
        if (got <= 0) {
            zip_error_set(&part.error, ZIP_ER_READ, got < 0 ? errno : EIO);
            return -1;
        }
        part.position += static_cast<zip_uint64_t>(got);
        return got;
    }
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &part.error);
        if (stat == nullptr) return -1;
        zip_stat_init(stat);
        stat->valid |= ZIP_STAT_SIZE;
        stat->size = part.length;
        return sizeof(*stat);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&part.error, data, length);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&part.error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

}  // namespace

bookArchive::bookArchive(const std::string& output) : outputName(output)
{
    int error = 0;
    // Truncation leaves an existing file alone until the new one replaces it.
    archive = zip_open(outputName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (archive == nullptr) cannotOpen(outputName);
}

bookArchive::~bookArchive()
{
    if (archive != nullptr) zip_discard(archive);
}

void bookArchive::addSource(const std::string& name, void* sourcePointer, bool stored)
{
    auto* source = static_cast<zip_source_t*>(sourcePointer);
    if (source == nullptr) writeFailed();
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        writeFailed();
    }
    const zip_uint64_t entry = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, entry, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                                 stored ? 0 : compressionLevel) != 0)
        writeFailed();
    entries.push_back(entry);
}

void bookArchive::add(const std::string& name, std::string content, bool stored)
{
    contents.push_back(std::move(content));
    const std::string& kept = contents.back();
    addSource(name, zip_source_buffer(archive, kept.data(), kept.size(), 0), stored);
}

void bookArchive::add(const std::string& name, const spoolFile& spool, std::uint64_t offset, std::uint64_t length)
{
    parts.push_back(std::make_unique<spooledPart>());
    spooledPart& part = *parts.back();
    part.spool = &spool;
    part.offset = offset;
    part.length = length;
    addSource(name, zip_source_function(archive, readSpooledPart, &part), false);
}

void bookArchive::write(std::time_t modified)
{
    zip_uint16_t date = 0, time = 0;
    dosDateTime(modified, date, time);
    for (zip_uint64_t entry : entries)
        if (zip_file_set_dostime(archive, entry, time, date, 0) != 0) writeFailed();
    if (zip_close(archive) != 0) writeFailed();
    archive = nullptr;
}

void bookArchive::writeFailed()
{
    // Nothing is written under the output's name: libzip removes its
    // temporary file, and discarding forgets the rest.
    if (archive != nullptr) zip_discard(archive);
    archive = nullptr;
    throw runFailure(2, "Cannot write output file \"" + outputName + "\".");
}

}  // namespace quirn
