// Test stages for driving one filter: a source that plays back a list of
// lines, and sinks that record what reaches them, in order, in one journal.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pipeline/textComponent.h"

namespace quirn {
namespace harness {

class listSource : public textSource {
public:
    explicit listSource(std::vector<std::string> all, linePool* pool = nullptr)
        : textSource(pool), lines(std::move(all))
    {
    }
    std::string componentName() const override { return "listSource"; }
    bool get(std::string& line) override
    {
        if (next == lines.size()) return false;
        line = lines[next++];
        return true;
    }

private:
    std::vector<std::string> lines;
    std::size_t next = 0;
};

// Writes "NAME line" for every line and "NAME eof" for every end of input
// into a journal that several sinks may share, so that the order of events
// across destinations can be checked.
class recordingSink : public textSink {
public:
    recordingSink(std::string sinkName, std::vector<std::string>& sharedJournal)
        : name(std::move(sinkName)), journal(sharedJournal)
    {
    }
    std::string componentName() const override { return "recordingSink"; }
    void put(std::string line) override
    {
        journal.push_back(name + " " + line);
        lines.push_back(std::move(line));
        textSink::put(std::string());
    }
    void eof() override
    {
        journal.push_back(name + " eof");
        eofs++;
    }

    std::string name;
    std::vector<std::string>& journal;
    std::vector<std::string> lines;
    int eofs = 0;
};

// Sends INPUT through STAGE alone and returns what came out; the end of
// input must arrive exactly once.
inline std::vector<std::string> through(textComponent& stage, std::vector<std::string> input, int* eofs = nullptr)
{
    std::vector<std::string> journal;
    listSource source(std::move(input));
    recordingSink sink("out", journal);
    source | stage | sink;
    source.send();
    if (eofs != nullptr) *eofs = sink.eofs;
    return sink.lines;
}

}  // namespace harness
}  // namespace quirn
