// The stage model: every part of quirn is a source, a filter or a sink, and
// lines are pushed through a chain of them one at a time.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

#include "pipeline/diagnostics.h"
#include "pipeline/linePool.h"

namespace quirn {

enum class componentType : std::int32_t { Undefined = 0, Source = 1, Filter = 2, Sink = 3 };

// Display names of the stage kinds, indexed by componentType.
extern const std::string fTypeName[4];

class textComponent {
public:
    textComponent() = default;
    textComponent(const textComponent&) = delete;
    textComponent& operator=(const textComponent&) = delete;
    virtual ~textComponent() = default;

    virtual std::string componentName() const = 0;
    virtual void put(std::string line) = 0;
    virtual void setOutput(textComponent& destination);
    // Sends a line to DESTINATION, or to the attached output when that is null.
    virtual void emit(std::string line, textComponent* destination = nullptr);
    virtual void eof();
    // Reports MESSAGE about the source's current line to LOG.
    virtual void issueMessage(const std::string& message, diagnostics& log);
    virtual void writeDescription(std::ostream& stream);

    // Attaches DESTINATION behind this stage and returns it, so that
    // "a | b | c" joins a chain from its head forward.
    textComponent& operator|(textComponent& destination);

    int getLineNumber() const { return lineNumber; }
    textComponent* getSource() const;
    // A stage driven without a chain has no source, and no line to name.
    bool hasSource() const { return source != nullptr; }
    int getSourceLineNumber() const;
    componentType getType() const { return type; }

protected:
    [[noreturn]] static void voidDestination();
    // Makes SOURCE the stage whose line number STAGE reports against.
    static void setSourceOf(textComponent& stage, textComponent* source) { stage.source = source; }
    // Makes POOL the room STAGE makes its lines in and gives them back to.
    static void setRoomOf(textComponent& stage, linePool* pool) { stage.room = pool; }

    textComponent* output = nullptr;
    textComponent* source = nullptr;
    // The room of the lines on this stage's thread, or none: the head of
    // the chain is given it, and each stage hands it on to the next as the
    // source is handed on, so that the stages of one thread share one pool.
    linePool* room = nullptr;
    std::int32_t lineNumber = 0;
    componentType type = componentType::Undefined;
};

// Defined here so that a stage that does not change it calls it directly.
inline void textComponent::emit(std::string line, textComponent* destination)
{
    if (destination == nullptr) destination = output;
    if (destination == nullptr) voidDestination();
    lineNumber++;
    destination->put(std::move(line));
}

class textSource : public textComponent {
public:
    // The lines of the chain are made in room that POOL (if any) keeps,
    // where a later stage gives it back.
    explicit textSource(linePool* pool = nullptr);
    void put(std::string line) override;
    // Fills LINE and returns true while input lasts.
    virtual bool get(std::string& line) = 0;
    // Pushes every line through the chain, then its end of input.
    virtual void send();
};

class textFilter : public textComponent {
public:
    textFilter();
};

class textSink : public textComponent {
public:
    textSink();
    void put(std::string line) override;
    void setOutput(textComponent& destination) override;
    void eof() override;
};

}  // namespace quirn
