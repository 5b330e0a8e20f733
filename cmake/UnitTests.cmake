# GoogleTest from the sources Debian ships, so that the MinGW builds get it too.
set(GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# The 32-bit build's Wine prefix, set up once before the tests that run in it.
if(PROJECT_WINE_FIXTURE)
  add_test(NAME ${PROJECT_WINE_FIXTURE} COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --prepare)
  set_tests_properties(${PROJECT_WINE_FIXTURE} PROPERTIES FIXTURES_SETUP ${PROJECT_WINE_FIXTURE} TIMEOUT 1500)
endif()

# add_unit_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l] [WORKING_DIRECTORY d]
#               [IN_32BIT_BUILD])
# Natively every test case is its own ctest entry; under wine the whole program
# is one entry, since starting wine per case would only cost time. The 32-bit
# build runs only the programs marked IN_32BIT_BUILD (and builds the others).
function(add_unit_test name)
  cmake_parse_arguments(UT "IN_32BIT_BUILD" "WORKING_DIRECTORY" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${UT_SOURCES})
  project_target(${name})
  target_link_libraries(${name} PRIVATE ${UT_LIBS} GTest::gmock_main)
  if(NOT UT_WORKING_DIRECTORY)
    set(UT_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT PROJECT_CAN_RUN_TESTS OR (PROJECT_LEAN_TESTS AND NOT UT_IN_32BIT_BUILD))
    return()
  endif()
  if(WIN32)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${UT_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES LABELS "wine;${UT_LABELS}" TIMEOUT ${PROJECT_WINE_TIMEOUT}
                                            FIXTURES_REQUIRED "${PROJECT_WINE_FIXTURE}")
  else()
    gtest_discover_tests(${name} WORKING_DIRECTORY ${UT_WORKING_DIRECTORY}
      PROPERTIES LABELS "${UT_LABELS}" DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
