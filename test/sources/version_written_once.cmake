# cmake -DSOURCE_DIR=... -DMAJOR=0 -DMINOR=41 -P version_written_once.cmake
# Fails, naming each file and line, where the product's sources (the programs, the tools, the
# CMake files and the users' read-me) write Lumivane's version MAJOR.MINOR out ("0.41", "0,41" or
# "0, 41"). The version lives in CMakeLists.txt as two numbers; the code and the resource scripts
# take it from version.h, the manifests from configure_file.
cmake_policy(VERSION 3.25)
foreach(var SOURCE_DIR MAJOR MINOR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "version_written_once.cmake needs -D${var}=...")
  endif()
endforeach()

set(written "(^|[^0-9.])${MAJOR}(\\.|, ?)${MINOR}([^0-9]|$)")
set(files)
foreach(folder korvanti torvinst qulevel tools cmake docs)
  file(GLOB_RECURSE found LIST_DIRECTORIES false ${SOURCE_DIR}/${folder}/*)
  list(APPEND files ${found})
endforeach()
list(APPEND files ${SOURCE_DIR}/CMakeLists.txt ${SOURCE_DIR}/CMakePresets.json)
list(FILTER files EXCLUDE REGEX "\\.(bmp|ico|png)$")
list(LENGTH files count)
if(count LESS 100)
  message(FATAL_ERROR "only ${count} source files found under ${SOURCE_DIR}")
endif()

set(places "")
foreach(file IN LISTS files)
  file(STRINGS ${file} lines REGEX "${written}")
  foreach(line IN LISTS lines)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    string(STRIP "${line}" line)
    string(APPEND places "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(NOT places STREQUAL "")
  message(FATAL_ERROR "Lumivane's version ${MAJOR}.${MINOR} is written out; take it from version.h "
                      "(LUMIVANE_VERSION_TEXT) or configure_file:${places}")
endif()
message(STATUS "Lumivane's version ${MAJOR}.${MINOR} is written only in CMakeLists.txt (${count} files read)")
