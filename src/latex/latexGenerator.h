// Turns the tagged line stream into a LaTeX book.
#pragma once

#include <cstdint>
#include <string>

#include "latex/textSubstituter.h"
#include "pipeline/textComponent.h"

class LaTeXGenerationFilter : public textFilter {
public:
    LaTeXGenerationFilter() = default;
    ~LaTeXGenerationFilter() override = default;
    std::string componentName() const override { return "LaTeXGenerationFilter"; }
    void put(std::string line) override;
};
