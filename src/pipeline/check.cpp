/*
 * Reports a failed QUIRN_ASSERT on standard error, then aborts.
 */
#include "pipeline/check.h"

#include <cstdio>
#include <cstdlib>

namespace quirn {

void assertionFailed(const char* expression, const char* file, int line)
{
    // abort flushes nothing, so pending output would be lost.
    std::fflush(stdout);
    std::fprintf(stderr, "quirn: %s:%d: Assertion `%s' failed.\n", file, line, expression);
    std::abort();
}

}  // namespace quirn
