# Runs PROGRAM with ARGS (a ;-list) and checks its exit code and its output.
#   cmake -DPROGRAM=... -DARGS=... -DEXPECT_CODE=1 -DEXPECT_OUTPUT=regex -P ExpectRun.cmake
execute_process(COMMAND ${PROGRAM} ${ARGS}
                RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code STREQUAL EXPECT_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXPECT_CODE}\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output does not match '${EXPECT_OUTPUT}':\n${out}${err}")
endif()
