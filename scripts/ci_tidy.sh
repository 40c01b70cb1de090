#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs clang-tidy (checks in .clang-tidy, every warning an error) over the
# library's sources in src/, with the compile commands of a clang build.
# The generated tables (*.inc) are only included, never checked.
# Environment: BUILD_DIR (default build-tidy; only configured, not built). A
# folder that already has compile_commands.json (CI passes the clang build of
# scripts/ci_clang.sh) is used as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh cmake clang-14 clang-tidy-14
build=${BUILD_DIR:-build-tidy}
if [ ! -f "$build/compile_commands.json" ]; then
  CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DVANTREL_BUILD_TESTS=OFF >/dev/null
fi
git ls-files 'src/*.cpp' | xargs -P "$(nproc)" -n 4 clang-tidy-14 -p "$build" --quiet
