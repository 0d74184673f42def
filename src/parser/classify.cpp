// Classification of single body lines by their layout, and the dissection of
// special command lines. No context: each test looks at one line only.
#include "parser/bodyParser.h"
#include "parser/lineLayout.h"
#include "text/bytes.h"
#include "text/specialLine.h"

namespace quirn {

namespace {

constexpr std::size_t ragLeftLength = 70;

}  // namespace

bodyState etextBodyParserFilter::classifyLine(std::string line)
{
    return lineLayout::classify(line);
}

bodyState lineLayout::classify(const std::string& line)
{
    if (line.empty()) return bodyState::ParBreak;
    if (line[0] != ' ') return bodyState::Text;
    std::size_t p = firstNonBlank(line);
    if (p != std::string::npos) {
        if (p == 1) return bodyState::RagRight;
        if (p == 2 && line.find("   ") != std::string::npos) return bodyState::Table;
        if (p == 4) return bodyState::Blockquote;
    }
    if (line.size() == ragLeftLength) return bodyState::RagLeft;
    if (p != std::string::npos) {
        char last = line.back();
        if ((last == '=' || last == '-') && line.size() - p > 2 && line.find_first_not_of(last, p) == std::string::npos)
            return last == '=' ? bodyState::TitleMark : bodyState::ChapMark;
    }
    return bodyState::Centred;
}

std::string etextBodyParserFilter::specialType(std::string line)
{
    return specialLine::formatName(line);
}

std::string etextBodyParserFilter::specialCommand(std::string line)
{
    return specialLine::command(line);
}

}  // namespace quirn
