// A book's identifier, made from its text: the same tagged lines always
// give the same UUID.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace quirn {

// A chain of name-based (SHA-1) UUIDs over the lines, taken a chunk at a
// time: each chunk is the name of a UUID whose namespace is the UUID of the
// chunks before it, and the first namespace is the UUID of the program's
// web page. The lines are hashed as they come, not gathered.
class bookIdentifier {
public:
    bookIdentifier();
    ~bookIdentifier();
    bookIdentifier(const bookIdentifier&) = delete;
    bookIdentifier& operator=(const bookIdentifier&) = delete;

    void add(const std::string& line);
    // "urn:uuid:" and the UUID of everything added, the last chunk closed.
    std::string text();

    // A chunk closes once it holds this many bytes; a line as long is a
    // chunk of its own.
    static constexpr std::size_t chunkSize = std::size_t(1) << 16;

private:
    struct hashState;
    void open();
    void close();
    void update(const void* data, std::size_t length);

    std::unique_ptr<hashState> state;
    unsigned char digest[16];
    // The bytes of the chunk being hashed; none while no chunk is open.
    std::size_t chunkLength = 0;
};

}  // namespace quirn
