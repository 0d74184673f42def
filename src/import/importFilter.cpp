#include "import/importFilter.h"

#include <utility>

namespace quirn {

etextImportFilter::etextImportFilter(importOptions options, bool report, diagnostics& log)
    : settings(std::move(options)), verbose(report), messages(&log)
{
}

void etextImportFilter::put(std::string line)
{
    book.push_back(std::move(line));
}

void etextImportFilter::eof()
{
    importResult result = importEtext(book, settings);
    // The raw text is no longer needed while the laid-out one is written.
    std::vector<std::string>().swap(book);
    for (auto& line : result.lines) emit(std::move(line));
    if (verbose)
        for (const auto& line : result.report.describe()) messages->message(line);
    output->eof();
}

}  // namespace quirn
