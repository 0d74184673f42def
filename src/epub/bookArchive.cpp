#include "epub/bookArchive.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "pipeline/diagnostics.h"

namespace quirn {

namespace {

constexpr std::size_t spoolBufferSize = 1 << 20;

// Deflate at its fastest level: a book of text still shrinks to about half,
// and the archive is written at several times the speed of the default.
// The spooled parts are deflated here as libzip would deflate them: raw
// deflate, the largest window and the most memory.
constexpr zip_uint32_t compressionLevel = 1;
constexpr int windowBits = 15;
constexpr int memoryLevel = 9;
// What a compressing thread reads and writes at a time.
constexpr std::size_t deflateChunk = std::size_t(1) << 18;
// A part up to this size is deflated in one piece, by libdeflate, at about
// twice zlib's speed and a little smaller; a larger one (a book without
// chapters, long notes) streams through zlib, so that memory stays bounded.
constexpr std::size_t wholePartLimit = std::size_t(1) << 20;
// The two bits of an entry's header that name how hard deflate tried.
constexpr zip_uint16_t deflateLevelFlags = 0x0006;
constexpr zip_uint16_t fastDeflateFlags = 0x0004;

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

long long spoolFile::readAhead(std::uint64_t offset, void* data, std::size_t length)
{
    if (offset < aheadStart || offset >= aheadStart + ahead.size()) {
        // Parts are read in the order they were spooled: read on from here.
        ahead.resize(aheadSize);
        const long long got = read(offset, ahead.data(), ahead.size());
        ahead.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        aheadStart = offset;
        if (got <= 0) return got;
    }
    const std::size_t from = static_cast<std::size_t>(offset - aheadStart);
    const std::size_t count = std::min(length, ahead.size() - from);
    std::memcpy(data, ahead.data() + from, count);
    return static_cast<long long>(count);
}

void spoolFile::writeFailed() const
{
    throw runFailure(2, "Cannot write output file \"" + outputName + "\".");
}

struct bookArchive::spooledPart {
    spoolFile* spool;
    std::uint64_t offset;
    std::uint64_t length;
    // Once deflated: SPOOL, OFFSET and LENGTH are those of the deflated
    // bytes, SIZE and CRC those of the part itself.
    bool deflated = false;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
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
        long long got = -1;
        // Nothing may be thrown through libzip.
        try {
            got = part.spool->readAhead(part.offset + part.position, data, wanted);
        } catch (...) {
            zip_error_set(&part.error, ZIP_ER_MEMORY, 0);
            return -1;
        }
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
        if (part.deflated) {
            // Already compressed: libzip copies the bytes as they are.
            stat->valid |=
                ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
            stat->size = part.size;
            stat->comp_size = part.length;
            stat->comp_method = ZIP_CM_DEFLATE;
            stat->crc = part.crc;
            stat->encryption_method = ZIP_EM_NONE;
        } else {
            stat->valid |= ZIP_STAT_SIZE;
            stat->size = part.length;
        }
        return sizeof(*stat);
    }
    case ZIP_SOURCE_GET_FILE_ATTRIBUTES: {
        auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &part.error);
        if (attributes == nullptr) return -1;
        // The entry's header names the deflate level as libzip would
        // name its own: "fast".
        if (part.deflated) {
            attributes->valid |= ZIP_FILE_ATTRIBUTES_GENERAL_PURPOSE_BIT_FLAGS;
            attributes->general_purpose_bit_flags = fastDeflateFlags;
            attributes->general_purpose_bit_mask = deflateLevelFlags;
        }
        return sizeof(*attributes);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&part.error, data, length);
    case ZIP_SOURCE_FREE: return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_GET_FILE_ATTRIBUTES, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&part.error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

}  // namespace

// The archive's file as libzip writes it: into a temporary file beside the
// output, renamed into place when libzip commits it. libzip writes each
// entry's header twice, the second time after its data, and moves to and fro
// to do so; the bytes gather in a buffer that takes those moves in memory,
// and reach the file in large writes.
class bookArchive::archiveFile {
public:
    explicit archiveFile(const std::string& output) : outputName(output) { zip_error_init(&error); }
    ~archiveFile()
    {
        discard();
        zip_error_fini(&error);
    }
    archiveFile(const archiveFile&) = delete;
    archiveFile& operator=(const archiveFile&) = delete;

    // libzip's callback: nothing may be thrown through libzip, so a
    // failure to get memory is an error libzip reports as a write failure.
    static zip_int64_t command(void* state, void* data, zip_uint64_t length, zip_source_cmd_t which) noexcept
    {
        auto& file = *static_cast<archiveFile*>(state);
        try {
            return file.run(data, length, which);
        } catch (...) {
            return file.fail(ZIP_ER_MEMORY, 0);
        }
    }

private:
    static constexpr std::size_t bufferSize = std::size_t(1) << 20;

    zip_int64_t fail(int code, int system)
    {
        zip_error_set(&error, code, system);
        return -1;
    }

    zip_int64_t run(void* data, zip_uint64_t length, zip_source_cmd_t which)
    {
        switch (which) {
        // The archive is always made anew: there is nothing to read.
        case ZIP_SOURCE_STAT: return fail(ZIP_ER_READ, ENOENT);
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_READ:
        case ZIP_SOURCE_TELL: return 0;
        case ZIP_SOURCE_SEEK: {
            const zip_int64_t at = zip_source_seek_compute_offset(0, 0, data, length, &error);
            return at < 0 ? -1 : 0;
        }
        case ZIP_SOURCE_BEGIN_WRITE: return begin();
        case ZIP_SOURCE_WRITE: return write(static_cast<const char*>(data), static_cast<std::size_t>(length));
        case ZIP_SOURCE_SEEK_WRITE: {
            const zip_int64_t at = zip_source_seek_compute_offset(position, end(), data, length, &error);
            if (at < 0) return -1;
            position = static_cast<std::uint64_t>(at);
            return 0;
        }
        case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(position);
        case ZIP_SOURCE_COMMIT_WRITE: return commit();
        case ZIP_SOURCE_ROLLBACK_WRITE: discard(); return 0;
        case ZIP_SOURCE_REMOVE:
            if (::unlink(outputName.c_str()) != 0 && errno != ENOENT) return fail(ZIP_ER_REMOVE, errno);
            return 0;
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&error, data, length);
        case ZIP_SOURCE_FREE: return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(
                ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_REMOVE, -1);
        default: return fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    // The temporary file, made as the output would be: a file replaced
    // keeps its permissions, a new one gets those the umask allows.
    zip_int64_t begin()
    {
        discard();
        struct stat existing {};
        const bool replaces = ::stat(outputName.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
        const mode_t mode = replaces ? (existing.st_mode & 07777) : 0666;
        std::random_device random;
        for (int attempt = 0; attempt < 100; attempt++) {
            char suffix[8];
            std::snprintf(suffix, sizeof suffix, ".%06x", random() & 0xFFFFFFu);
            std::string name = outputName + suffix;
            descriptor = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (descriptor >= 0) {
                temporaryName = std::move(name);
                if (replaces && ::fchmod(descriptor, mode) != 0) {
                    const int cause = errno;
                    discard();
                    return fail(ZIP_ER_TMPOPEN, cause);
                }
                buffer.resize(bufferSize);
                bufferStart = position = written = 0;
                used = 0;
                return 0;
            }
            if (errno != EEXIST) break;
        }
        return fail(ZIP_ER_TMPOPEN, errno);
    }

    std::uint64_t end() const { return std::max(written, bufferStart + used); }

    zip_int64_t write(const char* data, std::size_t length)
    {
        if (descriptor < 0) return fail(ZIP_ER_INTERNAL, 0);
        const bool inBuffer = position >= bufferStart && position <= bufferStart + used &&
                              position - bufferStart + length <= buffer.size();
        if (!inBuffer) {
            if (!drain()) return -1;
            bufferStart = position;
            if (length >= buffer.size()) {
                if (!writeAt(position, data, length)) return -1;
                position += length;
                bufferStart = position;
                return static_cast<zip_int64_t>(length);
            }
        }
        const std::size_t at = static_cast<std::size_t>(position - bufferStart);
        std::memcpy(buffer.data() + at, data, length);
        used = std::max(used, at + length);
        position += length;
        return static_cast<zip_int64_t>(length);
    }

    bool writeAt(std::uint64_t offset, const char* data, std::size_t length)
    {
        while (length > 0) {
            const ssize_t done = ::pwrite(descriptor, data, length, static_cast<off_t>(offset));
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) {
                zip_error_set(&error, ZIP_ER_WRITE, done < 0 ? errno : ENOSPC);
                return false;
            }
            data += done;
            offset += static_cast<std::uint64_t>(done);
            length -= static_cast<std::size_t>(done);
            written = std::max(written, offset);
        }
        return true;
    }

    bool drain()
    {
        if (used == 0) return true;
        const bool done = writeAt(bufferStart, buffer.data(), used);
        bufferStart += used;
        used = 0;
        return done;
    }

    zip_int64_t commit()
    {
        if (descriptor < 0) return fail(ZIP_ER_INTERNAL, 0);
        if (!drain()) return -1;
        const int closed = ::close(descriptor);
        descriptor = -1;
        if (closed != 0) return fail(ZIP_ER_CLOSE, errno);
        if (::rename(temporaryName.c_str(), outputName.c_str()) != 0) return fail(ZIP_ER_RENAME, errno);
        temporaryName.clear();
        buffer = std::vector<char>();
        return 0;
    }

    // Forgets what was written: no temporary file stays behind.
    void discard()
    {
        if (descriptor >= 0) ::close(descriptor);
        descriptor = -1;
        if (!temporaryName.empty()) ::unlink(temporaryName.c_str());
        temporaryName.clear();
    }

    std::string outputName;
    std::string temporaryName;
    int descriptor = -1;
    std::vector<char> buffer;
    // The buffer holds USED bytes of the file from BUFFERSTART on; WRITTEN
    // is how far the file itself reaches.
    std::uint64_t bufferStart = 0;
    std::size_t used = 0;
    std::uint64_t written = 0;
    std::uint64_t position = 0;
    zip_error_t error;
};

bookArchive::bookArchive(const std::string& output) : outputName(output)
{
    int error = 0;
    // Truncation leaves an existing file alone until the new one replaces it.
    // libzip's own opening of the name says whether it can be an archive;
    // the archive itself is written through a file of quirn's.
    zip* probe = zip_open(outputName.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (probe == nullptr) cannotOpen(outputName);
    zip_discard(probe);
    file = std::make_unique<archiveFile>(outputName);
    zip_error_t opening;
    zip_error_init(&opening);
    zip_source_t* source = zip_source_function_create(archiveFile::command, file.get(), &opening);
    if (source != nullptr) {
        archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &opening);
        if (archive == nullptr) zip_source_free(source);
    }
    zip_error_fini(&opening);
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

void bookArchive::add(const std::string& name, spoolFile& spool, std::uint64_t offset, std::uint64_t length)
{
    parts.push_back(std::make_unique<spooledPart>());
    spooledPart& part = *parts.back();
    part.spool = &spool;
    part.offset = offset;
    part.length = length;
    addSource(name, zip_source_function(archive, readSpooledPart, &part), false);
}

namespace {

// What one compressing thread works with: zlib's stream for large parts,
// libdeflate's compressor for the others, and their buffers.
struct deflater {
    z_stream stream{};
    bool streamReady = false;
    libdeflate_compressor* whole = nullptr;
    std::vector<unsigned char> in, out;

    deflater()
    {
        streamReady = deflateInit2(&stream, static_cast<int>(compressionLevel), Z_DEFLATED, -windowBits, memoryLevel,
                                   Z_DEFAULT_STRATEGY) == Z_OK;
        whole = libdeflate_alloc_compressor(static_cast<int>(compressionLevel));
    }
    ~deflater()
    {
        if (streamReady) deflateEnd(&stream);
        if (whole != nullptr) libdeflate_free_compressor(whole);
    }
    deflater(const deflater&) = delete;
    deflater& operator=(const deflater&) = delete;
    bool ready() const { return streamReady && whole != nullptr; }

    // Deflates LENGTH bytes of FROM at OFFSET onto the end of TO as raw
    // deflate; the part's CRC goes to CRC. False when the part could not be
    // read or compression failed; a spool that cannot be written throws.
    bool part(const spoolFile& from, std::uint64_t offset, std::uint64_t length, spoolFile& to, std::uint32_t& crc)
    {
        return length <= wholePartLimit ? inOnePiece(from, offset, static_cast<std::size_t>(length), to, crc)
                                        : streamed(from, offset, length, to, crc);
    }

private:
    bool inOnePiece(const spoolFile& from, std::uint64_t offset, std::size_t length, spoolFile& to, std::uint32_t& crc)
    {
        in.resize(std::max(in.size(), length));
        for (std::size_t done = 0; done < length;) {
            const long long got = from.read(offset + done, in.data() + done, length - done);
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        out.resize(std::max(out.size(), libdeflate_deflate_compress_bound(whole, length)));
        const std::size_t size = libdeflate_deflate_compress(whole, in.data(), length, out.data(), out.size());
        if (size == 0) return false;
        crc = libdeflate_crc32(0, in.data(), length);
        to.append(std::string_view(reinterpret_cast<const char*>(out.data()), size));
        return true;
    }

    bool streamed(const spoolFile& from, std::uint64_t offset, std::uint64_t length, spoolFile& to, std::uint32_t& crc)
    {
        if (deflateReset(&stream) != Z_OK) return false;
        in.resize(std::max(in.size(), deflateChunk));
        out.resize(std::max(out.size(), deflateChunk));
        uLong sum = crc32(0, nullptr, 0);
        std::uint64_t done = 0;
        int flush = Z_NO_FLUSH;
        do {
            const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, deflateChunk));
            if (wanted > 0) {
                const long long got = from.read(offset + done, in.data(), wanted);
                if (got <= 0) return false;
                done += static_cast<std::uint64_t>(got);
                sum = crc32(sum, in.data(), static_cast<uInt>(got));
                stream.next_in = in.data();
                stream.avail_in = static_cast<uInt>(got);
            }
            if (done == length) flush = Z_FINISH;
            int status;
            do {
                stream.next_out = out.data();
                stream.avail_out = static_cast<uInt>(deflateChunk);
                status = deflate(&stream, flush);
                if (status == Z_STREAM_ERROR) return false;
                to.append(std::string_view(reinterpret_cast<const char*>(out.data()), deflateChunk - stream.avail_out));
            } while (stream.avail_out == 0);
        } while (flush != Z_FINISH);
        crc = static_cast<std::uint32_t>(sum);
        return true;
    }
};

}  // namespace

void bookArchive::deflateParts(int workers)
{
    if (parts.empty()) return;
    const std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(std::max(workers, 1)), parts.size());
    // One spool per thread, made here so that a failure to make one ends
    // the run before any thread starts.
    std::vector<spoolFile*> targets;
    for (std::size_t k = 0; k < threads; k++) {
        deflated.push_back(std::make_unique<spoolFile>(outputName));
        targets.push_back(deflated.back().get());
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    // Each thread takes the next part not yet taken; a part is deflated
    // alone, so the bytes do not depend on which thread takes it.
    auto work = [&](spoolFile& target) {
        try {
            deflater compress;
            if (!compress.ready()) {
                failed = true;
                return;
            }
            for (std::size_t i = next++; i < parts.size() && !failed; i = next++) {
                spooledPart& part = *parts[i];
                const std::uint64_t start = target.size();
                std::uint32_t crc = 0;
                if (!compress.part(*part.spool, part.offset, part.length, target, crc)) {
                    failed = true;
                    break;
                }
                part.size = part.length;
                part.crc = crc;
                part.spool = &target;
                part.offset = start;
                part.length = target.size() - start;
                part.deflated = true;
            }
        } catch (...) {
            // The spool could not be written: the book cannot be made.
            failed = true;
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t k = 1; k < threads; k++) {
        try {
            helpers.emplace_back(work, std::ref(*targets[k]));
        } catch (const std::system_error&) {
            // Fewer threads take the same parts.
            break;
        }
    }
    work(*targets[0]);
    for (std::thread& helper : helpers) helper.join();
    if (failed) writeFailed();
    for (spoolFile* target : targets) target->flush();
}

void bookArchive::write(std::time_t modified, int workers)
{
    deflateParts(workers);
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
