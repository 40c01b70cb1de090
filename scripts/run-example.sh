#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the library and the `vantrel` tool, then shows the bundled GBK sample
# converted to UTF-8 and to traditional characters. As root it installs the
# missing build packages with apt-get; otherwise it prints the apt-get line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh cmake make g++
# BUILD_DIR names the build folder (default build-example); one already
# configured, such as CI's test build, is reused as it is.
build=${BUILD_DIR:-build-example}
[ -f "$build/CMakeCache.txt" ] ||
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vantrel_cli >/dev/null
tool=$build/cli/vantrel
sample=examples/sample.gbk.txt

echo "== $tool gbk-to-utf8 $sample"
"$tool" gbk-to-utf8 "$sample"
echo
echo "== $tool s2t $sample | $tool gbk-to-utf8"
"$tool" s2t "$sample" | "$tool" gbk-to-utf8
