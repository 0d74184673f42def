#include "latex/latexGenerator.h"

#include <utility>

// Placeholder: tagged lines pass unchanged.
void LaTeXGenerationFilter::put(std::string line) { emit(std::move(line), nullptr); }
