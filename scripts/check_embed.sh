#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Two ways of building Vantrel outside its own CI setup:
#  - the README's configure, build and install on a machine with a compiler
#    and CMake alone: GoogleTest, ICU and Python are hidden from CMake, the
#    tests are skipped with a message, the rest builds and installs;
#  - tests/embed, a host project that adds Vantrel with add_subdirectory()
#    and checks that Vantrel leaves its settings alone, then runs the
#    example program built against the embedded library.
# Environment: BUILD_DIR (default build-embed; two folders inside it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh cmake make g++
build=${BUILD_DIR:-build-embed}
rm -rf "$build"
mkdir -p "$build"

echo "-- the README's install recipe without GoogleTest, ICU and Python"
cmake -S . -B "$build/alone" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_ICU=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON >"$build/alone.log" 2>&1 || {
  cat "$build/alone.log"; exit 1; }
grep -q "the tests are skipped because GoogleTest and ICU" "$build/alone.log" || {
  cat "$build/alone.log"; echo "no message about the skipped tests" >&2; exit 1; }
cmake --build "$build/alone" -j"$(nproc)" >/dev/null
cmake --install "$build/alone" --prefix "$build/alone/prefix" >/dev/null
for file in include/Vantrel.h bin/vantrel; do
  [ -e "$build/alone/prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done
find "$build/alone/prefix" -name 'libvantrel.so.*' | grep -q . || {
  echo "not installed: libvantrel.so" >&2; exit 1; }
rm -f "$build/alone.log"

echo "-- Vantrel as a subdirectory of a host project"
cmake -S tests/embed -B "$build/host" -DVANTREL_SOURCE_DIR="$PWD" >/dev/null
cmake --build "$build/host" -j"$(nproc)" >/dev/null
"$build/host/host"
