#include "epub/bookArchive.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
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

void spoolFile::writeFailed() const
{
    throw runFailure(2, "Cannot write output file \"" + outputName + "\".");
}

struct bookArchive::spooledPart {
    const spoolFile* spool;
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
