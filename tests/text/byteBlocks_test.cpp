#include <random>
#include <string>

#include <gtest/gtest.h>

#include "text/byteBlocks.h"

namespace quirn {
namespace {

const unsigned char* bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The search against a byte-by-byte reading, at every start and length up
// to past two blocks: the whole blocks, the last block read whole, and the
// short line copied.
TEST(ByteBlocksTest, ScansAgreeWithAByteLoopAtEveryStartAndLength)
{
    std::mt19937 random(7);
    const std::string alphabet = "ab  Z9,'.-_[\x01\x7f\xe9\\";
    for (int round = 0; round < 40; round++) {
        std::string line;
        for (int i = 0; i < 40; i++) line += alphabet[random() % alphabet.size()];
        for (std::size_t n = 0; n <= line.size(); n++) {
            for (std::size_t from = 0; from <= n; from++) {
                std::size_t doubled = from;
                while (doubled < n && !(line[doubled] == ' ' && doubled + 1 < n && line[doubled + 1] == ' ')) doubled++;
                EXPECT_EQ(doubled, byteBlocks::find(bytes(line), from, n, 'A',
                                                    [](byteBlocks::block here, byteBlocks::block next) {
                                                        return (here == byteBlocks::splat(' ')) &
                                                               (next == byteBlocks::splat(' '));
                                                    }))
                    << line.substr(0, n) << " from " << from;
            }
        }
    }
}

}  // namespace
}  // namespace quirn
