# SPDX-License-Identifier: Apache-2.0
# Checks a Windows build's binaries with objdump -p:
#  - the DLL exports exactly the GNU names of GNU_EXPORTS and the Microsoft
#    names of MSVC_DEF (the part before '=' of each entry);
#  - the DLL and every program in BIN_DIR import only DLLs that Windows
#    ships (the GCC runtime is linked in).
# Arguments: OBJDUMP, CXXFILT, SIZE_T (how c++filt spells std::size_t's
# type here), DLL, GNU_EXPORTS, MSVC_DEF, BIN_DIR.
cmake_minimum_required(VERSION 3.25)
function(objdump_p file out)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump -p failed on ${file}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

objdump_p(${DLL} lines)
set(actual "")
set(in_names OFF)
foreach(line IN LISTS lines)
  if(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(in_names ON)
  elseif(in_names AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
    list(APPEND actual "${CMAKE_MATCH_1}")
  elseif(in_names AND line STREQUAL "")
    set(in_names OFF)
  endif()
endforeach()

# The GNU names: those of GNU_EXPORTS (written for Linux), compared in
# demangled form with std::size_t spelled alike on both systems (unsigned
# long on Linux x86-64; SIZE_T here), since it is part of the mangled names.
# GCC's Windows DLLs do not export the typeinfo name strings (_ZTS...) that
# ELF exports beside each exported type's typeinfo.
function(demangle names size_t out)
  set(result "")
  if(names)
    execute_process(COMMAND ${CXXFILT} ${names} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${CXXFILT} failed")
    endif()
    string(STRIP "${text}" text)
    string(REPLACE "\n" ";" result "${text}")
  endif()
  set(normal "")
  foreach(name IN LISTS result)
    string(REPLACE "${size_t}" "size_t" name "${name}")
    list(APPEND normal "${name}")
  endforeach()
  set(${out} "${normal}" PARENT_SCOPE)
endfunction()

file(STRINGS ${GNU_EXPORTS} linux_names REGEX "^[^#]")
list(FILTER linux_names EXCLUDE REGEX "^_ZTS")
# (no legacy export takes an unsigned long long, so "unsigned long" is size_t)
demangle("${linux_names}" "unsigned long" expected)
set(msvc_names "")
file(STRINGS ${MSVC_DEF} entries REGEX "^  ")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^  ([^=]+)=.*$" "\\1" name "${entry}")
  list(APPEND msvc_names "${name}")
endforeach()
list(APPEND expected ${msvc_names})

set(gnu_actual "")
set(msvc_actual "")
foreach(name IN LISTS actual)
  if(name MATCHES "^\\?")
    list(APPEND msvc_actual "${name}")
  else()
    list(APPEND gnu_actual "${name}")
  endif()
endforeach()
demangle("${gnu_actual}" "${SIZE_T}" actual)
list(APPEND actual ${msvc_actual})

list(SORT actual)
list(SORT expected)
if(NOT actual STREQUAL expected)
  string(REPLACE ";" "\n  " a "${actual}")
  string(REPLACE ";" "\n  " e "${expected}")
  message(FATAL_ERROR "Exported names differ (GNU names demangled).\nActual:\n  ${a}\nExpected:\n  ${e}")
endif()
list(LENGTH actual count)
message(STATUS "${DLL}: ${count} exports as expected")

# DLLs that every Windows has: the system's own and msvcrt.dll, the C
# runtime that mingw-w64 programs use.
set(allowed kernel32.dll msvcrt.dll user32.dll advapi32.dll ntdll.dll)
file(GLOB binaries ${BIN_DIR}/*.dll ${BIN_DIR}/*.exe)
foreach(binary IN LISTS binaries)
  objdump_p(${binary} lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "DLL Name: (.+)$")
      string(TOLOWER "${CMAKE_MATCH_1}" dll)
      get_filename_component(self ${binary} NAME)
      if(NOT dll IN_LIST allowed AND NOT dll STREQUAL "vantrel.dll")
        message(FATAL_ERROR "${self} needs ${CMAKE_MATCH_1}, which Windows does not ship")
      endif()
    endif()
  endforeach()
endforeach()
