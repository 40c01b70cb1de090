#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs the whole test suite with the converters' plain kernels forced
# (VANTREL_ISA=plain), as on a processor without AVX2 or AVX-512: the
# results must be the same. Reuses the build of scripts/test.sh.
# Usage: scripts/ci_plain.sh [CMAKE_ARG...]
# Environment: BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
VANTREL_ISA=plain exec scripts/test.sh "$@"
