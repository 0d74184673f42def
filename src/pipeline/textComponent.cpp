/*
 * Joins stages into a chain and carries lines and the end of input along it. The | operator
 * returns its right side, so a | b | c joins left to right, and each joined stage takes the source
 * and line pool of the stage before it. A source's send emits every line get yields, then passes
 * eof along until a sink ends it.
 */
#include "pipeline/textComponent.h"

#include <ostream>
#include <stdexcept>
#include <utility>

#include "pipeline/check.h"

namespace quirn {

const std::string fTypeName[4] = {"Undefined", "Source", "Filter", "Sink"};

textComponent& textComponent::operator|(textComponent& destination)
{
    setOutput(destination);
    return destination;
}

textComponent* textComponent::getSource() const
{
    // A stage not yet joined behind a source has none, and the run stops here.
    QUIRN_ASSERT(source!=NULL);
    return source;
}

int textComponent::getSourceLineNumber() const
{
    return getSource()->getLineNumber();
}

void textComponent::setOutput(textComponent& destination)
{
    output = &destination;
    destination.source = source;
    destination.room = room;
}

void textComponent::voidDestination()
{
    throw std::invalid_argument("void destination in emit()");
}

void textComponent::eof()
{
    output->eof();
}

void textComponent::issueMessage(const std::string& message, diagnostics& log)
{
    log.lineMessage(getSourceLineNumber(), message);
}

void textComponent::writeDescription(std::ostream& stream)
{
    stream << fTypeName[static_cast<int>(type)] << ": " << componentName() << '\n';
}

textSource::textSource(linePool* pool)
{
    type = componentType::Source;
    source = this;
    room = pool;
}

void textSource::put(std::string)
{
    throw std::invalid_argument("cannot put to a source");
}

void textSource::send()
{
    // One string is reused: get refills it after each line is moved on.
    std::string line;
    while (get(line)) emit(std::move(line), nullptr);
    eof();
}

textFilter::textFilter()
{
    type = componentType::Filter;
}

textSink::textSink()
{
    type = componentType::Sink;
}

void textSink::put(std::string)
{
    lineNumber++;
}

void textSink::setOutput(textComponent&)
{
    throw std::invalid_argument("cannot setOutput of a sink");
}

void textSink::eof() {}

}  // namespace quirn
