#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the library into a temporary prefix and builds examples/ against
# it as a user would: once through find_package(Vantrel), once through
# pkg-config, and once against the build tree's own package. Each program
# runs, and so does the installed tool.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh cmake make g++ pkg-config
build=${BUILD_DIR:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

lib=$(dirname "$(find "$prefix" -name libvantrel.so)")
for link in libvantrel.so libvantrel.so.1; do
  [ -L "$lib/$link" ] || { echo "missing link $lib/$link" >&2; exit 1; }
done

build_example() {  # name, cmake arguments...
  local dir=$work/$1
  shift
  cmake -S examples -B "$dir" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$dir" >/dev/null
  "$dir/hello_vantrel"
}
echo "-- find_package(Vantrel) from $prefix"
build_example package -DCMAKE_PREFIX_PATH="$prefix"
echo "-- pkg-config vantrel from $prefix"
build_example pkgconfig -DCMAKE_PREFIX_PATH="$prefix" -DVANTREL_EXAMPLE_PKGCONFIG=ON
echo "-- the build tree's package"
build_example build_tree -DVantrel_DIR="$(cd "$build" && pwd)"
echo "-- the installed tool"
"$prefix/bin/vantrel" --version
"$prefix/bin/vantrel" gbk-to-utf8 examples/sample.gbk.txt
