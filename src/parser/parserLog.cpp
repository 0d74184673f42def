#include "parser/parserLog.h"

#include "parser/taggedLine.h"

namespace quirn {

// Flag, a blank, the kind's name filled to 12 columns, then the text.
void parserDiagnosticFilter::put(std::string line)
{
    std::string name = tagDisplayName(line.empty() ? '\0' : line[0]);
    std::string logLine;
    logLine.reserve(line.size() + 14);
    logLine += line.size() > 1 ? line[1] : ' ';
    logLine += ' ';
    logLine += name;
    if (name.size() < 12) logLine.append(12 - name.size(), ' ');
    if (line.size() > 2) logLine.append(line, 2, std::string::npos);
    emit(std::move(logLine), nullptr);
}

}  // namespace quirn
