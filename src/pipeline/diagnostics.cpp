#include "pipeline/diagnostics.h"

namespace quirn {

void diagnostics::message(const std::string& text)
{
    std::string line;
    line.reserve(text.size() + 1);
    line += text;
    line += '\n';
    stream->write(line.data(), static_cast<std::streamsize>(line.size()));
}

void diagnostics::lineMessage(long long line, const std::string& text)
{
    std::string whole = std::to_string(line);
    whole.reserve(whole.size() + text.size() + 3);
    whole += ": ";
    whole += text;
    whole += '\n';
    stream->write(whole.data(), static_cast<std::streamsize>(whole.size()));
}

}  // namespace quirn
