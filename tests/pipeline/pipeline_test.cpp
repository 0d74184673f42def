// The stage model's invariants: wiring errors, line numbering, source
// propagation, and the stream endpoints.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pipeline/diagnostics.h"
#include "pipeline/outputFile.h"
#include "pipeline/streamEndpoints.h"
#include "pipeline/textComponent.h"

using namespace quirn;

namespace {

// Records every line and end of input it receives, with the source line
// number current at the time.
class recordingSink : public textSink {
public:
    std::string componentName() const override { return "recordingSink"; }
    void put(std::string line) override
    {
        lines.push_back(line);
        // A sink with no source attached records -1 for the line instead of asking for a source
        // line number.
        numbers.push_back(source ? getSourceLineNumber() : -1);
        // Handing the line on to textSink::put lets the base class count it: the tee test expects
        // getLineNumber() of 3 after three lines.
        textSink::put(line);
    }
    // Only counts calls, so a test can check that a run ends with exactly one end of input, even
    // when the input is empty.
    void eof() override { eofs++; }
    std::vector<std::string> lines;
    std::vector<int> numbers;
    int eofs = 0;
};

// Forwards each line unchanged. emit with no output joined throws "void destination in emit()".
class passFilter : public textFilter {
public:
    std::string componentName() const override { return "passFilter"; }
    void put(std::string line) override { emit(line, nullptr); }
};

// Hands out its lines in order. get returns false once every line has been given, which is how
// send() knows the input is over.
class listSource : public textSource {
public:
    explicit listSource(std::vector<std::string> all) : lines(std::move(all)) {}
    std::string componentName() const override { return "listSource"; }
    bool get(std::string& line) override
    {
        if (next == lines.size()) return false;
        line = lines[next++];
        return true;
    }
    int gets = 0;

private:
    std::vector<std::string> lines;
    std::size_t next = 0;
};

// Turns an expected failure into text a test can compare. A runFailure gets its status in front,
// and "(no exception)" makes a missing throw fail the comparison visibly. Other exception types
// pass through.
std::string exceptionMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::invalid_argument& failure) {
        return failure.what();
    } catch (const runFailure& failure) {
        return "status " + std::to_string(failure.status()) + ": " + failure.what();
    }
    return "(no exception)";
}

}  // namespace

TEST(StageModel, WiringErrorsCarryTheirMessages)
{
    passFilter unattached;
    EXPECT_EQ(exceptionMessage([&] { unattached.emit("x", nullptr); }), "void destination in emit()");
    // The failed emit leaves the filter's line count at zero.
    EXPECT_EQ(unattached.getLineNumber(), 0);

    listSource source({});
    EXPECT_EQ(exceptionMessage([&] { source.put("x"); }), "cannot put to a source");

    recordingSink sink;
    passFilter after;
    EXPECT_EQ(exceptionMessage([&] { sink | after; }), "cannot setOutput of a sink");
}

TEST(StageModel, SourceReachesStagesOnlyWhenJoinedFromTheHead)
{
    listSource source({"a"});
    passFilter first, second;
    recordingSink sink;
    source | first | second | sink;
    EXPECT_EQ(sink.getSource(), &source);

    passFilter third, fourth;
    recordingSink late;
    fourth | late;  // joined before anything upstream knows its source
    source | third | fourth;
    EXPECT_EQ(fourth.getSource(), &source);
    // Joining source | third | fourth reached fourth but not late, which was joined to fourth
    // earlier, so late still has no source and getSource() dies on its assertion.
    EXPECT_DEATH(late.getSource(), "source!=NULL");
}

TEST(StageModel, LineNumbersCountThroughATee)
{
    listSource source({"one", "two", "three"});
    recordingSink copy, sink;
    teeSquid tee(&copy);
    passFilter filter;
    // The tee sends each line to copy and also on to sink, and both must see the single end of
    // input.
    source | filter | tee | sink;
    source.send();

    EXPECT_EQ(sink.lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(copy.lines, sink.lines);
    // Each number is the source's line count at the time of put, so a line keeps the number it was
    // read under as it passes the filter and the tee.
    EXPECT_EQ(sink.numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tee.getLineNumber(), 6);  // each line emitted twice
    EXPECT_EQ(sink.getLineNumber(), 3);
    EXPECT_EQ(copy.eofs, 1);
    EXPECT_EQ(sink.eofs, 1);
    EXPECT_EQ(source.getSourceLineNumber(), 3);

    std::ostringstream messages;
    diagnostics log(messages);
    // issueMessage puts the source's line number in front, which stays at 3 once the run is over.
    filter.issueMessage("after the run", log);
    EXPECT_EQ(messages.str(), "3: after the run\n");
}

TEST(StageModel, EmptyInputSendsOneEndOfInput)
{
    listSource source({});
    recordingSink sink;
    source | sink;
    source.send();
    EXPECT_EQ(sink.eofs, 1);
    EXPECT_EQ(sink.getLineNumber(), 0);
    EXPECT_EQ(source.getLineNumber(), 0);
}

TEST(StageModel, DescriptionNamesKindAndClass)
{
    passFilter filter;
    heatSink sink;
    std::ostringstream out;
    filter.writeDescription(out);
    sink.writeDescription(out);
    EXPECT_EQ(out.str(), "Filter: passFilter\nSink: heatSink\n");
}

TEST(StreamSource, OnlyTheNewlineEndsALine)
{
    // The explicit length of 14 keeps the embedded NUL. The last line has no newline and is still
    // delivered.
    std::istringstream in(std::string("a\r\nb\0c\n\xE9\n\nlast", 14));
    streamSource source(in);
    recordingSink sink;
    source | sink;
    source.send();
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"a\r", std::string("b\0c", 3), "\xE9", "", "last"}));
}

TEST(StreamSource, StripEOLRemovesOneCarriageReturn)
{
    // Traced: "two\r\r\n" loses only its last CR, giving "two\r". The CR inside "in\rside" stays.
    // The final "\n\n" gives one empty line, not two.
    std::istringstream in("text\r\n\r\ntwo\r\r\nin\rside\n\n");
    streamSource source(in);
    source.setStripEOL(true);
    recordingSink sink;
    source | sink;
    source.send();
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"text", "", "two\r", "in\rside", ""}));
}

TEST(StreamSource, MissingFileRaisesTheDriversMessage)
{
    std::istringstream in;
    streamSource source(in);
    EXPECT_EQ(exceptionMessage([&] { source.openFile("/nonexistent/book.etx"); }),
              "status 2: Cannot open input file \"/nonexistent/book.etx\".");
    // A directory fails like a missing file, with the same status 2 message.
    EXPECT_EQ(exceptionMessage([&] { source.openFile("/"); }), "status 2: Cannot open input file \"/\".");
}

TEST(HeatSink, CountsNothing)
{
    listSource source({"a", "b"});
    heatSink sink;
    source | sink;
    source.send();
    // heatSink takes the lines without counting them.
    EXPECT_EQ(sink.getLineNumber(), 0);
}

// A set of many files, closed one by one as a document set closes its
// chapters, holds only those still open: each closed file is whole.
TEST(OutputFiles, AFileClosedIsWholeAndNoLongerHeld)
{
    // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/quirn-output-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    std::ostringstream standardOutput, messages;
    {
        // The inner scope ends the outputFiles object before any file is read back.
        outputFiles files(standardOutput);
        outputFile& kept = files.open(folder + "/kept");
        kept.writeLine("first");
        for (int k = 0; k < 300; k++) {
            outputFile& file = files.open(folder + "/" + std::to_string(k));
            file.writeLine("line " + std::to_string(k));
            files.close(file);
            // Each closed file is dropped at once, so only "kept" stays held through all 300
            // iterations.
            EXPECT_EQ(files.held(), 1u);
        }
        kept.writeLine("last");
        diagnostics log(messages);
        // Closing the rest succeeds and writes no messages.
        EXPECT_TRUE(files.closeAll(log));
    }
    auto contents = [&](const std::string& name) {
        // Read in binary, so the comparison checks the exact bytes, newlines included.
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int k = 0; k < 300; k++) EXPECT_EQ(contents(std::to_string(k)), "line " + std::to_string(k) + "\n");
    EXPECT_EQ(contents("kept"), "first\nlast\n");
    EXPECT_EQ(messages.str(), "");
    std::filesystem::remove_all(folder);
}
