// The import as a stage: takes the downloaded text line by line, and at its
// end passes on the book laid out in quirn's input layout.
#pragma once

#include <string>
#include <vector>

#include "import/importer.h"
#include "pipeline/textComponent.h"

namespace quirn {

// Holds the whole text until its end: the import's rules look ahead and
// back over the book (see importer.h), so nothing can be written before
// every line has been read.
class etextImportFilter final : public textFilter {
public:
    // With REPORT set, what the import recognised goes to LOG at the end.
    etextImportFilter(importOptions options, bool report, diagnostics& log);
    std::string componentName() const override { return "etextImportFilter"; }
    void put(std::string line) override;
    void eof() override;

private:
    importOptions settings;
    bool verbose;
    diagnostics* messages;
    std::vector<std::string> book;
};

}  // namespace quirn
