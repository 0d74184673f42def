// Turns the tagged line stream into a Palm Markup Language document.
#pragma once

#include <string>

#include "latex/textSubstituter.h"
#include "pipeline/textComponent.h"

class PalmGenerationFilter : public textFilter {
public:
    PalmGenerationFilter() = default;
    ~PalmGenerationFilter() override = default;
    std::string componentName() const override { return "PalmGenerationFilter"; }
    void put(std::string line) override;
};
