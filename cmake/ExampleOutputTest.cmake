# Runs the example host in an empty folder, where it makes its own turned part, and compares what it
# prints with the output that README.md shows for it, line ends aside.
#
# cmake -DEXAMPLE=... -DSOURCE_DIR=... -DWORK_DIR=... [-DEMULATOR=a|b|c] -P ExampleOutputTest.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${EXAMPLE} WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "the example host failed (${failed}):\n${errors}")
endif()
string(REPLACE "\r" "" output "${output}")

file(READ ${SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "```text\n" begin)
if(begin EQUAL -1)
  message(FATAL_ERROR "README.md shows no output of the example host")
endif()
math(EXPR begin "${begin} + 8")
string(SUBSTRING "${readme}" ${begin} -1 shown)
string(FIND "${shown}" "```" end)
string(SUBSTRING "${shown}" 0 ${end} shown)
if(NOT output STREQUAL shown)
  message(FATAL_ERROR "the example host printed\n${output}\nwhere README.md shows\n${shown}")
endif()
