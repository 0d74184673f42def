#include "epub/bookIdentifier.h"

#include <openssl/evp.h>
#include <uuid/uuid.h>

#include <cstring>

#include "pipeline/check.h"

namespace quirn {

// OpenSSL's SHA-1, several times the speed of the one behind libuuid's
// name-based UUIDs, with the same result.
struct bookIdentifier::hashState {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~hashState() { EVP_MD_CTX_free(context); }
};

bookIdentifier::bookIdentifier() : state(std::make_unique<hashState>())
{
    QUIRN_ASSERT(state->context != nullptr);
    static_assert(sizeof digest == sizeof(uuid_t), "the digest is a UUID");
    const char* const home = "https://quirn.example.org/";
    uuid_generate_sha1(digest, *uuid_get_template("url"), home, std::strlen(home));
}

bookIdentifier::~bookIdentifier() = default;

void bookIdentifier::update(const void* data, std::size_t length)
{
    const int done = EVP_DigestUpdate(state->context, data, length);
    QUIRN_ASSERT(done == 1);
}

void bookIdentifier::open()
{
    const int done = EVP_DigestInit_ex(state->context, EVP_sha1(), nullptr);
    QUIRN_ASSERT(done == 1);
    update(digest, sizeof digest);
}

// The chunk's name-based UUID (version 5, the variant of RFC 4122) is the
// namespace of the next.
void bookIdentifier::close()
{
    // An empty chunk is hashed too: the name of the last UUID may be empty.
    if (chunkLength == 0) open();
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const int done = EVP_DigestFinal_ex(state->context, hash, &length);
    QUIRN_ASSERT(done == 1 && length >= sizeof digest);
    std::memcpy(digest, hash, sizeof digest);
    digest[6] = static_cast<unsigned char>((digest[6] & 0x0F) | 0x50);
    digest[8] = static_cast<unsigned char>((digest[8] & 0x3F) | 0x80);
    chunkLength = 0;
}

void bookIdentifier::add(const std::string& line)
{
    if (line.size() >= chunkSize) {
        if (chunkLength > 0) close();
        open();
        update(line.data(), line.size());
        chunkLength = line.size();
        close();
        return;
    }
    if (chunkLength == 0) open();
    update(line.data(), line.size());
    update("\n", 1);
    chunkLength += line.size() + 1;
    if (chunkLength >= chunkSize) close();
}

std::string bookIdentifier::text()
{
    close();
    char text[37];
    uuid_unparse_lower(digest, text);
    return std::string("urn:uuid:") + text;
}

}  // namespace quirn
