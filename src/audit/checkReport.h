// What a check run says about the text as a whole: before its findings, a
// word on each of two ways a text can be read wrongly (UTF-8 read as
// ISO 8859-1, CRLF line ends), and after them the number of findings.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "pipeline/diagnostics.h"
#include "pipeline/textComponent.h"
#include "text/utf8Decoder.h"

namespace quirn {

// The messages of a check run. Its stages report to it as to any
// diagnostics; it holds their messages back until it knows which openers
// to write first, writes them in their order, and ends with the count.
//
// The openers are decided on the lines it watches, in this order:
// - the UTF-8 advice (when asked for): the first line with a byte from 0x80
//   up decides (utf8Detector); a text of plain ASCII gets none;
// - the CRLF note: more than half of the first crlfWindow lines (of all
//   lines, in a shorter text) end in CR.
// Memory stays bounded: when the held messages would pass the hold limit,
// the openers are decided on the lines seen so far and the messages go out. A
// UTF-8 advice still undecided then comes later, before the findings of the
// line that decides it.
class checkReport : public diagnostics {
public:
    static constexpr long long crlfWindow = 1000;
    static constexpr std::size_t defaultHoldLimit = std::size_t{1} << 20;

    static const char* const utf8Advice;
    static const char* const crlfNote;

    // ADVISE: whether to say that the text looks like UTF-8 (pointless
    // when the run reads it in a character set it was told).
    checkReport(std::ostream& output, bool advise, std::size_t limit = defaultHoldLimit);

    void lineMessage(long long line, const std::string& text) override;
    void lineShown(long long line, const std::string& text) override;
    void earlierLineMessage(long long line, const std::string& text, bool seen) override;
    long long latestFindingLine() const override { return lastFindingLine; }

    // One line of the text, as the run reads it.
    void watch(std::string_view line);
    // The end of the text: the openers are decided if they were not, every
    // message is written, and then the number of findings, if any.
    void finish();

private:
    void put(std::string text);
    void release();

    bool adviseUTF8;  // the UTF-8 advice is asked for and not yet settled
    std::size_t holdLimit;
    utf8Detector detector;
    long long linesWatched = 0;  // within the CRLF window
    long long crLines = 0;
    bool holding = true;
    std::string held;
    long long findings = 0;
    long long findingLines = 0;
    long long lastFindingLine = -1;
};

// Shows every line to the report on its way, and closes the report once the
// end of input has gone down the chain.
class checkWatchFilter final : public textFilter {
public:
    explicit checkWatchFilter(checkReport& watched) : report(&watched) {}
    std::string componentName() const override { return "checkWatchFilter"; }
    void put(std::string line) override;
    void eof() override;

private:
    checkReport* report;
};

}  // namespace quirn
