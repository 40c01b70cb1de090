# SPDX-License-Identifier: Apache-2.0
# Toolchain file: 32-bit Windows (x86) with mingw-w64 GCC.
#   cmake -S . -B build-windows-x86 --toolchain cmake/mingw-w64-i686.cmake
set(VANTREL_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR X86)
# SSE2, as Microsoft's compiler assumes for x86 by default and every
# processor that runs a supported Windows has: the ASCII-run scan uses it.
# The x86 Windows ABI keeps the stack 4-byte aligned only, so code that
# spills SSE registers realigns its frame itself instead of trusting
# callers built by other compilers (or threads started by Windows).
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
