#include "conditioning/lineCleaning.h"

#include <algorithm>
#include <string>
#include <utility>

#include "conditioning/characterSets.h"
#include "parser/bodyParser.h"
#include "pipeline/check.h"
#include "text/bytes.h"
#include "text/cleanLine.h"
#include "text/specialLine.h"

namespace quirn {

void trimFilter::put(std::string line)
{
    const std::size_t keep = cleanLine::trimmedLength(line);
    if (keep != line.size()) line.resize(keep);
    emit(std::move(line), nullptr);
}

tabExpanderFilter::tabExpanderFilter(int interval) : tabInterval(interval) {}

void tabExpanderFilter::put(std::string line)
{
    if (std::char_traits<char>::find(line.data(), line.size(), '\t') == nullptr) {
        emit(std::move(line), nullptr);
        return;
    }
    // A stop every tabInterval columns needs a positive interval.
    QUIRN_ASSERT(tabInterval>=1);
    // Every byte is one column, whatever it is.
    std::string s;
    cleanLine::expandTabs(line, tabInterval, s);
    QUIRN_ASSERT(s.find('\t')==std::string::npos);
    emit(std::move(s), nullptr);
}

bool stripSpecialCommandsFilter::isSpecial(const std::string& line) const
{
    if (specialLine::isSpecial(line)) return true;
    // Flattening keeps every ASCII byte, so it only ever makes a line
    // special: one ending in '>' (or in a closing guillemet, which becomes
    // ">>") with a byte it rewrites.
    if (!flattenFollows || line.empty()) return false;
    const unsigned char last = static_cast<unsigned char>(line.back());
    if (last != '>' && last != 0xBB) return false;
    const bool rewritten =
        std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xA0; });
    return rewritten && specialLine::isSpecial(flattenedISO(line));
}

void stripSpecialCommandsFilter::put(std::string line)
{
    // The text's declaration of its escapes stays: without it the text
    // would read otherwise.
    if (isSpecial(line) && !specialLine::isEscapeDeclaration(line)) {
        afterSpecial = true;
        return;
    }
    if (!line.empty()) {
        blankEmitted = false;
        afterSpecial = false;
        emit(std::move(line), nullptr);
        return;
    }
    if (!afterSpecial) {
        blankEmitted = true;
        emit(std::move(line), nullptr);
        return;
    }
    // The first empty line after removed specials: it would double the blank
    // line that stood in front of them.
    bool pass = !blankEmitted;
    afterSpecial = false;
    blankEmitted = true;
    if (pass) emit(std::move(line), nullptr);
}

}  // namespace quirn
