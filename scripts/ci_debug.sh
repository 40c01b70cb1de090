#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the library, the tool and the tests with the library's debug checks
# on (VANTREL_DEBUG_CHECKS, src/generic/debug_check.h: the fast paths'
# preconditions, a failed one aborts) in a Debug build with warnings as
# errors, and runs the tests, so that every kernel at every level this
# processor runs is run with its checks.
# Usage: scripts/ci_debug.sh [CMAKE_ARG...]
# Environment: BUILD_DIR (default build-debug).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-debug} exec scripts/test.sh -DCMAKE_BUILD_TYPE=Debug \
  -DVANTREL_DEBUG_CHECKS=ON "$@"
