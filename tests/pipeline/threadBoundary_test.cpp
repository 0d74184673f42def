// The two-thread chain: lines, line numbers and messages in the order of a
// run on one thread, and failures on either side.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../conditioning/stageHarness.h"
#include "pipeline/diagnostics.h"
#include "pipeline/threadBoundary.h"

using namespace quirn;

namespace {

// Before the boundary: a message for every line holding "m", a held line
// let go two lines later (as the body parser holds a possible heading), and
// a failure at a line saying "fail before".
class holdingFilter : public textFilter {
public:
    explicit holdingFilter(diagnostics& messages) : log(&messages) {}
    std::string componentName() const override { return "holdingFilter"; }
    void put(std::string line) override
    {
        if (line == "fail before") throw runFailure(2, "before");
        if (line.find('m') != std::string::npos) issueMessage("upstream " + line, *log);
        held.push_back(std::move(line));
        if (held.size() == 3) {
            emit(held.front(), nullptr);
            held.erase(held.begin());
        }
    }
    void eof() override
    {
        for (std::string& line : held) emit(line, nullptr);
        log->message("upstream end");
        textFilter::eof();
    }

private:
    diagnostics* log;
    std::vector<std::string> held;
};

// Behind the boundary: a message for every line, against the source's line
// number, and a failure at "fail behind"; the room of each line goes back
// to the pool the chain handed it, where there is one, as the output sink
// gives it back.
class writingSink : public textSink {
public:
    explicit writingSink(diagnostics& messages) : log(&messages) {}
    std::string componentName() const override { return "writingSink"; }
    void put(std::string line) override
    {
        if (line == "fail behind") throw runFailure(3, "behind");
        issueMessage("downstream " + line, *log);
        lineNumber++;
        if (room != nullptr) room->giveBack(std::move(line));
    }
    void eof() override { log->message("downstream end"); }

private:
    diagnostics* log;
};

std::vector<std::string> sampleLines(std::size_t count)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; i++)
        lines.push_back((i % 7 == 0 ? "m" : "line ") + std::string(i % 300, 'x') + std::to_string(i));
    return lines;
}

struct runResult {
    std::string messages;
    int status = 0;
};

runResult runChain(const std::vector<std::string>& lines, bool twoThreads)
{
    std::ostringstream err;
    diagnostics log(err);
    runResult result;
    try {
        // The stages behind outlive the boundary, whose end lets them
        // finish what was sent.
        // With two threads, the room of the lines is reused on both sides.
        linePool sent, made;
        writingSink sink(log);
        threadBoundary boundary(log, &made);
        harness::listSource source(lines, twoThreads ? &sent : nullptr);
        holdingFilter holding(twoThreads ? boundary.upstreamLog() : log);
        if (twoThreads)
            source | holding | boundary | sink;
        else
            source | holding | sink;
        source.send();
    } catch (const runFailure& failure) {
        result.status = failure.status();
        log.message(failure.what());
    }
    result.messages = err.str();
    return result;
}

TEST(ThreadBoundaryTest, WritesWhatARunOnOneThreadWrites)
{
    // Many batches, by count and by size.
    const std::vector<std::string> lines = sampleLines(40000);
    const runResult one = runChain(lines, false);
    const runResult two = runChain(lines, true);
    EXPECT_EQ(0, two.status);
    EXPECT_EQ(one.messages, two.messages);
    EXPECT_NE(std::string::npos, two.messages.find("39999: upstream m" + std::string(98, 'x') + "39998\n"));
    EXPECT_NE(std::string::npos, two.messages.find("upstream end\ndownstream end\n"));
}

TEST(ThreadBoundaryTest, FailuresOnEitherSideEndTheRunAsOnOneThread)
{
    for (const char* failing : {"fail behind", "fail before"}) {
        for (std::size_t at : {0u, 5u, 3000u, 20000u}) {
            std::vector<std::string> lines = sampleLines(25000);
            lines[at] = failing;
            const runResult one = runChain(lines, false);
            const runResult two = runChain(lines, true);
            EXPECT_NE(0, two.status) << failing << " at " << at;
            EXPECT_EQ(one.status, two.status) << failing << " at " << at;
            EXPECT_EQ(one.messages, two.messages) << failing << " at " << at;
        }
    }
}

}  // namespace
