// Turns the tagged line stream into a LaTeX book.
#pragma once

#include <cstdint>
#include <string>

#include "latex/textSubstituter.h"
#include "parser/taggedLine.h"
#include "pipeline/textComponent.h"

class LaTeXGenerationFilter : public textFilter {
public:
    LaTeXGenerationFilter() = default;
    ~LaTeXGenerationFilter() override = default;
    std::string componentName() const override { return "LaTeXGenerationFilter"; }
    // One tagged line; its output is emitted at once.
    void put(std::string line) override;

    // The LaTeX form of one line of text, substitutions applied. Italics,
    // mathematics, footnotes and the double-quote state carry over from
    // call to call.
    std::string quoteLaTeXString(std::string text);
    // True when LINE, a whole special command line, is a Substitute special:
    // a valid one has been recorded, a faulty one reported.
    bool isSubstitution(const std::string& line);

private:
    void emitq(std::string text);
    void generateAlignedParagraph(const std::string& environment, char flag, std::string text,
                                  const std::string& lineSuffix);
    void handleSpecial(const std::string& text);
    void writePreamble();
    void startDocument();
    void finishDocument();
    void openArgument(bodyState kind, const char* command);
    void closeArgument();
    [[noreturn]] void notHandled(char tag, char flag) const;

    // Characters that are written with \verb elsewhere, in a form that also
    // works inside the argument of another command.
    void appendArgumentSafe(std::string& result, const char* form) const;
    bool withinArgument() const { return argumentOpen || footnoteDepth > 0; }
    // A table line inside verbatim: every character as it reads in the text.
    std::string quoteTableString(const std::string& text) const;

    bool italicActive = false;
    bool inMath = false;
    bool quoteOpen = false;
    bool titleSeen = false;
    bool authorSeen = false;
    bool inTable = false;
    bool contentsWritten = false;
    std::int32_t footnoteDepth = 0;
    textSubstituter substitutions;

    // What the end of the text may have to complete: a stream can end
    // anywhere, and the document must still compile.
    bool preambleWritten = false;
    bool documentStarted = false;
    bool argumentOpen = false;         // inside \title{, \author{ or \chapter{
    bodyState argumentKind = BeginText;
    std::string openEnvironment;       // the aligned passage's environment
};
