// Rewrites tagged lines readably for the parser debugging log.
#pragma once

#include "pipeline/textComponent.h"

namespace quirn {

class parserDiagnosticFilter final : public textFilter {
public:
    std::string componentName() const override { return "parserDiagnosticFilter"; }
    void put(std::string line) override;
};

}  // namespace quirn
