#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the library, the tool and the tests with clang 14 (warnings as
# errors, as scripts/test.sh does for GCC) and runs the tests.
# Usage: scripts/ci_clang.sh [CMAKE_ARG...]
# Environment: BUILD_DIR (default build-clang).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh clang-14
BUILD_DIR=${BUILD_DIR:-build-clang} exec scripts/test.sh -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "$@"
