/*
 * Applies a text's Substitute specials to its lines. Each pair keeps the byte sets of both its
 * texts and, for a long search text, a border table. substitute runs the pairs in the order they
 * were added, each on the output of the pairs before it. It abandons the rest when a pair would
 * push the line past its growth limit. applySubstitutions reports such a pair once, and
 * parseSubstituteSpecial splits a command into its two texts.
 */
#include "text/textSubstituter.h"

#include <algorithm>

#include "text/printable.h"
#include "text/specialLine.h"

namespace quirn {

namespace {

// Search texts up to this long are found with the library search, whose
// cost per line is at most this many times the line's length; longer ones
// with a search that never goes back.
constexpr std::size_t shortSearch = 16;
// With more pairs than this, a line's bytes are collected first, so that
// pairs that cannot match are passed over without a scan.
constexpr std::size_t fewPairs = 4;

// Sets one bit per byte in a 256-bit set: byte 0x41 goes to word 1, bit 1.
void addBytes(std::array<std::uint64_t, 4>& set, const std::string& s)
{
    for (unsigned char c : s) set[c >> 6] |= std::uint64_t(1) << (c & 63);
}

// Fails when PART holds a byte absent from WHOLE; a pair whose search bytes are not all on the
// line cannot match.
bool within(const std::array<std::uint64_t, 4>& part, const std::array<std::uint64_t, 4>& whole)
{
    for (std::size_t k = 0; k < 4; k++)
        if ((part[k] & ~whole[k]) != 0) return false;
    return true;
}

}  // namespace

void textSubstituter::addSubstitution(const std::string& from, const std::string& to)
{
    fromStrings.push_back(from);
    toStrings.push_back(to);
    byteSet f{}, t{};
    addBytes(f, from);
    addBytes(t, to);
    fromBytes.push_back(f);
    toBytes.push_back(t);
    std::vector<std::size_t> border;
    // border[i] is the length of the longest proper prefix of FROM that also ends at i; for "abab"
    // the table is 0, 0, 1, 2.
    if (from.size() > shortSearch) {
        border.assign(from.size(), 0);
        std::size_t k = 0;
        for (std::size_t i = 1; i < from.size(); i++) {
            while (k > 0 && from[i] != from[k]) k = border[k - 1];
            if (from[i] == from[k]) k++;
            border[i] = k;
        }
    }
    borders.push_back(std::move(border));
    reported.push_back(false);
}

std::size_t textSubstituter::find(std::size_t pair, const std::string& s, std::size_t start) const
{
    const std::string& from = fromStrings[pair];
    // Longer texts use the border table, so after a mismatch the search resumes from the border
    // instead of rereading bytes already passed.
    if (from.size() <= shortSearch) return s.find(from, start);
    const std::vector<std::size_t>& border = borders[pair];
    const std::size_t m = from.size();
    std::size_t k = 0;
    for (std::size_t i = start; i < s.size(); i++) {
        while (k > 0 && s[i] != from[k]) k = border[k - 1];
        if (s[i] == from[k]) k++;
        if (k == m) return i + 1 - m;
    }
    return std::string::npos;
}

std::size_t textSubstituter::lengthLimit(std::size_t length)
{
    // A line already at lengthCap may not grow at all; a shorter one may reach growthFactor times
    // its length, but never more than the cap.
    if (length >= lengthCap) return length;
    return std::min(length * growthFactor, lengthCap);
}

std::string textSubstituter::substitute(std::string s, std::size_t* heldBack) const
{
    if (heldBack != nullptr) *heldBack = noPair;
    if (fromStrings.empty()) return s;
    const std::size_t limit = lengthLimit(s.size());
    const bool filter = fromStrings.size() > fewPairs;
    byteSet present{};
    if (filter) addBytes(present, s);
    for (std::size_t i = 0; i < fromStrings.size(); i++) {
        const std::string& from = fromStrings[i];
        const std::string& to = toStrings[i];
        // An empty search text would be found again at the same place forever, so it is skipped.
        if (from.empty()) continue;
        if (filter && !within(fromBytes[i], present)) continue;
        std::size_t p = find(i, s, 0);
        if (p == std::string::npos) continue;
        // One pass that copies, so a line with many matches costs its
        // length. What is built plus what is left only grows while a pair
        // lengthens the line, so passing the limit shows early.
        std::string result;
        result.reserve(std::min(s.size() + (to.size() > from.size() ? s.size() / 2 : 0), limit));
        std::size_t copied = 0;
        while (p != std::string::npos) {
            result.append(s, copied, p - copied);
            result += to;
            copied = p + from.size();
            // Built plus unread is the length the line would have if no further match came. Once
            // it passes the limit, S is returned as the earlier pairs left it, so neither this
            // pair nor any after it applies.
            if (result.size() + (s.size() - copied) > limit) {
                if (heldBack != nullptr) *heldBack = i;
                return s;
            }
            // Searching from copied keeps matches from overlapping and keeps replaced text from
            // being searched again: "aaa" with "aa" to "b" gives "ba".
            p = find(i, s, copied);
        }
        result.append(s, copied, std::string::npos);
        s = std::move(result);
        if (filter) {
            // Adding the replacement's bytes keeps present a superset of the line's bytes. Bytes a
            // replacement removed stay marked, which costs a scan but never misses a match.
            for (std::size_t k = 0; k < 4; k++) present[k] |= toBytes[i][k];
        }
    }
    return s;
}

std::string textSubstituter::pairText(std::size_t index) const
{
    const std::string& from = fromStrings.at(index);
    const std::string& to = toStrings.at(index);
    char delimiter = '/';
    // Takes the first candidate found in neither text; if every candidate occurs in one of them,
    // the last, '&', is used anyway.
    for (char d : std::string("/|#!:;,+=@%&")) {
        delimiter = d;
        if (from.find(d) == std::string::npos && to.find(d) == std::string::npos) break;
    }
    return delimiter + from + delimiter + to + delimiter;
}

bool textSubstituter::firstReport(std::size_t index)
{
    // An index past the pairs, or one already reported, gives false, so each pair is reported at
    // most once.
    if (index >= reported.size() || reported[index]) return false;
    reported[index] = true;
    return true;
}

std::string applySubstitutions(textSubstituter& substitutions, std::string line, textComponent& stage, diagnostics& log)
{
    std::size_t heldBack = textSubstituter::noPair;
    line = substitutions.substitute(std::move(line), &heldBack);
    if (heldBack != textSubstituter::noPair && substitutions.firstReport(heldBack))
        stage.issueMessage("Substitute special " + printable::quoteArbitraryString(substitutions.pairText(heldBack)) +
                               " makes the line too long; written without it and the Substitute specials after it.",
                           log);
    return line;
}

substituteSpecial parseSubstituteSpecial(const std::string& line, std::string& from, std::string& to)
{
    static const std::string keyword = "Substitute ";
    std::string command = specialLine::command(line);
    // A command shorter than the keyword also compares unequal, so it counts as NotSubstitute.
    if (command.compare(0, keyword.size(), keyword) != 0) return substituteSpecial::NotSubstitute;
    std::size_t first = command.find_first_not_of(' ', keyword.size());
    if (first == std::string::npos) return substituteSpecial::Invalid;
    // The first non-blank after the keyword is the delimiter, as in "/a/b/"; anything after the
    // third delimiter is ignored.
    char delimiter = command[first];
    std::size_t second = command.find(delimiter, first + 1);
    if (second == std::string::npos) return substituteSpecial::Invalid;
    std::size_t third = command.find(delimiter, second + 1);
    if (third == std::string::npos) return substituteSpecial::Invalid;
    // An empty search text is Invalid; an empty replacement, as in "/a//", is allowed.
    if (second == first + 1) return substituteSpecial::Invalid;
    from = command.substr(first + 1, second - first - 1);
    to = command.substr(second + 1, third - second - 1);
    return substituteSpecial::Valid;
}

}  // namespace quirn
