#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the library and its tests with warnings as errors and runs them.
# Usage: scripts/test.sh [CMAKE_ARG...]   (e.g. -DVANTREL_SANITIZE=address,undefined)
# Environment: BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh cmake make g++ pkg-config python3 libgtest-dev libgmock-dev \
  libicu-dev icu-devtools fortunes-zh opencc libopencc-data libpython3.11-testsuite
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_WERROR=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)"
