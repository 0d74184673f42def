#include "parser/bodyParser.h"

#include <cstdlib>
#include <iostream>
#include <utility>

#include "parser/lineLayout.h"

void etextBodyParserFilter::emits(bodyState kind, char flag, const std::string& text)
{
    emit(makeTaggedLine(kind, flag, text), nullptr);
}

void etextBodyParserFilter::emitQueuedLines(bodyState kind)
{
    emits(kind, Begin);
    while (!lineQueue.empty()) {
        emits(kind, Body, lineQueue.front());
        lineQueue.pop_front();
    }
    emits(kind, End);
}

void etextBodyParserFilter::put(std::string line)
{
    bodyState lineClass = lineLayout::classify(line);
    if (specialFilter != "*" && lineLayout::isSpecial(line) && specialType(line) != specialFilter) return;
    dispatch(line, lineClass);
}

// One row of the state table per branch; a row that hands the line on to the
// next state loops instead of recursing. Every line ends in ParBreak at the
// latest, two steps on.
void etextBodyParserFilter::dispatch(const std::string& line, bodyState lineClass)
{
    for (;;) {
        switch (state) {
        case BeginText:
            emits(BeginText, Void);
            state = B4Title;
            continue;

        case B4Title:
            if (lineClass == ParBreak) return;
            if (lineLayout::isSpecial(line)) {
                emits(Declarations, Begin);
                state = Declarations;
                continue;
            }
            if (lineClass == Centred) {
                lineQueue.push_back(line);
                state = PossTitle;
                return;
            }
            if (lineClass == TitleMark) {
                emits(Title, Void);
                state = TitleMark;
                return;
            }
            emits(Title, Void);
            emits(Author, Void);
            state = ParBreak;
            continue;

        case Declarations:
            if (lineLayout::isSpecial(line)) {
                emits(Declarations, Body, line);
                return;
            }
            emits(Declarations, End);
            state = B4Title;
            continue;

        case PossTitle:
            if (lineClass == TitleMark) {
                emitQueuedLines(Title);
                state = TitleMark;
                return;
            }
            if (lineClass == Centred) {
                lineQueue.push_back(line);
                return;
            }
            emits(Title, Void);
            emits(Author, Void);
            if (lineClass == ChapMark) {
                emitQueuedLines(ChapNum);
                state = ChapMark;
                return;
            }
            emitQueuedLines(Centred);
            state = ParBreak;
            continue;

        case TitleMark:
            if (lineClass == Centred) {
                emits(Author, Begin);
                emits(Author, Body, line);
                state = Author;
                return;
            }
            if (lineClass == ParBreak) return;
            emits(Author, Void);
            state = ParBreak;
            continue;

        case Author:
            if (lineClass == Centred) {
                emits(Author, Body, line);
                return;
            }
            emits(Author, End);
            state = ParBreak;
            continue;

        case ParBreak:
            switch (lineClass) {
            case Centred:
            case TitleMark:
                lineQueue.push_back(line);
                state = PossChap;
                return;
            case ParBreak:
                return;
            case Text:
            case Blockquote:
            case RagRight:
            case RagLeft:
            case Table:
                emits(lineClass, Begin);
                emits(lineClass, Body, line);
                state = lineClass;
                return;
            case ChapMark:
                emits(ChapNum, Void);
                state = ChapMark;
                return;
            default:
                break;
            }
            break;

        case Text:
        case Blockquote:
        case RagRight:
        case RagLeft:
            if (lineClass == state) {
                emits(state, Body, line);
                return;
            }
            emits(state, End);
            state = ParBreak;
            continue;

        case Table:
            if (lineClass == ParBreak) {
                emits(Table, End);
                state = ParBreak;
                return;
            }
            emits(Table, Body, line);
            return;

        case PossChap:
            if (lineClass == Centred) {
                lineQueue.push_back(line);
                return;
            }
            if (lineClass == ChapMark) {
                emitQueuedLines(ChapNum);
                state = ChapMark;
                return;
            }
            emitQueuedLines(Centred);
            state = ParBreak;
            continue;

        case ChapMark:
            if (lineClass == Centred) {
                emits(ChapName, Begin);
                emits(ChapName, Body, line);
                state = ChapName;
                return;
            }
            emits(ChapName, Void);
            state = ParBreak;
            continue;

        case ChapName:
            if (lineClass == Centred) {
                emits(ChapName, Body, line);
                return;
            }
            emits(ChapName, End);
            state = ParBreak;
            continue;

        default:
            break;
        }
        std::cout.flush();
        std::cerr << "Internal error: state \"" << stateNames[state]
                  << "\" not handled in etextBodyParserFilter.\n";
        std::exit(1);
    }
}

// Held lines, open blocks and a pending author or chapter name are finished
// as a following blank line would finish them, so a book that ends on a
// centred line, a title or a chapter rule keeps it.
void etextBodyParserFilter::eof()
{
    switch (state) {
    case PossTitle:
        emits(Title, Void);
        emits(Author, Void);
        emitQueuedLines(Centred);
        break;
    case PossChap:
        emitQueuedLines(Centred);
        break;
    case TitleMark:
        emits(Author, Void);
        break;
    case ChapMark:
        emits(ChapName, Void);
        break;
    case Declarations:
    case Author:
    case ChapName:
    case Text:
    case Blockquote:
    case RagRight:
    case RagLeft:
    case Table:
        emits(state, End);
        break;
    default:
        break;
    }
    emits(EndText, Void);
    textFilter::eof();
}
