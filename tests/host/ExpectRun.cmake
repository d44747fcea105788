# Runs PROGRAM with ARGS (a ;-list) and checks its exit code and its output
# (standard output and error together, or with EXPECT_STDOUT the standard
# output alone).
#   cmake -DPROGRAM=... -DARGS=... -DEXPECT_CODE=1 -DEXPECT_OUTPUT=regex -P ExpectRun.cmake
execute_process(COMMAND ${PROGRAM} ${ARGS}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code STREQUAL EXPECT_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXPECT_CODE}\n${out}${err}")
endif()
if(DEFINED EXPECT_OUTPUT AND NOT "${out}${err}" MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output does not match '${EXPECT_OUTPUT}':\n${out}${err}")
endif()
if(DEFINED EXPECT_STDOUT AND NOT "${out}" MATCHES "${EXPECT_STDOUT}")
  message(FATAL_ERROR "standard output does not match '${EXPECT_STDOUT}':\n${out}\nstandard error:\n${err}")
endif()
