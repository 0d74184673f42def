// The body parser: settles the structure of an etext body from its layout
// and emits the tagged line stream that every generator reads.
#pragma once

#include <deque>
#include <string>

#include "parser/taggedLine.h"
#include "pipeline/linePool.h"
#include "pipeline/textComponent.h"

namespace quirn {

class etextBodyParserFilter final : public textFilter {
public:
    etextBodyParserFilter() = default;
    ~etextBodyParserFilter() override = default;

    std::string componentName() const override { return "etextBodyParserFilter"; }
    // Only special commands for FORMAT pass; "*" lets every one through.
    void setSpecialFilter(std::string format)
    {
        specialFilter = std::move(format);
        keepsEverySpecial = specialFilter == "*";
    }
    // The room of a line the parser does not hand on (a blank one, say)
    // goes back to the chain's pool, which makes the lines that come to it.
    void put(std::string line) override;
    void eof() override;

    // Layout class of one body line.
    static bodyState classifyLine(std::string line);
    // Format name of a special command, or " - invalid -" without the marker.
    static std::string specialType(std::string line);
    // Command text of a special command.
    static std::string specialCommand(std::string line);

private:
    // LINE is the parser's own: the one use of it that ends a step moves it on.
    void dispatch(std::string& line, bodyState lineClass);
    // What a row of the table did with the line: handed it on to the next
    // state, took it, or found no row for the state.
    enum class step { Again, Done, Unhandled };
    static bool isFrontMatterState(bodyState s);
    step frontMatterStep(std::string& line, bodyState lineClass);
    step bodyStep(std::string& line, bodyState lineClass);
    step heldCentredLines(std::string& line, bodyState lineClass);
    step nameAfterMark(bodyState kind, std::string& line, bodyState lineClass);
    step nameLine(bodyState kind, std::string& line, bodyState lineClass);
    void emits(bodyState kind, tagFlag flag);
    // Emits TEXT tagged, its bytes moved rather than copied.
    void emitText(bodyState kind, std::string&& text);
    void emitQueuedLines(bodyState kind);

    bodyState state = bodyState::BeginText;
    std::deque<std::string> lineQueue;
    std::string specialFilter;
    bool keepsEverySpecial = false;
};

}  // namespace quirn
