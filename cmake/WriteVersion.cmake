# cmake -DSOURCE_DIR=... -DVERSION=... -DINPUT=Version.cpp.in -DOUTPUT=Version.cpp -P WriteVersion.cmake
#
# Writes the version text into OUTPUT: the project version, and the git
# description of SOURCE_DIR when it is the top of a clone. Run at every
# build; OUTPUT is rewritten only when the text changed, so nothing is
# recompiled otherwise.
set(GD_VERSION_TEXT "glimmerdeck ${VERSION}")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top RESULT_VARIABLE top_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # Sources unpacked inside some other repository are not a clone of ours.
  if(top_result EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(top_result EQUAL 0 AND top STREQUAL source)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --tags --always --dirty
                    OUTPUT_VARIABLE description RESULT_VARIABLE result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(result EQUAL 0 AND description MATCHES "^[A-Za-z0-9._+-]+$")
      string(APPEND GD_VERSION_TEXT " (${description})")
    endif()
  endif()
endif()
configure_file(${INPUT} ${OUTPUT} @ONLY)
