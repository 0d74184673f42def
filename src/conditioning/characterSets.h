// Character set filters: code page 850 and UTF-8 to ISO 8859-1, and Latin-1
// flattened to plain ASCII.
#pragma once

#include <string>
#include <vector>

#include "pipeline/textComponent.h"
#include "text/utf8Decoder.h"

namespace quirn {

// Code page 850 byte to ISO 8859-1 byte.
extern const unsigned char cp850_to_ISO[256];

class convertForeignCharacterSetToISOFilter final : public textFilter {
public:
    explicit convertForeignCharacterSetToISOFilter(const unsigned char* table);
    std::string componentName() const override { return "convertForeignCharacterSetToISOFilter"; }
    void setConversionTable(const unsigned char* table) { conversionTable = table; }
    unsigned char convert(unsigned char c) const { return conversionTable[c]; }
    void put(std::string line) override;

private:
    const unsigned char* conversionTable = nullptr;
};

// Reads UTF-8 lines as the ISO 8859-1 lines the other stages know (see
// utf8Decoder) and reports what it could not write. It stands right behind
// the source, so that the first line it sees is the text's first and its
// messages carry the numbers of the lines as read.
class utf8DecodingFilter final : public textFilter {
public:
    explicit utf8DecodingFilter(diagnostics& messages) : log(&messages) {}
    std::string componentName() const override { return "utf8DecodingFilter"; }
    void put(std::string line) override;

private:
    diagnostics* log;
    utf8Decoder decoder;
    bool firstLine = true;
    std::vector<decodeFinding> findings;
};

// LINE with every byte from 0xA0 up replaced by its ASCII text.
std::string flattenedISO(std::string line);

class flattenISOCharactersFilter final : public textFilter {
public:
    std::string componentName() const override { return "flattenISOCharactersFilter"; }
    void put(std::string line) override;
};

}  // namespace quirn
