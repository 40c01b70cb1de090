#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Two ways of building Vantrel outside its own CI setup:
#  - the README's configure, build and install on a machine with a compiler
#    and CMake alone: GoogleTest, ICU and Python are hidden from CMake; the
#    recipe names its install prefix, so the tests are off without a word,
#    and the rest builds and installs. A developer's configure (no prefix)
#    on the same machine leaves the tests out with a message saying why;
#  - tests/embed, a host project that adds Vantrel with add_subdirectory()
#    and checks that Vantrel leaves its settings alone, then runs the
#    example program built against the embedded library.
# Environment: BUILD_DIR (default build-embed; three folders inside it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh cmake make g++
build=${BUILD_DIR:-build-embed}
rm -rf "$build"
mkdir -p "$build"

echo "-- the README's install recipe without GoogleTest, ICU and Python"
hide=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_ICU=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON)
prefix=$(cd "$build" && pwd)/alone/prefix
cmake -S . -B "$build/alone" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${hide[@]}" >"$build/alone.log" 2>&1 || { cat "$build/alone.log"; exit 1; }
if grep -q "the tests are skipped" "$build/alone.log" ||
    grep -q "^VANTREL_BUILD_TESTS:BOOL=ON" "$build/alone/CMakeCache.txt"; then
  cat "$build/alone.log"; echo "the install recipe turned the tests on" >&2; exit 1
fi
cmake --build "$build/alone" -j"$(nproc)" >/dev/null
cmake --install "$build/alone" >/dev/null
for file in include/Vantrel.h bin/vantrel; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
find "$prefix" -name 'libvantrel.so.*' | grep -q . || {
  echo "not installed: libvantrel.so" >&2; exit 1; }
rm -f "$build/alone.log"

echo "-- a developer's configure without GoogleTest and ICU"
cmake -S . -B "$build/developer" "${hide[@]}" >"$build/developer.log" 2>&1 || {
  cat "$build/developer.log"; exit 1; }
grep -q "the tests are skipped because GoogleTest and ICU" "$build/developer.log" || {
  cat "$build/developer.log"; echo "no message about the skipped tests" >&2; exit 1; }
rm -f "$build/developer.log"

echo "-- Vantrel as a subdirectory of a host project"
cmake -S tests/embed -B "$build/host" -DVANTREL_SOURCE_DIR="$PWD" >/dev/null
cmake --build "$build/host" -j"$(nproc)" >/dev/null
"$build/host/host"
