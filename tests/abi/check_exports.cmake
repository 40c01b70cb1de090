# SPDX-License-Identifier: Apache-2.0
# Compares the dynamic symbols a shared library defines with a list.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE nm_out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${nm_out}")
set(actual "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) (.+)$")
    set(symbol "${CMAKE_MATCH_2}")
    # Sanitized builds add their own symbols: ASan's __odr_asan.<variable>
    # and, with clang's -fsanitize=function, type info of function types.
    if(NOT (SANITIZED AND symbol MATCHES "^(__(odr_asan|asan|ubsan|tsan|sanitizer)|_ZT[IS]F)"))
      list(APPEND actual "${symbol}")
    endif()
  endif()
endforeach()
list(SORT actual)
file(STRINGS ${EXPECTED} expected REGEX "^[^#]")
list(SORT expected)
if(NOT actual STREQUAL expected)
  string(REPLACE ";" "\n  " a "${actual}")
  string(REPLACE ";" "\n  " e "${expected}")
  message(FATAL_ERROR "Exported symbols differ.\nActual:\n  ${a}\nExpected:\n  ${e}")
endif()
