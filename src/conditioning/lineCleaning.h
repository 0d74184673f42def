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

class stripSpecialCommandsFilter final : public textFilter {
public:
    std::string componentName() const override { return "stripSpecialCommandsFilter"; }
    void put(std::string line) override;

private:
    bool blankEmitted = false;
    bool afterSpecial = false;
};

}  // namespace quirn
