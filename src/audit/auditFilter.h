// Checks each line against the publication rules for etexts and reports
// every finding; the line itself passes on unchanged.
#pragma once

#include <ostream>
#include <string>

#include "pipeline/textComponent.h"

class auditFilter : public textFilter {
public:
    enum audit_criteria : int {
        TrailingSpace = 0x001,
        TabCharacters = 0x002,
        LineLength = 0x004,
        InvalidCharacters = 0x008,
        DubiousCentring = 0x010,
        EmbeddedSpace = 0x020,
        DoubleBlank = 0x040,
        SpecialCommands = 0x080,
        ISOCharacters = 0x100,
        TrailingHyphen = 0x200
    };

    auditFilter(unsigned int maxLength, std::ostream& log, int criteria);

    std::string componentName() const override { return "auditFilter"; }
    void put(std::string line) override;

    void setMaxLength(unsigned int length) { maxLength = length; }
    void setLogStream(std::ostream& log) { logStream = &log; }
    void setCentringTolerance(int tolerance) { centringTolerance = tolerance; }
    void setAuditCriteria(int set) { criteria = set; }
    void disableAuditCriteria(int set) { criteria &= ~set; }
    int getAuditCriteria() const { return criteria; }

    // Printable ASCII and the Latin-1 letters and signs from 0xA1 up.
    static bool isCharacterPermissible(unsigned int c)
    {
        return (c >= 0x20 && c <= 0x7E) || (c > 0xA0 && c <= 0xFF);
    }
    static bool isISOletter(int c);
    // Any line made printable: bytes outside the permitted set, and blanks
    // that only trail, are shown as "\x" and two hexadecimal digits.
    static std::string quoteArbitraryString(std::string s);

private:
    unsigned int maxLength;
    std::ostream* logStream;
    bool previousLineBlank = false;
    bool withinTable = false;
    int criteria;
    int centringTolerance = 2;
};
