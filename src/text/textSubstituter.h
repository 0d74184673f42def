// Text replacements declared by Substitute special commands, applied in the
// order they were declared to each converted line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pipeline/textComponent.h"

namespace quirn {

class textSubstituter {
public:
    // Each pair can double a line, and pairs apply one after another, so a
    // few lines of specials could turn a small text into gigabytes. A line
    // may grow by substitution to growthFactor times its length, and never
    // past lengthCap; a line already longer than the cap may not grow.
    static constexpr std::size_t growthFactor = 16;
    static constexpr std::size_t lengthCap = std::size_t(1) << 20;
    // No pair was held back.
    static constexpr std::size_t noPair = static_cast<std::size_t>(-1);

    void addSubstitution(const std::string& from, const std::string& to);

    // S with the pairs applied in the order they were added. A pair that
    // would make the line longer than lengthLimit of its length on entry is
    // not applied, nor is any pair after it: S is returned as it stood
    // before that pair, and *heldBack (when given) is set to the pair's
    // index; otherwise *heldBack is set to noPair. Each pair costs at most
    // one scan of the line.
    std::string substitute(std::string s, std::size_t* heldBack = nullptr) const;

    bool empty() const { return fromStrings.empty(); }
    std::size_t size() const { return fromStrings.size(); }

    // The longest a line of LENGTH bytes may become by substitution.
    static std::size_t lengthLimit(std::size_t length);

    // Pair INDEX as a Substitute command states it, for messages: the search
    // text and the replacement between delimiters, "/" unless either text
    // holds one (then the first byte of "|#!:;,+=@%&" that neither holds).
    // The texts are returned as they are, unprintable bytes included.
    std::string pairText(std::size_t index) const;

    // True the first time it is asked about pair INDEX, false after: a pair
    // that holds lines back is reported once.
    bool firstReport(std::size_t index);

private:
    // A set of byte values, one bit each.
    using byteSet = std::array<std::uint64_t, 4>;

    std::size_t find(std::size_t pair, const std::string& s, std::size_t from) const;

    std::deque<std::string> fromStrings;
    std::deque<std::string> toStrings;
    // Per pair: the bytes of its search text and of its replacement, so that
    // a pair whose search text holds a byte the line lacks costs nothing.
    std::deque<byteSet> fromBytes;
    std::deque<byteSet> toBytes;
    // Per pair with a long search text: the length of the longest proper
    // border of each prefix, so that a search never goes back in the line.
    std::deque<std::vector<std::size_t>> borders;
    std::vector<bool> reported;
};

// What a special command line says about substitution.
enum class substituteSpecial { NotSubstitute, Valid, Invalid };

// Reads the Substitute command of a special command LINE: a command that
// begins "Substitute " followed by a delimiter, the search text, the
// delimiter, the replacement and the delimiter. FROM and TO are set only
// for a valid one. An empty search text is invalid: it would match
// everywhere and replace nothing meaningful.
// LINE with the SUBSTITUTIONS applied, as STAGE writes it: a Substitute
// special that would make the line too long is reported to LOG, once per
// special, and the line is written without it.
std::string applySubstitutions(textSubstituter& substitutions, std::string line, textComponent& stage,
                               diagnostics& log);

substituteSpecial parseSubstituteSpecial(const std::string& line, std::string& from, std::string& to);

}  // namespace quirn
