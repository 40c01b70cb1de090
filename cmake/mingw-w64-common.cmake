# SPDX-License-Identifier: Apache-2.0
# Cross-compiling for Windows with Debian's mingw-w64 GCC. Included by
# mingw-w64-x86_64.cmake and mingw-w64-i686.cmake, which set
# VANTREL_MINGW_TRIPLET and CMAKE_SYSTEM_PROCESSOR first.
#
# The POSIX-threads variant of the compilers is used (std::thread works
# there); every program and the DLL link the GCC runtime and winpthreads
# statically (cmake/windows.cmake), so nothing but Windows' own DLLs is needed.
set(CMAKE_SYSTEM_NAME Windows)

foreach(suffix -posix "")
  find_program(VANTREL_MINGW_CXX ${VANTREL_MINGW_TRIPLET}-g++${suffix})
  find_program(VANTREL_MINGW_CC ${VANTREL_MINGW_TRIPLET}-gcc${suffix})
endforeach()
if(NOT VANTREL_MINGW_CXX)
  message(FATAL_ERROR "${VANTREL_MINGW_TRIPLET}-g++ not found "
    "(Debian: g++-mingw-w64-x86-64-posix, g++-mingw-w64-i686-posix)")
endif()
set(CMAKE_CXX_COMPILER ${VANTREL_MINGW_CXX})
set(CMAKE_C_COMPILER ${VANTREL_MINGW_CC})
set(CMAKE_RC_COMPILER ${VANTREL_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VANTREL_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
