// The tagged line stream between the body parser and the generators: one
// byte for the kind ('A' plus a bodyState), one flag byte, then the text.
#pragma once

#include <string>

enum bodyState {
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
constexpr char Void = '-';
constexpr char Begin = '{';
constexpr char Body = ' ';
constexpr char End = '}';

inline std::string makeTaggedLine(bodyState kind, char flag, const std::string& text = std::string())
{
    std::string line;
    line.reserve(text.size() + 2);
    line += static_cast<char>('A' + kind);
    line += flag;
    line += text;
    return line;
}

// Display name for the kind byte of a tagged line, whatever its value.
std::string tagDisplayName(char tag);
