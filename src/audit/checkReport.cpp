#include "audit/checkReport.h"

#include <utility>

namespace quirn {

const char* const checkReport::utf8Advice = "The text looks like UTF-8; read it with --utf8.";
const char* const checkReport::crlfNote = "The text has CRLF line ends; quirn --clean writes it with LF line ends.";

checkReport::checkReport(std::ostream& output, bool advise, std::size_t limit)
    : diagnostics(output), adviseUTF8(advise), holdLimit(limit)
{
}

void checkReport::put(std::string text)
{
    // A message that would take the hold past its limit is not held at all.
    if (holding && held.size() + text.size() > holdLimit) release();
    if (holding)
        held += text;
    else
        write(text);
}

void checkReport::lineMessage(long long line, const std::string& text)
{
    findings++;
    // These come in the order of the lines (earlier lines are named only by
    // earlierLineMessage), so a new number is a new line.
    if (line != lastFindingLine) {
        findingLines++;
        lastFindingLine = line;
    }
    put(lineText(line, text));
}

void checkReport::earlierLineMessage(long long line, const std::string& text, bool seen)
{
    findings++;
    if (!seen) findingLines++;
    put(lineText(line, text));
}

void checkReport::lineShown(long long line, const std::string& text)
{
    put(lineText(line, text));
}

void checkReport::watch(std::string_view line)
{
    if (linesWatched < crlfWindow) {
        linesWatched++;
        if (!line.empty() && line.back() == '\r') crLines++;
    }
    // The first line that decides settles the question: fed on, the detector
    // would judge the whole text, which no bounded hold can wait for.
    if (adviseUTF8 && detector.current() == utf8Detector::verdict::undecided) {
        detector.feed(line);
        if (detector.current() != utf8Detector::verdict::undecided && !holding) {
            // Decided only after the held messages had to go.
            if (detector.looksLikeUTF8()) message(utf8Advice);
            adviseUTF8 = false;
        }
    }
    const bool utf8Settled = !adviseUTF8 || detector.current() != utf8Detector::verdict::undecided;
    if (holding && utf8Settled && linesWatched >= crlfWindow) release();
}

void checkReport::release()
{
    holding = false;
    if (adviseUTF8 && detector.current() != utf8Detector::verdict::undecided) {
        if (detector.looksLikeUTF8()) message(utf8Advice);
        adviseUTF8 = false;
    }
    if (2 * crLines > linesWatched) message(crlfNote);
    write(held);
    std::string().swap(held);
}

void checkReport::finish()
{
    if (holding) release();
    adviseUTF8 = false;
    if (findings == 0) return;
    message(std::to_string(findings) + (findings == 1 ? " finding on " : " findings on ") +
            std::to_string(findingLines) + (findingLines == 1 ? " line." : " lines."));
}

void checkWatchFilter::put(std::string line)
{
    report->watch(line);
    emit(std::move(line), nullptr);
}

void checkWatchFilter::eof()
{
    textFilter::eof();
    report->finish();
}

}  // namespace quirn
