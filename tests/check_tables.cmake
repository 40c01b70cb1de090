# SPDX-License-Identifier: Apache-2.0
# Regenerates the code page 936 tables, the GB18030 tables, the simplified <-> traditional
# tables and the phrase dictionaries into a scratch folder and compares them
# with the committed ones.
file(REMOVE_RECURSE ${WORK_DIR})
foreach(generator gen_cp936_tables.py gen_gb18030_tables.py gen_script_tables.py gen_phrase_tables.py)
  execute_process(COMMAND ${PYTHON} ${SOURCE_DIR}/tools/${generator} ${WORK_DIR}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "table generator ${generator} failed")
  endif()
endforeach()
foreach(name cp936_decode.inc cp936_encode.inc
    gb18030_two_byte.inc gb18030_ranges.inc gb18030_one_way.inc
    script_to_traditional.inc script_to_simplified.inc
    script_wide_to_traditional.inc script_wide_to_simplified.inc
    phrase_to_traditional.inc phrase_to_simplified.inc)
  file(READ ${WORK_DIR}/${name} fresh)
  file(READ ${SOURCE_DIR}/src/tables/generated/${name} committed)
  if(NOT fresh STREQUAL committed)
    message(FATAL_ERROR "${name} differs from the generator's output")
  endif()
endforeach()
