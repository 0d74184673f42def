#include "pipeline/streamEndpoints.h"

#include <fstream>
#include <sys/stat.h>
#include <utility>

namespace quirn {

streamSource::streamSource(std::istream& in) : standardInput(&in), stream(&in) {}

void streamSource::openFile(const std::string& name)
{
    if (name == "-") {
        stream = standardInput;
        return;
    }
    // A directory opens like a file on this system but cannot be read.
    struct stat info;
    bool isDirectory = ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    auto opened = std::make_unique<std::ifstream>();
    if (!isDirectory) opened->open(name, std::ios::in | std::ios::binary);
    if (isDirectory || !opened->is_open())
        throw runFailure(2, "Cannot open input file \"" + name + "\".");
    file = std::move(opened);
    stream = file.get();
}

bool streamSource::get(std::string& line)
{
    line.clear();
    if (!std::getline(*stream, line)) return !line.empty();
    return true;
}

void streamSource::emit(std::string line, textComponent* destination)
{
    if (stripEOL && !line.empty() && line.back() == '\r') line.pop_back();
    textSource::emit(std::move(line), destination);
}

streamSink::streamSink(const std::string& name, outputFiles& files) : stream(&files.open(name)) {}

void streamSink::put(std::string line)
{
    stream->writeLine(line);
    textSink::put(std::move(line));
}

void heatSink::put(std::string) {}

teeSquid::teeSquid(textComponent* second) : secondOutput(second) {}

void teeSquid::put(std::string line)
{
    emit(line, secondOutput);
    emit(std::move(line), nullptr);
}

void teeSquid::eof()
{
    secondOutput->eof();
    textFilter::eof();
}

}  // namespace quirn
