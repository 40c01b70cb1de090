// SPDX-License-Identifier: Apache-2.0
// The targets the tests, the fuzzers and the variants benchmark run every
// version of every kernel at: each level this processor runs, and each such
// level again as a processor family with versions of its own chooses it.
#ifndef VANTREL_DISPATCH_TARGETS_H
#define VANTREL_DISPATCH_TARGETS_H

#include <string>
#include <vector>

#include "dispatch/kernels.h"

namespace vantrel {
namespace codec {

// A level, and the Family bits whose choice its table follows (0: the
// versions for every family).
struct Target {
    Isa isa;
    unsigned family = 0;
};

// Every target this processor runs, lowest level first, each level for
// every family before it is for a family of its own.
std::vector<Target> supported_targets();

// A target's name: its level's, with "_amd_zen" for that family.
std::string target_name(const Target& target);

// Puts the target's table in place (use_kernels_for).
inline void use_kernels_for(const Target& target) { use_kernels_for(target.isa, target.family); }

}  // namespace codec
}  // namespace vantrel

#endif  // VANTREL_DISPATCH_TARGETS_H
