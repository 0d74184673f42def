#include "conditioning/sectionSeparator.h"

#include <utility>

#include "pipeline/check.h"

// Placeholder: every line is body.
sectionSeparatorSquid::sectionSeparatorSquid(textComponent* prologue, textComponent* epilogue)
    : prologueProcessor(prologue), epilogueProcessor(epilogue), currentOutput(prologue)
{
}

void sectionSeparatorSquid::setPrologueProcessor(textComponent* prologue)
{
    QUIRN_ASSERT(prologueProcessor==NULL&&currentOutput==NULL);
    prologueProcessor = currentOutput = prologue;
}

void sectionSeparatorSquid::setEpilogueProcessor(textComponent* epilogue)
{
    QUIRN_ASSERT(epilogueProcessor==NULL);
    epilogueProcessor = epilogue;
}

void sectionSeparatorSquid::put(std::string line) { emit(std::move(line), nullptr); }

void sectionSeparatorSquid::eof() { textFilter::eof(); }
