#include "conditioning/lineCleaning.h"

#include <utility>

// Placeholders: every line passes unchanged.
void trimFilter::put(std::string line) { emit(std::move(line), nullptr); }

tabExpanderFilter::tabExpanderFilter(int interval) : tabInterval(interval) {}

void tabExpanderFilter::put(std::string line) { emit(std::move(line), nullptr); }

void stripSpecialCommandsFilter::put(std::string line) { emit(std::move(line), nullptr); }
