/*
 * Maps body states and tag bytes to the display names the parser log prints; a tag byte past the
 * twenty states gets a name with its numeric value instead.
 */
#include "parser/taggedLine.h"

namespace quirn {

const std::string stateNames[bodyStateCount] = {"Begin text", "B4 Title",  "Declarations", "Poss Title", "Title mark",
                                                "Title",      "Author",    "Par break",    "Text",       "Blockquote",
                                                "Rag right",  "Rag left",  "Table",        "Poss Chap",  "Centred",
                                                "Chap num",   "Chap mark", "Chap name",    "End para",   "End text"};

const std::string& stateName(bodyState state)
{
    return stateNames[static_cast<int>(state)];
}

std::string tagDisplayName(char tag)
{
    // The byte is read unsigned, so a byte above 127 gives a large kind, not a negative one; 'C'
    // gives 2, Declarations.
    int kind = static_cast<unsigned char>(tag) - 'A';
    if (kind >= 0 && kind < bodyStateCount) return stateNames[kind];
    return "unknown (tag " + std::to_string(static_cast<unsigned char>(tag)) + ")";
}

}  // namespace quirn
