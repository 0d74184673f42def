/*
 * Converts each line's characters as it passes down the chain. A byte table maps code page 850
 * bytes to ISO 8859-1 in place, a UTF-8 decoder rewrites the line and reports what it could not
 * write, and a flattening step replaces bytes from 0xA0 up with ASCII text.
 */
#include "conditioning/characterSets.h"

#include <utility>

#include "text/flattenTable.h"

namespace quirn {

convertForeignCharacterSetToISOFilter::convertForeignCharacterSetToISOFilter(const unsigned char* table)
{
    setConversionTable(table);
}

void convertForeignCharacterSetToISOFilter::put(std::string line)
{
    // Byte for byte in place: the length never changes, and a zero byte is an
    // ordinary character of the line.
    for (char& c : line) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
    emit(std::move(line), nullptr);
}

void utf8DecodingFilter::put(std::string line)
{
    decoder.decodeInPlace(line, firstLine, findings);
    firstLine = false;
    // Findings are reported and cleared after every line, so none is repeated with the next line.
    if (!findings.empty()) {
        for (const decodeFinding& finding : findings) issueMessage(finding.message, *log);
        findings.clear();
    }
    emit(std::move(line), nullptr);
}

std::string flattenedISO(std::string line)
{
    std::size_t first = 0;
    while (first < line.size() && static_cast<unsigned char>(line[first]) < 0xA0) first++;
    // A line with no byte from 0xA0 up comes back unchanged, without a copy.
    if (first == line.size()) return line;
    std::string flat(line, 0, first);
    flat.reserve(line.size() + 8);
    // Bytes from 0xA0 up index flattenISO from 0 to 95; lower bytes are copied as they are.
    for (std::size_t i = first; i < line.size(); i++) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0xA0)
            flat += static_cast<char>(c);
        else
            flat += flattenISO[c - 0xA0];
    }
    return flat;
}

void flattenISOCharactersFilter::put(std::string line)
{
    emit(flattenedISO(std::move(line)), nullptr);
}

}  // namespace quirn
