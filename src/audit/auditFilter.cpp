#include "audit/auditFilter.h"

#include <utility>

auditFilter::auditFilter(unsigned int length, std::ostream& log, int set)
    : maxLength(length), logStream(&log), criteria(set)
{
}

// Placeholder until the checks land: every line passes unchanged.
void auditFilter::put(std::string line)
{
    emit(std::move(line), nullptr);
}
