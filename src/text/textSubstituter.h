// Text replacements declared by Substitute special commands, applied in the
// order they were declared to each converted line.
#pragma once

#include <deque>
#include <string>

namespace quirn {

class textSubstituter {
public:
    void addSubstitution(const std::string& from, const std::string& to);
    std::string substitute(std::string s) const;
    bool empty() const { return fromStrings.empty(); }

private:
    std::deque<std::string> fromStrings;
    std::deque<std::string> toStrings;
};

// What a special command line says about substitution.
enum class substituteSpecial { NotSubstitute, Valid, Invalid };

// Reads the Substitute command of a special command LINE: a command that
// begins "Substitute " followed by a delimiter, the search text, the
// delimiter, the replacement and the delimiter. FROM and TO are set only
// for a valid one. An empty search text is invalid: it would match
// everywhere and replace nothing meaningful.
substituteSpecial parseSubstituteSpecial(const std::string& line, std::string& from, std::string& to);

}  // namespace quirn
