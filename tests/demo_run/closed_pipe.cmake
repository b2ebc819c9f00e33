# The real program's standard output a pipe whose reader goes after 10
# bytes, as `talovex /r | head -c 10` makes it: the run ends at the first
# write that finds it gone, with one line naming the broken pipe and its
# number (32) as the exit code, on Linux and on Windows alike.
#
#   cmake -DPROGRAM=talovex [-DEMULATOR=wine] -DSOURCE_DIR=... -DWORK_DIR=... -P closed_pipe.cmake
cmake_minimum_required(VERSION 3.25)

foreach(needed PROGRAM SOURCE_DIR WORK_DIR)
  if(NOT DEFINED ${needed})
    message(FATAL_ERROR "closed_pipe: -D${needed}= is missing")
  endif()
endforeach()
find_program(head head REQUIRED)

set(board ${WORK_DIR}/board)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${board})
file(COPY ${SOURCE_DIR}/demo/ DESTINATION ${board})
execute_process(COMMAND ${EMULATOR} ${PROGRAM} /r
                COMMAND ${head} -c 10
                WORKING_DIRECTORY ${board}
                INPUT_FILE /dev/null
                OUTPUT_QUIET
                ERROR_VARIABLE errors
                RESULTS_VARIABLE exit_codes)
list(GET exit_codes 0 exit_code)
file(REMOVE_RECURSE ${WORK_DIR})
string(STRIP "${errors}" errors)
if(NOT exit_code STREQUAL "32" OR NOT errors MATCHES "^[^\n]*: cannot write standard output: Broken pipe \\(error 32\\)$")
  message(FATAL_ERROR "closed_pipe: the run ended with ${exit_code} and said: ${errors}")
endif()
