// Sixteen bytes of a line at a time, for the scans that look at every byte
// of every line: most blocks of ordinary text hold nothing a stage looks
// for, and pass with a few vector operations. Written with the compiler's
// vector extensions, so that it builds on every target (as plain code where
// there is no vector unit).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)

// One bit for each lane of LANES, the first lane in the lowest: a single
// instruction where the vector unit has it.
inline unsigned laneBits(mask lanes)
{
    __m128i v;
    std::memcpy(&v, &lanes, width);
    return static_cast<unsigned>(_mm_movemask_epi8(v));
}

inline bool any(mask lanes)
{
    return laneBits(lanes) != 0;
}

// The index of the first lane set in LANES, which has one.
inline std::size_t first(mask lanes)
{
    return static_cast<std::size_t>(__builtin_ctz(laneBits(lanes)));
}

#else

// The two halves of a block as words, the first lane in the first; the
// scans below read a block's lanes through them.
inline void halves(const void* v, std::uint64_t& low, std::uint64_t& high)
{
    std::memcpy(&low, v, 8);
    std::memcpy(&high, static_cast<const unsigned char*>(v) + 8, 8);
}

inline bool any(mask lanes)
{
    std::uint64_t low, high;
    halves(&lanes, low, high);
    return (low | high) != 0;
}

// Whether the first lane of a half lies in its low byte.
constexpr bool littleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The index of the first lane set in LANES, which has one.
inline std::size_t first(mask lanes)
{
    std::uint64_t low, high;
    halves(&lanes, low, high);
    const std::uint64_t half = low != 0 ? low : high;
    const int bit = littleEndian ? __builtin_ctzll(half) : __builtin_clzll(half);
    return (low != 0 ? 0 : 8) + static_cast<std::size_t>(bit) / 8;
}

#endif

// HERE moved one lane down, with FILLER in its last lane: the block one
// byte later, for the last block of a line. One shift of the whole block.
inline block following(block here, unsigned char filler)
{
    const block last = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, filler};
    return __builtin_shufflevector(here, block{}, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) | last;
}

// The first position from FROM on, before N, at which MARK(here, next)
// sets a lane, or N. MARK gets the block at a position and the block one
// byte later; beyond N both read as FILLER, which MARK must not mark.
// Nothing before FROM or from N on is read, but for the last block of a
// line of a block or more, which is read whole and its lanes before FROM
// set aside.
template <class Mark>
std::size_t find(const unsigned char* bytes, std::size_t from, std::size_t n, unsigned char filler, Mark mark)
{
    std::size_t i = from;
    for (; i + width <= n; i += width) {
        const block here = load(bytes + i);
        const mask found = mark(here, i + width < n ? load(bytes + i + 1) : following(here, filler));
        if (any(found)) return i + first(found);
    }
    if (i >= n) return n;
    if (n >= width) {
        const std::size_t base = n - width;
        const block lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const block here = load(bytes + base);
        const mask found = mark(here, following(here, filler)) & (lanes >= splat(static_cast<unsigned char>(i - base)));
        return any(found) ? base + first(found) : n;
    }
    unsigned char tail[width];
    std::memset(tail, filler, sizeof tail);
    std::memcpy(tail, bytes + i, n - i);
    const block here = load(tail);
    const mask found = mark(here, following(here, filler));
    if (!any(found)) return n;
    const std::size_t at = i + first(found);
    return at < n ? at : n;
}

}  // namespace byteBlocks
}  // namespace quirn
