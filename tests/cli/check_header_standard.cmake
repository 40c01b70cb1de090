# SPDX-License-Identifier: Apache-2.0
# Compiles a file that includes vantrel.hpp under several C++ standards:
# below C++17 the first error must be the header's own message, which names
# the standard to use; from C++17 on the file must compile.
#   cmake -DCXX=<compiler> -DINCLUDE_DIR=<include> -DWORK_DIR=<dir> -P check_header_standard.cmake
set(source ${WORK_DIR}/includes_vantrel_hpp.cpp)
file(WRITE ${source} "#include \"vantrel.hpp\"\nint main() { return 0; }\n")
set(expected "Vantrel's C++ API (vantrel.hpp) needs C++17 or later: compile with -std=c++17")

function(compile standard)
  execute_process(
    COMMAND ${CXX} -std=c++${standard} -fsyntax-only -I${INCLUDE_DIR} ${source}
    RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(rc ${rc} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

foreach(standard IN ITEMS 98 11 14)
  compile(${standard})
  if(rc EQUAL 0)
    message(FATAL_ERROR "vantrel.hpp compiled as C++${standard}, which it does not support")
  endif()
  string(REGEX MATCH "error:[^\n]*" first_error "${output}")
  string(FIND "${first_error}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "as C++${standard}, the first error is not the header's message "
      "'${expected}':\n${output}")
  endif()
endforeach()

foreach(standard IN ITEMS 17 20)
  compile(${standard})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vantrel.hpp does not compile as C++${standard}:\n${output}")
  endif()
endforeach()
