# Runs one command and checks its exit status and output: a ctest entry for a
# program as a user calls it.
# cmake -DCOMMAND="exe;arg;..." -DEXPECT_STATUS=N [-DEXPECT_STDOUT=regex]
#       [-DEXPECT_STDERR=regex] [-DEXPECT_NO_FILE=path] [-DSTDOUT_FILE=path] -P CheckCommand.cmake
# STDOUT_FILE: stdout goes to that file (a device such as /dev/full), not
# to EXPECT_STDOUT.
if(DEFINED STDOUT_FILE)
  execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_FILE ${STDOUT_FILE} ERROR_VARIABLE err)
else()
  execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endif()
if(NOT status STREQUAL "${EXPECT_STATUS}")
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(DEFINED EXPECT_STDOUT AND NOT out MATCHES "${EXPECT_STDOUT}")
  message(FATAL_ERROR "stdout does not match '${EXPECT_STDOUT}':\n${out}")
endif()
if(DEFINED EXPECT_STDERR AND NOT err MATCHES "${EXPECT_STDERR}")
  message(FATAL_ERROR "stderr does not match '${EXPECT_STDERR}':\n${err}")
endif()
if(DEFINED EXPECT_NO_FILE AND EXISTS "${EXPECT_NO_FILE}")
  message(FATAL_ERROR "${EXPECT_NO_FILE} is left behind")
endif()
