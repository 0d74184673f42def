// Character tests of the audit, shared with the generators that show a
// faulty line.
#include "audit/auditFilter.h"
#include "pipeline/check.h"

bool auditFilter::isISOletter(int c)
{
    QUIRN_ASSERT((c>=0)&&(c<=0xFF));
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

std::string auditFilter::quoteArbitraryString(std::string s)
{
    static const char hex[] = "0123456789abcdef";
    std::size_t trailingFrom = s.find_last_not_of(' ');
    trailingFrom = trailingFrom == std::string::npos ? 0 : trailingFrom + 1;
    std::string shown;
    shown.reserve(s.size() + 16);
    for (std::size_t i = 0; i < s.size(); i++) {
        unsigned char b = static_cast<unsigned char>(s[i]);
        if (b == ' ' && i >= trailingFrom) {
            shown += "\\x20";
        } else if (isCharacterPermissible(b)) {
            shown += static_cast<char>(b);
        } else {
            shown += "\\x";
            shown += hex[b >> 4];
            shown += hex[b & 0xF];
        }
    }
    return shown;
}
