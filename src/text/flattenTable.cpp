// Plain ASCII for every ISO 8859-1 character from 0xA0 up: accented letters
// lose their accents, ligatures and symbols are spelled out.
#include "text/flattenTable.h"

namespace quirn {

// clang-format off
const char* const flattenISO[96] = {
    // 0xA0 to 0xAF; the soft hyphen vanishes.
    " ", "!", "cents", "GBP", "$", "JPY", "|", "Sec.", "''", "(C)", "a", "<<", "NOT", "", "(R)", "-",
    // 0xB0 to 0xBF
    "o", "+/-", "^2", "^3", "'", "mu", "PP.", ".", ",", "^1", "o", ">>", "1/4", "1/2", "3/4", "?",
    // 0xC0 to 0xCF
    "A", "A", "A", "A", "A", "A", "Ae", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    // 0xD0 to 0xDF
    "Th", "N", "O", "O", "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",
    // 0xE0 to 0xEF
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    // 0xF0 to 0xFF
    "th", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u", "u", "u", "y", "th", "y",
};
// clang-format on

}  // namespace quirn
