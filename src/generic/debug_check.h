// SPDX-License-Identifier: Apache-2.0
// Checks of the conditions the fast paths rely on (a short function's length
// range, the room that a wide store needs), compiled in when
// VANTREL_DEBUG_CHECKS is 1: in Debug builds and in sanitizer builds. A
// failed check prints the condition and aborts. Release builds compile
// them out entirely.
#ifndef VANTREL_GENERIC_DEBUG_CHECK_H
#define VANTREL_GENERIC_DEBUG_CHECK_H

#ifndef VANTREL_DEBUG_CHECKS
#define VANTREL_DEBUG_CHECKS 0
#endif

namespace vantrel {
namespace codec {

// Whether the library was built with the checks (for its tests).
bool debug_checks_built();

// Prints "vantrel: FILE:LINE: check failed: CONDITION" and aborts.
[[noreturn]] void debug_check_failed(const char* condition, const char* file, int line);

}  // namespace codec
}  // namespace vantrel

#if VANTREL_DEBUG_CHECKS
#define VANTREL_DEBUG_CHECK(condition)                                               \
    ((condition) ? static_cast<void>(0)                                              \
                 : ::vantrel::codec::debug_check_failed(#condition, __FILE__, __LINE__))
#else
#define VANTREL_DEBUG_CHECK(condition) static_cast<void>(0)
#endif

#endif  // VANTREL_GENERIC_DEBUG_CHECK_H
