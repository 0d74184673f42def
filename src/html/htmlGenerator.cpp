#include "html/htmlGenerator.h"

#include <utility>

// Placeholder: writes nothing.
HTMLGenerationSink::HTMLGenerationSink(std::string outputName, bool single)
    : baseName(std::move(outputName)), singleFile(single)
{
}

void HTMLGenerationSink::put(std::string line) { textSink::put(std::move(line)); }
