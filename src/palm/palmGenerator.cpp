#include "palm/palmGenerator.h"

#include <utility>

// Placeholder: tagged lines pass unchanged.
void PalmGenerationFilter::put(std::string line) { emit(std::move(line), nullptr); }
