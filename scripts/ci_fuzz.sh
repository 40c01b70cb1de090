#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the fuzz harnesses with clang 14, libFuzzer, ASan and UBSan, and
# runs each for a bounded time from the committed corpus. Any finding (a
# sanitizer report, a failed check, a crash, a timeout) fails the run; the
# input that caused it is left in $BUILD_DIR/findings/<harness>/.
# Usage: scripts/ci_fuzz.sh [HARNESS...]   (default: all)
# Environment: BUILD_DIR (default build-fuzz), FUZZ_SECONDS per harness
# (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh cmake make clang-14 libfuzzer-14-dev libclang-rt-14-dev libicu-dev
build=${BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_WERROR=ON \
  -DVANTREL_SANITIZE=address,undefined -DVANTREL_BUILD_FUZZERS=ON \
  -DVANTREL_BUILD_TESTS=OFF >/dev/null
harnesses=("$@")
[ ${#harnesses[@]} -eq 0 ] && harnesses=(gbk_to_utf8 utf8_to_gbk gbk_to_utf16 char_codecs script_map modern_api c_api levels gb18030)
cmake --build "$build" -j"$(nproc)" --target "${harnesses[@]/#/vantrel_fuzz_}"

for name in "${harnesses[@]}"; do
  echo "-- $name: ${seconds} s"
  work=$build/fuzz-corpus/$name     # grows across runs; the seeds stay as committed
  findings=$build/findings/$name
  mkdir -p "$work" "$findings"
  "$build/fuzz/vantrel_fuzz_$name" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "fuzz/corpus/$name" \
    >"$build/fuzz-$name.log" 2>&1 || {
    tail -n 60 "$build/fuzz-$name.log"
    echo "fuzzing $name found a problem; inputs in $findings" >&2
    exit 1
  }
  grep -E '^Done|stat::(number_of_executed_units|new_units_added)' "$build/fuzz-$name.log"
done
