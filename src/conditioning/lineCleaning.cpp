#include "conditioning/lineCleaning.h"

#include <string>
#include <utility>

#include "parser/bodyParser.h"
#include "pipeline/check.h"
#include "text/bytes.h"
#include "text/specialLine.h"

namespace quirn {

void trimFilter::put(std::string line)
{
    std::size_t keep = line.size();
    while (keep > 0 && isWhiteSpace(line[keep - 1])) keep--;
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
    using std::string;
    string s;
    s.reserve(line.size() + static_cast<std::size_t>(tabInterval));
    long column = 0;
    for (char c : line) {
        if (c == '\t') {
            do {
                s += ' ';
                column++;
            } while (column % tabInterval != 0);
        } else {
            s += c;
            column++;
        }
    }
    QUIRN_ASSERT(s.find('\t')==string::npos);
    emit(std::move(s), nullptr);
}

void stripSpecialCommandsFilter::put(std::string line)
{
    // The text's declaration of its escapes stays: without it the text
    // would read otherwise.
    if (etextBodyParserFilter::isLineSpecial(line) && !specialLine::isEscapeDeclaration(line)) {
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
