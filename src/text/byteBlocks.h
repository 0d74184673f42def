// Sixteen bytes of a line at a time, for the scans that look at every byte
// of every line: most blocks of ordinary text hold nothing a stage looks
// for, and pass with a few vector operations. Written with the compiler's
// vector extensions, so that it builds on every target (as plain code where
// there is no vector unit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quirn {
namespace byteBlocks {

constexpr std::size_t width = 16;

typedef unsigned char block __attribute__((vector_size(16)));
// What a comparison of blocks gives: each lane all ones or all zeros.
typedef signed char mask __attribute__((vector_size(16)));

inline block load(const unsigned char* bytes)
{
    block v;
    std::memcpy(&v, bytes, width);
    return v;
}

inline block splat(unsigned char b)
{
    return block{} + b;
}

inline bool any(mask lanes)
{
    std::uint64_t low, high;
    std::memcpy(&low, &lanes, 8);
    std::memcpy(&high, reinterpret_cast<const unsigned char*>(&lanes) + 8, 8);
    return (low | high) != 0;
}

// The index of the first lane set in LANES, which has one.
inline std::size_t first(mask lanes)
{
    std::uint64_t low, high;
    std::memcpy(&low, &lanes, 8);
    std::memcpy(&high, reinterpret_cast<const unsigned char*>(&lanes) + 8, 8);
    if (low != 0) return static_cast<std::size_t>(__builtin_ctzll(low)) / 8;
    return 8 + static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
}

// The first position from FROM on, before N, at which MARK(here, next)
// sets a lane, or N. MARK gets the block at a position and the block one
// byte later; beyond N both read as FILLER, which MARK must not mark.
template <class Mark>
std::size_t find(const unsigned char* bytes, std::size_t from, std::size_t n, unsigned char filler, Mark mark)
{
    std::size_t i = from;
    for (; i + width + 1 <= n; i += width) {
        const mask found = mark(load(bytes + i), load(bytes + i + 1));
        if (any(found)) return i + first(found);
    }
    if (i >= n) return n;
    unsigned char tail[2 * width];
    std::memset(tail, filler, sizeof tail);
    std::memcpy(tail, bytes + i, n - i);
    const mask found = mark(load(tail), load(tail + 1));
    if (!any(found)) return n;
    const std::size_t at = i + first(found);
    return at < n ? at : n;
}

}  // namespace byteBlocks
}  // namespace quirn
