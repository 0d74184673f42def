// Checks each line against the publication rules for etexts and reports
// every finding; the line itself passes on unchanged.
#pragma once

#include <string>
#include <vector>

#include "audit/markBalance.h"
#include "pipeline/textComponent.h"
#include "text/printable.h"

namespace quirn {

// A set of the audit's criteria.
class auditCriteria {
public:
    constexpr auditCriteria() = default;
    static constexpr auditCriteria fromBits(unsigned value)
    {
        auditCriteria set;
        set.bits = value & 0x7FFu;
        return set;
    }
    constexpr unsigned toBits() const { return bits; }
    constexpr auditCriteria operator|(auditCriteria other) const { return fromBits(bits | other.bits); }
    constexpr auditCriteria operator&(auditCriteria other) const { return fromBits(bits & other.bits); }
    constexpr auditCriteria operator~() const { return fromBits(~bits); }
    constexpr explicit operator bool() const { return bits != 0; }
    constexpr bool operator==(auditCriteria other) const { return bits == other.bits; }

private:
    unsigned bits = 0;
};

class auditFilter final : public textFilter {
public:
    static constexpr auditCriteria TrailingSpace = auditCriteria::fromBits(0x001);
    static constexpr auditCriteria TabCharacters = auditCriteria::fromBits(0x002);
    static constexpr auditCriteria LineLength = auditCriteria::fromBits(0x004);
    static constexpr auditCriteria InvalidCharacters = auditCriteria::fromBits(0x008);
    static constexpr auditCriteria DubiousCentring = auditCriteria::fromBits(0x010);
    static constexpr auditCriteria EmbeddedSpace = auditCriteria::fromBits(0x020);
    static constexpr auditCriteria DoubleBlank = auditCriteria::fromBits(0x040);
    static constexpr auditCriteria SpecialCommands = auditCriteria::fromBits(0x080);
    // Not a check but a permission: Latin-1 letters and signs are valid.
    static constexpr auditCriteria ISOCharacters = auditCriteria::fromBits(0x100);
    static constexpr auditCriteria TrailingHyphen = auditCriteria::fromBits(0x200);
    // Footnote brackets and italics that do not pair within their passage.
    static constexpr auditCriteria UnbalancedMarks = auditCriteria::fromBits(0x400);

    // The audit that runs over the body of a conversion: every criterion
    // but the marks, which the generators report as they contain them.
    static constexpr auditCriteria allCriteria = auditCriteria::fromBits(0x3FF);
    // What --clean and --check report: the rules a text must meet to be
    // published, with Latin-1 permitted.
    static constexpr auditCriteria publicationCriteria =
        TrailingSpace | TabCharacters | LineLength | InvalidCharacters | SpecialCommands | ISOCharacters;
    // What --check reports: the publication rules and the marks.
    static constexpr auditCriteria checkCriteria = publicationCriteria | UnbalancedMarks;

    auditFilter(unsigned int maxLength, diagnostics& log, auditCriteria criteria);

    std::string componentName() const override { return "auditFilter"; }
    void put(std::string line) override;
    void eof() override;

    void setMaxLength(unsigned int length) { maxLength = length; }
    void setCentringTolerance(int tolerance) { centringTolerance = tolerance; }
    void setAuditCriteria(auditCriteria set) { criteria = set; }
    // Lines shown in messages are written in UTF-8 (for a text read as
    // UTF-8), not in ISO 8859-1.
    void setShowUTF8(bool utf8) { showUTF8 = utf8; }
    void disableAuditCriteria(auditCriteria set) { criteria = criteria & ~set; }
    auditCriteria getAuditCriteria() const { return criteria; }

    // Printable ASCII and the Latin-1 letters and signs from 0xA1 up.
    static bool isCharacterPermissible(unsigned int c) { return printable::isPermissibleByte(c); }
    static bool isISOletter(int c);
    // Any line made printable: bytes outside the permitted set, and blanks
    // that only trail, are shown as "\x" and two hexadecimal digits.
    static std::string quoteArbitraryString(std::string s);

private:
    std::string quoteLine(const std::string& line) const;
    void noteNamedLines();
    // A finding on the line being audited, which is then shown.
    void report(const std::string& message);
    void reportTrailingSpace(std::size_t count);
    void reportTabs(const std::string& line);
    void reportLength(std::size_t length);
    void reportInvalidCharacters(const std::string& line, bool isoPermitted);

    unsigned int maxLength;
    diagnostics* log;
    bool previousLineBlank = false;
    bool withinTable = false;
    auditCriteria criteria;
    int centringTolerance = 2;
    markBalance marks;
    // The line being audited has had a finding of the marks.
    bool markReported = false;
    // The line being audited has had a finding of any kind.
    bool lineReported = false;
    // The number of the line whose marks are being read, -1 between lines.
    long long auditedLine = -1;
    // Lines with findings that a mark still open names (at most two).
    std::vector<long long> namedLines;
    std::string cleanedLine;
    bool showUTF8 = false;
};

}  // namespace quirn
