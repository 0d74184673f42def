#include "pipeline/threadBoundary.h"

#include <system_error>
#include <utility>

namespace quirn {

namespace {

// A batch goes when it holds this many lines or bytes; this many batches
// may wait, so that what is held stays small whatever the input.
constexpr std::size_t batchLines = 8192;
constexpr std::size_t batchBytes = std::size_t(1) << 18;
constexpr std::size_t waitingBatches = 2;

}  // namespace

void threadBoundary::deferredLog::write(const std::string& text)
{
    owner->add(text, true);
}

threadBoundary::threadBoundary(diagnostics& messages, linePool* behindPool)
    : log(&messages), upstream(*this), behindRoom(behindPool)
{
    filling.bytes.reserve(batchBytes);
}

threadBoundary::~threadBoundary()
{
    // Joined already, or nothing was ever sent.
    if (finished || (!started && filling.items.empty())) return;
    // The stages before stopped without an end of input: the stages behind
    // still see what was sent.
    try {
        handOver(true, false);
    } catch (...) {
        // The first failure is the one reported.
    }
    if (behind.joinable()) behind.join();
}

void threadBoundary::setOutput(textComponent& destination)
{
    output = &destination;
    setSourceOf(destination, &behindSource);
    setRoomOf(destination, behindRoom);
}

void threadBoundary::put(std::string line)
{
    add(line, false);
    giveBackRoom(room, line);
}

void threadBoundary::add(const std::string& text, bool message)
{
    // The stages behind have had their end of input (the body ended before
    // the text did) and their thread is joined: a message about a later
    // line, or one at the end of the run, goes out at once, in its order.
    if (finished) {
        if (message) log->write(text);
        return;
    }
    filling.bytes += text;
    filling.items.push_back({filling.bytes.size(), getSourceLineNumber(), message});
    if (filling.items.size() >= batchLines || filling.bytes.size() >= batchBytes) handOver(false, false);
}

void threadBoundary::eof()
{
    handOver(true, true);
}

void threadBoundary::handOver(bool last, bool withEnd)
{
    if (!started) {
        started = true;
        try {
            behind = std::thread([this] { runBehind(); });
        } catch (const std::system_error&) {
            // No thread to be had: the stages behind run on this one.
            alone = true;
        }
    }
    if (alone) {
        // Taken out first: a failure behind must not see the batch again
        // when the boundary goes.
        batch work;
        std::swap(work, filling);
        if (last) finished = true;
        deliver(work);
        if (last && withEnd) output->eof();
        work.bytes.clear();
        work.items.clear();
        std::swap(work, filling);
        return;
    }
    bool stop = false;
    batch next;
    {
        std::unique_lock<std::mutex> guard(lock);
        if (!last) changed.wait(guard, [this] { return queue.size() < waitingBatches || failedBehind; });
        stop = failedBehind;
        if (!stop && !filling.items.empty()) queue.push_back(std::move(filling));
        if (last || stop) {
            finished = true;
            endOfInput = withEnd && !stop;
        }
        if (!spare.empty()) {
            next = std::move(spare.back());
            spare.pop_back();
        }
    }
    changed.notify_all();
    filling = std::move(next);
    filling.bytes.reserve(batchBytes);
    if (last || stop) {
        behind.join();
        if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
    }
}

void threadBoundary::deliver(const batch& work)
{
    std::size_t begin = 0;
    for (const item& entry : work.items) {
        const char* bytes = work.bytes.data() + begin;
        const std::size_t length = entry.end - begin;
        begin = entry.end;
        std::string text = lineWithRoom(behindRoom, length);
        text.append(bytes, length);
        if (entry.message) {
            log->write(text);
        } else {
            behindSource.setLine(entry.line);
            output->put(std::move(text));
        }
    }
}

void threadBoundary::runBehind()
{
    try {
        batch work;
        for (;;) {
            bool done = false;
            bool withEnd = false;
            {
                std::unique_lock<std::mutex> guard(lock);
                if (!work.items.empty()) {
                    work.bytes.clear();
                    work.items.clear();
                    spare.push_back(std::move(work));
                    work = batch();
                }
                changed.wait(guard, [this] { return !queue.empty() || finished; });
                if (!queue.empty()) {
                    work = std::move(queue.front());
                    queue.pop_front();
                } else {
                    done = true;
                    withEnd = endOfInput;
                }
            }
            changed.notify_all();
            if (done) {
                if (withEnd) output->eof();
                return;
            }
            deliver(work);
        }
    } catch (...) {
        {
            std::lock_guard<std::mutex> guard(lock);
            failure = std::current_exception();
            failedBehind = true;
        }
        changed.notify_all();
    }
}

}  // namespace quirn
