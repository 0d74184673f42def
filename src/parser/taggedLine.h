// The tagged line stream between the body parser and the generators: one
// byte for the kind ('A' plus a bodyState), one flag byte, then the text.
#pragma once

#include <cstring>
#include <string>

namespace quirn {

enum class bodyState : int {
    BeginText = 0,
    B4Title,
    Declarations,
    PossTitle,
    TitleMark,
    Title,
    Author,
    ParBreak,
    Text,
    Blockquote,
    RagRight,
    RagLeft,
    Table,
    PossChap,
    Centred,
    ChapNum,
    ChapMark,
    ChapName,
    EndPara,
    EndText
};

constexpr int bodyStateCount = 20;

// Display names of the states, indexed by bodyState.
extern const std::string stateNames[bodyStateCount];

// The four flag characters of a tagged line.
enum class tagFlag : char { Void = '-', Begin = '{', Body = ' ', End = '}' };

// The kind byte of a tagged line for KIND.
constexpr char tagOf(bodyState kind)
{
    return static_cast<char>('A' + static_cast<int>(kind));
}
// The state a tag byte stands for; out of range for a foreign byte.
constexpr bodyState stateOfTag(char tag)
{
    return static_cast<bodyState>(static_cast<unsigned char>(tag) - 'A');
}
// The flag of a tagged line of at least two bytes.
inline tagFlag flagOf(const std::string& line)
{
    return static_cast<tagFlag>(line[1]);
}

// Takes the tag off a tagged line: the text moves down in place.
inline void removeTag(std::string& line)
{
    if (line.size() < 2) {
        line.clear();
        return;
    }
    const std::size_t length = line.size() - 2;
    std::memmove(&line[0], line.data() + 2, length);
    line.erase(length);
}

// Display name of a state.
const std::string& stateName(bodyState state);

inline std::string makeTaggedLine(bodyState kind, tagFlag flag, const std::string& text = std::string())
{
    std::string line;
    line.reserve(text.size() + 2);
    line += tagOf(kind);
    line += static_cast<char>(flag);
    line += text;
    return line;
}

// Display name for the kind byte of a tagged line, whatever its value.
std::string tagDisplayName(char tag);

}  // namespace quirn
