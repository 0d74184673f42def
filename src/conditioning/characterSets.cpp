#include "conditioning/characterSets.h"

#include <utility>

// Placeholders until the tables land.
const unsigned char cp850_to_ISO[256] = {};
const char* const flattenISO[96] = {};

convertForeignCharacterSetToISOFilter::convertForeignCharacterSetToISOFilter(const unsigned char* table)
    : conversionTable(table)
{
}

void convertForeignCharacterSetToISOFilter::put(std::string line) { emit(std::move(line), nullptr); }

void flattenISOCharactersFilter::put(std::string line) { emit(std::move(line), nullptr); }
