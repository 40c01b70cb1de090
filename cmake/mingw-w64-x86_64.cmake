# SPDX-License-Identifier: Apache-2.0
# Toolchain file: 64-bit Windows (x64) with mingw-w64 GCC.
#   cmake -S . -B build-windows-x64 --toolchain cmake/mingw-w64-x86_64.cmake
set(VANTREL_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
