#include "conditioning/sectionSeparator.h"

#include <utility>

#include "pipeline/check.h"
#include "text/separatorLine.h"

namespace quirn {

namespace {

const char* const missingSeparatorMessage =
    "No separator line: the whole text was read as prologue; nothing to typeset. "
    "Use --import to lay out a downloaded etext.";

}  // namespace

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

void sectionSeparatorSquid::put(std::string line)
{
    sawLine = true;
    if (section != sectionState::InEpilogue && line == separatorLine) {
        if (section == sectionState::InPrologue) {
            section = sectionState::InBody;
            // A prologue sink shared with the epilogue stays open for it.
            if (currentOutput != nullptr && currentOutput != output && currentOutput != epilogueProcessor)
                currentOutput->eof();
            currentOutput = output;
        } else {
            section = sectionState::InEpilogue;
            // The body is complete: the generators finish their documents now.
            if (currentOutput != nullptr && currentOutput != epilogueProcessor) currentOutput->eof();
            currentOutput = epilogueProcessor;
        }
        return;
    }
    // A section without a destination is dropped; emit would send it to the body.
    if (currentOutput != nullptr) emit(std::move(line), currentOutput);
}

void sectionSeparatorSquid::eof()
{
    if (currentOutput != nullptr) currentOutput->eof();
    if (section == sectionState::InEpilogue) return;
    if (section == sectionState::InPrologue) {
        // Before the body's end, so that the message precedes what the
        // generators report when they finish.
        if (messages != nullptr && sawLine) messages->message(missingSeparatorMessage);
        // The body never started: it still gets its end of input, and a sink
        // shared by prologue and epilogue has just had its own.
        if (output != nullptr && output != currentOutput) output->eof();
        if (epilogueProcessor == currentOutput) epilogueProcessor = nullptr;
        currentOutput = output;
    }
    if (epilogueProcessor != nullptr && epilogueProcessor != currentOutput) epilogueProcessor->eof();
}

}  // namespace quirn
