// Splits the text at its separator lines into prologue, body and epilogue.
#pragma once

#include <cstdint>

#include "pipeline/textComponent.h"

namespace quirn {

class sectionSeparatorSquid final : public textFilter {
public:
    enum class sectionState : std::int32_t { InPrologue = 0, InBody = 1, InEpilogue = 2 };

    sectionSeparatorSquid(textComponent* prologue, textComponent* epilogue);
    std::string componentName() const override { return "sectionSeparatorSquid"; }
    void setPrologueProcessor(textComponent* prologue);
    void setEpilogueProcessor(textComponent* epilogue);
    // A text read to its end without a separator line has an empty body:
    // say so to LOG, once, unless the text was empty.
    void reportMissingSeparator(diagnostics& log) { messages = &log; }
    void put(std::string line) override;
    void eof() override;

private:
    textComponent* prologueProcessor;
    textComponent* epilogueProcessor;
    textComponent* currentOutput;
    sectionState section = sectionState::InPrologue;
    diagnostics* messages = nullptr;
    bool sawLine = false;
};

}  // namespace quirn
