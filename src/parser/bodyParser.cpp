#include "parser/bodyParser.h"

#include <cstring>
#include <utility>

#include "parser/lineLayout.h"
#include "text/specialLine.h"

namespace quirn {

void etextBodyParserFilter::emits(bodyState kind, tagFlag flag)
{
    emit(makeTaggedLine(kind, flag), nullptr);
}

void etextBodyParserFilter::emitText(bodyState kind, std::string&& text)
{
    // The source leaves room for the tag, so the line moves up in place.
    const std::size_t n = text.size();
    text.push_back(tagOf(kind));
    text.push_back(static_cast<char>(tagFlag::Body));
    char* bytes = &text[0];
    std::memmove(bytes + 2, bytes, n);
    bytes[0] = tagOf(kind);
    bytes[1] = static_cast<char>(tagFlag::Body);
    emit(std::move(text), nullptr);
}

void etextBodyParserFilter::emitQueuedLines(bodyState kind)
{
    emits(kind, tagFlag::Begin);
    while (!lineQueue.empty()) {
        emitText(kind, std::move(lineQueue.front()));
        lineQueue.pop_front();
    }
    emits(kind, tagFlag::End);
}

void etextBodyParserFilter::put(std::string line)
{
    bodyState lineClass = lineLayout::classify(line);
    // The text's declaration of its escapes goes to every format.
    if (keepsEverySpecial || !specialLine::isSpecial(line) || specialType(line) == specialFilter ||
        specialLine::isEscapeDeclaration(line))
        dispatch(line, lineClass);
    // Moved on where it was handed on; otherwise its room serves a later line.
    giveBackRoom(room, line);
}

// One row of the state table per branch; a row that hands the line on to the
// next state loops instead of recursing. Every line ends in ParBreak at the
// latest, two steps on.
void etextBodyParserFilter::dispatch(std::string& line, bodyState lineClass)
{
    for (;;) {
        const step next = isFrontMatterState(state) ? frontMatterStep(line, lineClass) : bodyStep(line, lineClass);
        if (next == step::Done) return;
        if (next == step::Unhandled)
            throw runFailure(1, "Internal error: state \"" + stateName(state) +
                                    "\" not handled in etextBodyParserFilter.");
    }
}

// The states of the front matter come first, up to the author.
bool etextBodyParserFilter::isFrontMatterState(bodyState s)
{
    return s <= bodyState::Author;
}

// The rows of the title, the author and the declarations before them.
etextBodyParserFilter::step etextBodyParserFilter::frontMatterStep(std::string& line, bodyState lineClass)
{
    switch (state) {
    case bodyState::BeginText:
        emits(bodyState::BeginText, tagFlag::Void);
        state = bodyState::B4Title;
        return step::Again;

    case bodyState::B4Title:
        if (lineClass == bodyState::ParBreak) return step::Done;
        if (specialLine::isSpecial(line)) {
            emits(bodyState::Declarations, tagFlag::Begin);
            state = bodyState::Declarations;
            return step::Again;
        }
        if (lineClass == bodyState::Centred) {
            lineQueue.push_back(std::move(line));
            state = bodyState::PossTitle;
            return step::Done;
        }
        if (lineClass == bodyState::TitleMark) {
            emits(bodyState::Title, tagFlag::Void);
            state = bodyState::TitleMark;
            return step::Done;
        }
        emits(bodyState::Title, tagFlag::Void);
        emits(bodyState::Author, tagFlag::Void);
        state = bodyState::ParBreak;
        return step::Again;

    case bodyState::Declarations:
        if (specialLine::isSpecial(line)) {
            emitText(bodyState::Declarations, std::move(line));
            return step::Done;
        }
        emits(bodyState::Declarations, tagFlag::End);
        state = bodyState::B4Title;
        return step::Again;

    case bodyState::PossTitle:
        if (lineClass == bodyState::TitleMark) {
            emitQueuedLines(bodyState::Title);
            state = bodyState::TitleMark;
            return step::Done;
        }
        if (lineClass == bodyState::Centred) {
            lineQueue.push_back(std::move(line));
            return step::Done;
        }
        // No rule under them: they were no title, and may be a heading.
        emits(bodyState::Title, tagFlag::Void);
        emits(bodyState::Author, tagFlag::Void);
        return heldCentredLines(line, lineClass);

    case bodyState::TitleMark:
        // Blank lines may stand between the title's rule and the author.
        if (lineClass == bodyState::ParBreak) return step::Done;
        return nameAfterMark(bodyState::Author, line, lineClass);

    case bodyState::Author: return nameLine(bodyState::Author, line, lineClass);

    default: break;
    }
    return step::Unhandled;
}

// The rows of the passages and headings of the body.
inline etextBodyParserFilter::step etextBodyParserFilter::bodyStep(std::string& line, bodyState lineClass)
{
    switch (state) {
    case bodyState::ParBreak:
        switch (lineClass) {
        case bodyState::Centred:
        case bodyState::TitleMark:
            lineQueue.push_back(std::move(line));
            state = bodyState::PossChap;
            return step::Done;
        case bodyState::ParBreak: return step::Done;
        case bodyState::Text:
        case bodyState::Blockquote:
        case bodyState::RagRight:
        case bodyState::RagLeft:
        case bodyState::Table:
            emits(lineClass, tagFlag::Begin);
            emitText(lineClass, std::move(line));
            state = lineClass;
            return step::Done;
        case bodyState::ChapMark:
            emits(bodyState::ChapNum, tagFlag::Void);
            state = bodyState::ChapMark;
            return step::Done;
        default: break;
        }
        break;

    case bodyState::Text:
    case bodyState::Blockquote:
    case bodyState::RagRight:
    case bodyState::RagLeft:
        if (lineClass == state) {
            emitText(state, std::move(line));
            return step::Done;
        }
        emits(state, tagFlag::End);
        state = bodyState::ParBreak;
        return step::Again;

    case bodyState::Table:
        if (lineClass == bodyState::ParBreak) {
            emits(bodyState::Table, tagFlag::End);
            state = bodyState::ParBreak;
            return step::Done;
        }
        emitText(bodyState::Table, std::move(line));
        return step::Done;

    case bodyState::PossChap: return heldCentredLines(line, lineClass);

    case bodyState::ChapMark: return nameAfterMark(bodyState::ChapName, line, lineClass);

    case bodyState::ChapName: return nameLine(bodyState::ChapName, line, lineClass);

    default: break;
    }
    return step::Unhandled;
}

// Centred lines are held until a rule under them makes them a heading's
// number; without one they are centred text.
etextBodyParserFilter::step etextBodyParserFilter::heldCentredLines(std::string& line, bodyState lineClass)
{
    if (lineClass == bodyState::Centred) {
        lineQueue.push_back(std::move(line));
        return step::Done;
    }
    if (lineClass == bodyState::ChapMark) {
        emitQueuedLines(bodyState::ChapNum);
        state = bodyState::ChapMark;
        return step::Done;
    }
    emitQueuedLines(bodyState::Centred);
    state = bodyState::ParBreak;
    return step::Again;
}

// Under a title's or a heading's rule, centred lines are its author or name
// (KIND); anything else means there is none.
etextBodyParserFilter::step etextBodyParserFilter::nameAfterMark(bodyState kind, std::string& line, bodyState lineClass)
{
    if (lineClass == bodyState::Centred) {
        emits(kind, tagFlag::Begin);
        emitText(kind, std::move(line));
        state = kind;
        return step::Done;
    }
    emits(kind, tagFlag::Void);
    state = bodyState::ParBreak;
    return step::Again;
}

// The author or name (KIND) runs on over centred lines.
etextBodyParserFilter::step etextBodyParserFilter::nameLine(bodyState kind, std::string& line, bodyState lineClass)
{
    if (lineClass == bodyState::Centred) {
        emitText(kind, std::move(line));
        return step::Done;
    }
    emits(kind, tagFlag::End);
    state = bodyState::ParBreak;
    return step::Again;
}

// Held lines, open blocks and a pending author or chapter name are finished
// as a following blank line would finish them, so a book that ends on a
// centred line, a title or a chapter rule keeps it.
void etextBodyParserFilter::eof()
{
    switch (state) {
    case bodyState::PossTitle:
        emits(bodyState::Title, tagFlag::Void);
        emits(bodyState::Author, tagFlag::Void);
        emitQueuedLines(bodyState::Centred);
        break;
    case bodyState::PossChap: emitQueuedLines(bodyState::Centred); break;
    case bodyState::TitleMark: emits(bodyState::Author, tagFlag::Void); break;
    case bodyState::ChapMark: emits(bodyState::ChapName, tagFlag::Void); break;
    case bodyState::Declarations:
    case bodyState::Author:
    case bodyState::ChapName:
    case bodyState::Text:
    case bodyState::Blockquote:
    case bodyState::RagRight:
    case bodyState::RagLeft:
    case bodyState::Table: emits(state, tagFlag::End); break;
    default: break;
    }
    emits(bodyState::EndText, tagFlag::Void);
    textFilter::eof();
}

}  // namespace quirn
