# Compiler settings shared by every target of the project.

option(PROJECT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(PROJECT_FUZZ "Build the libFuzzer targets (clang)" OFF)
option(PROJECT_BENCHMARKS "Build the Google Benchmark programs (native only)" ON)

# Builds that share their work. ccache, where the machine has it
# (tools/install-deps.sh installs it): a second build of the same sources on
# the same machine compiles only what changed. Its sloppiness settings let it
# cache the compiles that use the tests' precompiled headers
# (cmake/UnitTests.cmake), which it refuses otherwise. In its depend mode it
# finds a compile's headers in the dependency file the compiler writes anyway
# (-MD) rather than running the preprocessor a second time for every compile
# it has not seen: a build from an empty cache took 256 processor seconds
# that way, 289 otherwise, and 215 without ccache. It reads those headers
# only once the compile has ended, so it keeps its check of their times
# (no include_file_mtime or include_file_ctime sloppiness): a header saved
# while a compile that read it still runs is newer than that compile's start,
# and its object stays out of the cache, where it would be found under the
# header's new contents (test/support/compiler_launcher).
option(PROJECT_CCACHE "Compile through ccache when it is installed" ON)
find_program(CCACHE_PROGRAM ccache)
if(PROJECT_CCACHE AND CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(project_launcher ${CMAKE_COMMAND} -E env CCACHE_DEPEND=1 CCACHE_SLOPPINESS=pch_defines,time_macros
      ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${project_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${project_launcher})
endif()
# A unity build: up to eight sources of a target compiled as one unit, so the
# headers they share are read once. The kernels' folders turn it off for
# their targets, whose compilation units are part of what they measure.
option(PROJECT_UNITY_BUILD "Compile the sources of a target together (not the kernels)" ON)
set(CMAKE_UNITY_BUILD ${PROJECT_UNITY_BUILD})

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
# Kernels are measured at -O2, the level their reference programs are built with.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

set(PROJECT_WARNINGS
  -Wall -Wextra -Wpedantic -Wshadow -Wcast-align -Wformat=2
  -Wnon-virtual-dtor -Woverloaded-virtual -Wmissing-declarations -Werror)

if(PROJECT_SANITIZE)
  # The sanitizers' build at -O1, as their makers advise: it finds the same
  # faults, its reports keep more of the source's lines, and it compiles in
  # two thirds of the time of -O2.
  set(CMAKE_C_FLAGS_RELEASE "-O1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "-O1 -DNDEBUG")
endif()
set(PROJECT_SANITIZER_OPTIONS)
if(PROJECT_SANITIZE OR PROJECT_FUZZ)
  set(PROJECT_SANITIZER_OPTIONS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_options(${PROJECT_SANITIZER_OPTIONS})
  add_link_options(-fsanitize=address,undefined)
endif()
if(PROJECT_FUZZ)
  # Coverage feedback from the libraries under test too, not only the fuzz target.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(WIN32)
  # Windows programs carry their own C and C++ runtimes: nothing beyond a bare system.
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
endif()

# 32-bit x86: floating point in SSE2 registers, in double precision as the
# 64-bit build computes, not in the x87 unit's extended precision, so that the
# floating-point tests give the same bits on both builds. (With SSE the
# compiler also realigns the stack where it needs to, since Windows keeps only
# 4 bytes.) Set here rather than as the toolchain's initial flags, which a
# build folder configured before would never take up.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-msse2;-mfpmath=sse>")
endif()

# Our own targets get the strict warnings; third-party ones (GoogleTest) do not.
function(project_target target)
  target_compile_options(${target} PRIVATE ${PROJECT_WARNINGS})
endfunction()

# Windows executables of the 64-bit build run under wine64. Those of the
# 32-bit build, the shipped programs, run under wine32, which qemu-user runs
# where the kernel runs no 32-bit programs, at a fraction of native speed: that
# build runs a lean set of tests, where 32-bit code can differ (add_unit_test's
# IN_32BIT_BUILD). Each Windows build's tests run after the fixture that sets
# up its Wine prefix and keeps its Wine server up (PROJECT_WINE_FIXTURE,
# cmake/UnitTests.cmake). Now and then Wine hangs without using the processor
# (under qemu about one program start in fifteen): every test under Wine gets
# a timeout of two to three times its real length (PROJECT_WINE_TIMEOUT for
# the unit-test programs, the longest of which take half a minute), and every
# test preset runs a test that timed out once more (CMakePresets.json), so a
# hang costs a minute or two, not the run.
set(PROJECT_LEAN_TESTS OFF)
# The GoogleTest programs, natively. tools/test-all.sh turns them off in its
# native build: their cases run under the sanitizers (native-asan), and at -O2
# under wine64, so the native build there makes only what its checks of the
# programs need (the label script, the pages, the playbook). Every configure
# preset turns them on (CMakePresets.json), so a build folder configured
# without them, by the command or by hand, gets them back from its preset.
option(PROJECT_UNIT_TESTS "Build the GoogleTest programs and run their cases" ON)
set(PROJECT_WINE_FIXTURE "")
set(PROJECT_WINE_TIMEOUT 120)
# The build's prefix as its set-up left it, kept by the fixture for the tests
# that need a prefix made anew (test/torvinst/gui/fresh_prefix_test.sh).
set(PROJECT_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wineprefix.template)
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8 AND NOT CMAKE_HOST_WIN32)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wineprefix")
  set(PROJECT_CAN_RUN_TESTS ON)
  set(PROJECT_WINE_FIXTURE wine64_prefix)
elseif(WIN32 AND NOT CMAKE_HOST_WIN32)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine32-run.sh;${CMAKE_BINARY_DIR}/wineprefix")
  set(PROJECT_CAN_RUN_TESTS ON)
  set(PROJECT_LEAN_TESTS ON)
  set(PROJECT_WINE_FIXTURE wine32_prefix)
  set(PROJECT_WINE_TIMEOUT 90)
elseif(NOT WIN32)
  set(PROJECT_CAN_RUN_TESTS ON)
else()
  set(PROJECT_CAN_RUN_TESTS OFF)
endif()

# Adds every child folder of the current one that has a CMakeLists.txt, in
# name order, so that a new component only has to bring its own folder.
function(add_component_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
