// Invariants that hold for every correctly joined chain. A failure names the
// expression and where it was tested, then stops the program; the test is
// made in every build, since a wrongly wired chain would otherwise lose text.
#pragma once

namespace quirn {

[[noreturn]] void assertionFailed(const char* expression, const char* file, int line);

#define QUIRN_ASSERT(expression)                                                                                       \
    ((expression) ? static_cast<void>(0) : ::quirn::assertionFailed(#expression, __FILE__, __LINE__))

}  // namespace quirn
