// Turns the tagged line stream into an HTML document set that it writes
// itself: base file, chapter files, notes file and button images.
#pragma once

#include <string>

#include "pipeline/textComponent.h"

class HTMLGenerationSink : public textSink {
public:
    HTMLGenerationSink(std::string outputName, bool singleFile);
    ~HTMLGenerationSink() override = default;
    std::string componentName() const override { return "HTMLGenerationSink"; }
    void put(std::string line) override;
    const std::string& getBaseName() const { return baseName; }

private:
    std::string baseName;
    bool singleFile;
};
