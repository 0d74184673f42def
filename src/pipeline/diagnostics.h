// Where every message of a run goes, and how a stage stops a run.
#pragma once

#include <ostream>
#include <stdexcept>
#include <string>

namespace quirn {

// The run's message stream. Each message is written whole, in one write, so
// that messages stay whole and in order on an unbuffered stream. A run that
// gives an account of its findings (a check run) replaces the two line
// messages to hold and count them.
class diagnostics {
public:
    explicit diagnostics(std::ostream& output) : stream(&output) {}
    diagnostics(const diagnostics&) = delete;
    diagnostics& operator=(const diagnostics&) = delete;
    virtual ~diagnostics() = default;

    // TEXT and a line end.
    void message(const std::string& text);
    // "LINE: TEXT" and a line end: a finding about an input line.
    virtual void lineMessage(long long line, const std::string& text);
    // The same form for the input line itself, shown after its findings;
    // it is not a finding.
    virtual void lineShown(long long line, const std::string& text);
    // A finding about LINE made once later lines were read (a mark still
    // open where its passage ended). SEEN: LINE has had a finding already.
    virtual void earlierLineMessage(long long line, const std::string& text, bool seen);
    // The line of the latest finding, for a run that keeps an account of
    // them; -1 otherwise.
    virtual long long latestFindingLine() const { return -1; }
    void flush()
    {
        if (stream != nullptr) stream->flush();
    }
    // TEXT as it stands, in one write.
    virtual void write(const std::string& text);

protected:
    // For a sink that writes its messages elsewhere.
    diagnostics() = default;
    // "LINE: TEXT" and a line end.
    static std::string lineText(long long line, const std::string& text);

private:
    std::ostream* stream = nullptr;
};

// Thrown by a stage that cannot go on; only the driver turns it into the
// run's exit status. An empty message means the failure was reported
// already.
class runFailure : public std::runtime_error {
public:
    runFailure(int status, const std::string& message) : std::runtime_error(message), exitStatus(status) {}
    int status() const { return exitStatus; }

private:
    int exitStatus;
};

}  // namespace quirn
