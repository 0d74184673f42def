// A chain in two halves that work at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pipeline/diagnostics.h"
#include "pipeline/linePool.h"
#include "pipeline/textComponent.h"

namespace quirn {

// Runs the stages behind it on a thread of their own. Lines cross in
// batches, each with the number of the input line it was sent at, which the
// stages behind read as their source's line number; the messages of the
// stages before it (given upstreamLog()) cross in the same stream. The
// stages behind therefore see, and the run writes, every line and message
// in the order a run on one thread would. A failure behind the boundary
// stops the stages before it at their next batch, as it would have stopped
// them at once; a failure before it lets the stages behind finish what was
// sent, without the end of input, when the boundary goes: the stages behind
// must outlive it.
//
// The thread behind writes the line number the stages behind read with each
// line; it lives on a cache line of its own, and the fields of each thread
// on lines of their own: data of the thread before on the same cache line
// would slow both threads.
class alignas(64) threadBoundary final : public textFilter {
public:
    // The lines behind the boundary are made in room from BEHINDPOOL (if
    // any), which the stages behind fill with what they are done with; the
    // room of every line sent over goes back to the pool of the stages
    // before, on their thread.
    threadBoundary(diagnostics& log, linePool* behindPool);
    ~threadBoundary() override;
    std::string componentName() const override { return "threadBoundary"; }
    void put(std::string line) override;
    void setOutput(textComponent& destination) override;
    void eof() override;
    diagnostics& upstreamLog() { return upstream; }

private:
    // Lines and messages cross as bytes in one piece, so that each thread
    // keeps to memory of its own and the bytes go over in order.
    struct item {
        std::size_t end;
        std::int32_t line;
        bool message;
    };
    struct batch {
        std::string bytes;
        std::vector<item> items;
    };

    // Holds a message of the stages before the boundary until the stages
    // behind it have seen every line sent before it.
    class deferredLog : public diagnostics {
    public:
        explicit deferredLog(threadBoundary& boundary) : owner(&boundary) {}
        void write(const std::string& text) override;

    private:
        threadBoundary* owner;
    };

    // The source the stages behind report their messages against.
    class lineSource : public textSource {
    public:
        std::string componentName() const override { return "threadBoundary"; }
        bool get(std::string&) override { return false; }
        void setLine(std::int32_t line) { lineNumber = line; }
    };

    void add(const std::string& text, bool message);
    // Gives the batch being filled to the thread behind, starting it with
    // the first; LAST when no more follow, WITHEND when the input ended.
    void handOver(bool last, bool withEnd);
    void runBehind();
    // Hands the lines and messages of WORK to the stages behind.
    void deliver(const batch& work);

    diagnostics* log;
    alignas(64) deferredLog upstream;
    batch filling;

    alignas(64) std::mutex lock;
    std::condition_variable changed;
    std::deque<batch> queue;
    // Batches done with, kept with their room for the next ones.
    std::vector<batch> spare;
    bool finished = false;
    bool endOfInput = false;
    bool failedBehind = false;
    bool started = false;
    // No second thread could be started: the stages behind run on the
    // thread before, a batch at a time.
    bool alone = false;
    std::exception_ptr failure;
    std::thread behind;

    alignas(64) lineSource behindSource;
    // Read by the thread behind alone, and handed to the stages behind.
    linePool* behindRoom;
};

}  // namespace quirn
