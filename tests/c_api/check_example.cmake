# SPDX-License-Identifier: Apache-2.0
# Runs an example of the C interface: it must print what is expected below,
# and README.md must show its source and its output as they are.
# Arguments: EXAMPLE (c or python), COMMAND (the program and its arguments,
# a list), SOURCE, README, VERSION.
if(EXAMPLE STREQUAL "python")
  string(JOIN "\n" expected
    "Vantrel ${VERSION}"
    "UTF-8: 白发北斗 2048 �! (1 replaced)"
    "Strict: invalid GBK sequence 81 21 at byte 14"
    "Traditional: 白髮北斗 2048 �!"
    "")
else()
  string(JOIN "\n" expected
    "GBK: D6 D0 CE C4 20 63 61 66 A8 A6 20 3F (1 replaced)"
    "Strict: U+1F600 has no GBK form (at byte 13)"
    "")
endif()
execute_process(COMMAND ${COMMAND}
  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SOURCE} failed (${rc}):\n${output}${errors}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "${SOURCE} printed:\n${output}\ninstead of:\n${expected}")
endif()
file(READ ${README} readme)
file(READ ${SOURCE} source)
foreach(what IN ITEMS source output)
  string(FIND "${readme}" "${${what}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.md does not show ${SOURCE}'s ${what} as it is")
  endif()
endforeach()
