#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the concurrency test alone under ThreadSanitizer and runs it.
# Environment: BUILD_DIR (default build-tsan), VANTREL_CONCURRENCY_SECONDS
# (default here 2) and VANTREL_CONCURRENCY_THREADS (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/prereqs.sh cmake make g++ libgtest-dev libgmock-dev libicu-dev
build=${BUILD_DIR:-build-tsan}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_WERROR=ON \
  -DVANTREL_SANITIZE=thread >/dev/null
cmake --build "$build" -j"$(nproc)" --target vantrel_concurrency_test
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" \
  VANTREL_CONCURRENCY_SECONDS=${VANTREL_CONCURRENCY_SECONDS:-2} \
  "$build/tests/vantrel_concurrency_test"
