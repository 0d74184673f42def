#include "text/textSubstituter.h"

#include "text/specialLine.h"

namespace quirn {

void textSubstituter::addSubstitution(const std::string& from, const std::string& to)
{
    fromStrings.push_back(from);
    toStrings.push_back(to);
}

std::string textSubstituter::substitute(std::string s) const
{
    if (fromStrings.empty()) return s;
    for (std::size_t i = 0; i < fromStrings.size(); i++) {
        const std::string& from = fromStrings[i];
        const std::string& to = toStrings[i];
        if (from.empty()) continue;
        std::size_t p = s.find(from);
        if (p == std::string::npos) continue;
        // One pass that copies, so a line with many matches costs its length.
        std::string result;
        result.reserve(s.size());
        std::size_t copied = 0;
        while (p != std::string::npos) {
            result.append(s, copied, p - copied);
            result += to;
            copied = p + from.size();
            p = s.find(from, copied);
        }
        result.append(s, copied, std::string::npos);
        s = std::move(result);
    }
    return s;
}

substituteSpecial parseSubstituteSpecial(const std::string& line, std::string& from, std::string& to)
{
    static const std::string keyword = "Substitute ";
    std::string command = specialLine::command(line);
    if (command.compare(0, keyword.size(), keyword) != 0) return substituteSpecial::NotSubstitute;
    std::size_t first = command.find_first_not_of(' ', keyword.size());
    if (first == std::string::npos) return substituteSpecial::Invalid;
    char delimiter = command[first];
    std::size_t second = command.find(delimiter, first + 1);
    if (second == std::string::npos) return substituteSpecial::Invalid;
    std::size_t third = command.find(delimiter, second + 1);
    if (third == std::string::npos) return substituteSpecial::Invalid;
    if (second == first + 1) return substituteSpecial::Invalid;
    from = command.substr(first + 1, second - first - 1);
    to = command.substr(second + 1, third - second - 1);
    return substituteSpecial::Valid;
}

}  // namespace quirn
