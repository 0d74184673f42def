// Room for lines, kept for reuse: the stage that is done with a line hands
// its buffer back, and the source fills it with a later line, so that the
// lines of one thread do not each take memory of their own.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace quirn {

// Each pool serves one thread; pools of two threads side by side would
// share a cache line, and every line would move it between the processors.
class alignas(64) linePool {
public:
    linePool() { kept.reserve(keptLines); }
    linePool(const linePool&) = delete;
    linePool& operator=(const linePool&) = delete;

    // The room a line is made with at least, where it is made anew: lines
    // of most texts fit it, so that room kept for one fits the next.
    static constexpr std::size_t lineRoom = 256;

    // An empty line with room kept from an earlier one, or a new one.
    std::string take()
    {
        if (kept.empty()) return std::string();
        std::string line = std::move(kept.back());
        kept.pop_back();
        return line;
    }
    // Keeps the room of LINE; the room of a short or a long line, or more
    // than the pool holds, goes back to the allocator.
    void giveBack(std::string&& line)
    {
        if (kept.size() >= keptLines || line.capacity() < smallestKept || line.capacity() > largestKept) return;
        line.clear();
        kept.push_back(std::move(line));
    }

private:
    static constexpr std::size_t keptLines = 64;
    static constexpr std::size_t smallestKept = 64;
    static constexpr std::size_t largestKept = 1024;
    std::vector<std::string> kept;
};

// An empty line with room for NEEDED bytes: room kept in POOL (if any) where
// it is large enough, else room made anew for NEEDED bytes or the room of
// most lines, whichever is more.
inline std::string lineWithRoom(linePool* pool, std::size_t needed)
{
    std::string line = pool != nullptr ? pool->take() : std::string();
    if (line.capacity() < needed) line.reserve(needed > linePool::lineRoom ? needed : linePool::lineRoom);
    return line;
}

// Hands the room of LINE, which the caller is done with, back to POOL (if
// any). LINE may have been moved on already: it is made empty either way.
inline void giveBackRoom(linePool* pool, std::string& line)
{
    line.clear();
    if (pool != nullptr) pool->giveBack(std::move(line));
}

}  // namespace quirn
