// Character set filters: code page 850 to ISO 8859-1, and Latin-1 flattened
// to plain ASCII.
#pragma once

#include <string>

#include "pipeline/textComponent.h"

namespace quirn {

// Code page 850 byte to ISO 8859-1 byte.
extern const unsigned char cp850_to_ISO[256];
// ASCII replacement texts for the bytes 0xA0 to 0xFF.
extern const char* const flattenISO[96];

class convertForeignCharacterSetToISOFilter : public textFilter {
public:
    explicit convertForeignCharacterSetToISOFilter(const unsigned char* table);
    std::string componentName() const override { return "convertForeignCharacterSetToISOFilter"; }
    void setConversionTable(const unsigned char* table) { conversionTable = table; }
    unsigned char convert(unsigned char c) const { return conversionTable[c]; }
    void put(std::string line) override;

private:
    const unsigned char* conversionTable = nullptr;
};

class flattenISOCharactersFilter : public textFilter {
public:
    std::string componentName() const override { return "flattenISOCharactersFilter"; }
    void put(std::string line) override;
};

}  // namespace quirn
