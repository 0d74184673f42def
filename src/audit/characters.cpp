// Character tests of the audit, shared with the generators that show a
// faulty line.
#include "audit/auditFilter.h"
#include "pipeline/check.h"
#include "text/printable.h"

namespace quirn {

bool auditFilter::isISOletter(int c)
{
    QUIRN_ASSERT((c>=0)&&(c<=0xFF));
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

std::string auditFilter::quoteArbitraryString(std::string s)
{
    return printable::quoteArbitraryString(s);
}

}  // namespace quirn
