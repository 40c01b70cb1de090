# SPDX-License-Identifier: Apache-2.0
# Runs the example and the tool's --help; README.md must show the example's
# source, its output and the help text exactly.
file(READ ${README} readme)

function(expect_shown what text)
  string(FIND "${readme}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md does not show ${what} as it is:\n${text}")
  endif()
endfunction()

file(READ ${EXAMPLE_SOURCE} source)
# The README shows the program from its first comment on, without the
# licence line every source file starts with.
string(REGEX REPLACE "^// SPDX-License-Identifier: [^\n]*\n" "" source "${source}")
expect_shown("examples/hello_vantrel.cpp" "${source}")

execute_process(COMMAND ${EXAMPLE} OUTPUT_VARIABLE output RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the example failed (${rc}):\n${output}")
endif()
expect_shown("the example's output" "${output}")

# The modern interface's example likewise.
file(READ ${MODERN_SOURCE} source)
expect_shown("examples/hello_modern.cpp" "${source}")
execute_process(COMMAND ${MODERN} OUTPUT_VARIABLE output RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the modern example failed (${rc}):\n${output}")
endif()
expect_shown("the modern example's output" "${output}")

execute_process(COMMAND ${TOOL} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantrel --help failed (${rc})")
endif()
expect_shown("vantrel --help" "${help}")
