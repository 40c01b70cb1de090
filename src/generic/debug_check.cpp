// SPDX-License-Identifier: Apache-2.0
// What a failed debug-build check does.
#include "generic/debug_check.h"

#include <cstdio>
#include <cstdlib>

namespace vantrel {
namespace codec {

bool debug_checks_built() { return VANTREL_DEBUG_CHECKS != 0; }

void debug_check_failed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "vantrel: %s:%d: check failed: %s\n", file, line, condition);
    std::abort();
}

}  // namespace codec
}  // namespace vantrel
