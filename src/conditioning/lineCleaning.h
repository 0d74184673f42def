// Filters that normalise raw lines: trailing white space, tabs, and special
// command lines.
#pragma once

#include "pipeline/textComponent.h"

namespace quirn {

class trimFilter final : public textFilter {
public:
    std::string componentName() const override { return "trimFilter"; }
    void put(std::string line) override;
};

class tabExpanderFilter final : public textFilter {
public:
    explicit tabExpanderFilter(int interval);
    std::string componentName() const override { return "tabExpanderFilter"; }
    void setTabInterval(int interval) { tabInterval = interval; }
    void put(std::string line) override;

private:
    int tabInterval;
};

// Removes the lines a generator takes as special commands. It reads each
// line as the stages after it will: with FLATTENED set, as flattening to
// ASCII will leave it (a no-break space before the marker becomes a blank
// of its indent).
class stripSpecialCommandsFilter final : public textFilter {
public:
    explicit stripSpecialCommandsFilter(bool flattened = false) : flattenFollows(flattened) {}
    std::string componentName() const override { return "stripSpecialCommandsFilter"; }
    void put(std::string line) override;

private:
    bool isSpecial(const std::string& line) const;

    bool flattenFollows;
    bool blankEmitted = false;
    bool afterSpecial = false;
};

}  // namespace quirn
