// Classification of single body lines by their layout, and the dissection of
// special command lines. No context: each test looks at one line only.
#include "parser/bodyParser.h"
#include "parser/lineLayout.h"

namespace {

const std::string specialMarker = "<><><>Special:";
const std::string closingMarker = "<><><>";
constexpr std::size_t ragLeftLength = 70;

}  // namespace

bodyState etextBodyParserFilter::classifyLine(std::string line)
{
    return lineLayout::classify(line);
}

bool etextBodyParserFilter::isLineSpecial(std::string line)
{
    return lineLayout::isSpecial(line);
}

bodyState lineLayout::classify(const std::string& line)
{
    if (line.empty()) return ParBreak;
    if (line[0] != ' ') return Text;
    std::size_t p = line.find_first_not_of(' ');
    if (p != std::string::npos) {
        if (p == 1) return RagRight;
        if (p == 2 && line.find("   ") != std::string::npos) return Table;
        if (p == 4) return Blockquote;
    }
    if (line.size() == ragLeftLength) return RagLeft;
    if (p != std::string::npos) {
        char last = line.back();
        if ((last == '=' || last == '-') && line.size() - p > 2 &&
            line.find_first_not_of(last, p) == std::string::npos)
            return last == '=' ? TitleMark : ChapMark;
    }
    return Centred;
}

bool lineLayout::isSpecial(const std::string& line)
{
    // Most lines fail on their last byte, before any search.
    if (line.empty() || line.back() != '>') return false;
    std::size_t p = line.find_first_not_of(' ');
    if (p == std::string::npos) return false;
    // Only blanks stand before p, so the marker cannot occur earlier.
    if (line.compare(p, specialMarker.size(), specialMarker) != 0) return false;
    std::size_t last = line.rfind(closingMarker);
    return last != std::string::npos && last + closingMarker.size() == line.size();
}

std::string etextBodyParserFilter::specialType(std::string line)
{
    std::size_t marker = line.find(specialMarker);
    if (marker == std::string::npos) return " - invalid -";
    std::size_t q = marker + specialMarker.size();
    std::size_t space = line.find(' ', q);
    if (space == std::string::npos) return line.substr(q);
    return line.substr(q, space - q);
}

std::string etextBodyParserFilter::specialCommand(std::string line)
{
    std::size_t marker = line.find(specialMarker);
    if (marker == std::string::npos) return std::string();
    std::size_t space = line.find(' ', marker + specialMarker.size() + 1);
    if (space == std::string::npos) return std::string();
    std::size_t last = line.rfind(closingMarker);
    if (last == std::string::npos || last <= space) return std::string();
    return line.substr(space + 1, last - space - 1);
}
