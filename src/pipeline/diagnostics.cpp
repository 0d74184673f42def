/*
 * Builds each message as one whole string and hands it to write, which puts it on the stream in a
 * single call; the base class writes earlier-line findings like any other line message.
 */
#include "pipeline/diagnostics.h"

namespace quirn {

void diagnostics::write(const std::string& text)
{
    stream->write(text.data(), static_cast<std::streamsize>(text.size()));
}

void diagnostics::message(const std::string& text)
{
    std::string line;
    line.reserve(text.size() + 1);
    line += text;
    line += '\n';
    write(line);
}

std::string diagnostics::lineText(long long line, const std::string& text)
{
    std::string whole = std::to_string(line);
    whole.reserve(whole.size() + text.size() + 3);
    whole += ": ";
    whole += text;
    whole += '\n';
    return whole;
}

void diagnostics::lineMessage(long long line, const std::string& text)
{
    write(lineText(line, text));
}

void diagnostics::earlierLineMessage(long long line, const std::string& text, bool)
{
    write(lineText(line, text));
}

void diagnostics::lineShown(long long line, const std::string& text)
{
    write(lineText(line, text));
}

}  // namespace quirn
