# GoogleTest from the sources Debian ships, so that the MinGW builds get it too.
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
# GoogleTest's own code is compiled without the sanitizers: what they would
# find there is not ours to mend, and with them its sources took a quarter of
# the sanitizers' build. Our tests, and what they use of GoogleTest's headers,
# are instrumented as before; the programs link with the sanitizers' runtime.
# Test code compiles at -O0: the code under test, in its libraries, keeps the
# build's own level (-O2, or -O1 with the sanitizers), as the programs do;
# a test's own code and GoogleTest's only drive it, and optimised they were
# most of every build's compile time (a test file of the sanitizers' build:
# 40 processor seconds at -O1, 16 at -O0).
set(PROJECT_TEST_CODE_OPTIONS -O0)
function(project_test_code target)
  target_compile_options(${target} PRIVATE ${PROJECT_TEST_CODE_OPTIONS})
endfunction()
get_directory_property(project_options COMPILE_OPTIONS)
set(gtest_options ${project_options} ${PROJECT_TEST_CODE_OPTIONS})
if(PROJECT_SANITIZER_OPTIONS)
  list(REMOVE_ITEM gtest_options ${PROJECT_SANITIZER_OPTIONS})
endif()
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${gtest_options}")
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${project_options}")
include(GoogleTest)

# Every test carries LABELS, so that a preset can choose where it runs
# (CMakePresets.json; test/sources checks that none is without): unit (a
# GoogleTest program's case), script (a command-line check on the build
# machine), wine (runs under Wine), gui (draws windows: those that share the
# build's display take the RESOURCE_LOCK display, one at a time), browser
# (headless Chromium), ansible, fuzz, release, root (needs root), slow (a
# minute or more). A check of a program runs it where the build's programs
# run: PROJECT_RUN_LABEL names that.
if(WIN32)
  set(PROJECT_RUN_LABEL wine)
else()
  set(PROJECT_RUN_LABEL script)
endif()

# GoogleTest's and GoogleMock's headers, and nlohmann/json's, are most of the
# compile time of a test file: compiled once for the build into a header that
# every test program reuses (target_precompile_headers REUSE_FROM). The
# compiler checks that the flags match and rejects the header otherwise
# (-Winvalid-pch, an error under -Werror), so a mismatch cannot go unseen.
# nlohmann/json's folder alone goes on the include path, so that a cross build
# sees none of the host's other headers.
find_path(NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(PROJECT_JSON_INCLUDE ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${PROJECT_JSON_INCLUDE})
file(CREATE_LINK ${NLOHMANN_JSON_DIR}/nlohmann ${PROJECT_JSON_INCLUDE}/nlohmann SYMBOLIC)
add_library(project_test_headers STATIC ${CMAKE_CURRENT_LIST_DIR}/test_headers.cpp)
project_target(project_test_headers)
project_test_code(project_test_headers)
target_link_libraries(project_test_headers PRIVATE GTest::gmock)
target_include_directories(project_test_headers SYSTEM PRIVATE ${PROJECT_JSON_INCLUDE})
target_precompile_headers(project_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h> <nlohmann/json.hpp>)
if(NOT PROJECT_UNIT_TESTS)
  set_target_properties(project_test_headers PROPERTIES EXCLUDE_FROM_ALL ON)
endif()

# The Windows builds' tests share one Wine prefix (build/<preset>/wineprefix).
# Its set-up, and a Wine server kept up for all of them (wineserver -p), is a
# fixture that ctest runs first; its clean-up ends the server after the last
# of them. Under wine32 the set-up is the 32-bit prefix's, minutes under qemu;
# cmake/wine32-run.sh gives each of its steps a time limit and retries.
if(WIN32 AND PROJECT_CAN_RUN_TESTS)
  add_test(NAME ${PROJECT_WINE_FIXTURE} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --prepare)
  add_test(NAME ${PROJECT_WINE_FIXTURE}_server_down COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --end-server)
  set_tests_properties(${PROJECT_WINE_FIXTURE} PROPERTIES FIXTURES_SETUP ${PROJECT_WINE_FIXTURE} LABELS wine
                       TIMEOUT 1500)
  set_tests_properties(${PROJECT_WINE_FIXTURE}_server_down PROPERTIES FIXTURES_CLEANUP ${PROJECT_WINE_FIXTURE}
                       LABELS wine TIMEOUT 60)
endif()

# add_unit_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l] [WORKING_DIRECTORY d]
#               [IN_32BIT_BUILD])
# Natively every test case is its own ctest entry (labelled unit); under wine
# the whole program is one entry (labelled wine), since starting wine per case
# would only cost time. The 32-bit build builds and runs only the programs
# marked IN_32BIT_BUILD: the others are left out of its build.
function(add_unit_test name)
  cmake_parse_arguments(UT "IN_32BIT_BUILD" "WORKING_DIRECTORY" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${UT_SOURCES})
  project_target(${name})
  project_test_code(${name})
  target_link_libraries(${name} PRIVATE ${UT_LIBS} GTest::gmock_main)
  target_include_directories(${name} SYSTEM PRIVATE ${PROJECT_JSON_INCLUDE})
  target_precompile_headers(${name} REUSE_FROM project_test_headers)
  if(NOT UT_WORKING_DIRECTORY)
    set(UT_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if((PROJECT_LEAN_TESTS AND NOT UT_IN_32BIT_BUILD) OR NOT PROJECT_UNIT_TESTS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  if(NOT PROJECT_CAN_RUN_TESTS)
    return()
  endif()
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${UT_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES LABELS "wine;${UT_LABELS}" TIMEOUT ${PROJECT_WINE_TIMEOUT}
                                            FIXTURES_REQUIRED ${PROJECT_WINE_FIXTURE})
    if("gui" IN_LIST UT_LABELS)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display)
    endif()
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${UT_WORKING_DIRECTORY}
      PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_cases)
    # Further labels are set once the cases are known: the discovery's
    # generated script splits a list-valued property, so that a second
    # label would be read as a property's name and lost.
    if(UT_LABELS)
      set(labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
      file(WRITE ${labels_file} "if(${name}_cases)\n  set_tests_properties(\${${name}_cases} "
                                "PROPERTIES LABELS \"unit;${UT_LABELS}\")\nendif()\n")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_file})
    endif()
  endif()
endfunction()
