# Opens the release zip and checks what it holds: exactly the programs, the
# read-me for users and the pictures, in one top folder; the read-me in CR LF
# lines, naming every program, with no build steps and no path outside the zip;
# each program a 32-bit PE of the right subsystem that imports nothing
# beyond the DLLs every Windows has; the installer with its package inside.
# cmake -DZIP=file.zip -DTOP=folder -DWORK=dir -DOBJDUMP=objdump -DSOURCE_DIR=dir
#       -DINSTALLER_BUILT=0|1 -P check_release_zip.cmake

cmake_minimum_required(VERSION 3.25)

# DLLs that are part of every Windows the programs run on (Windows 7 and
# later; bcrypt.dll, whose random numbers name the installer's private
# folders, came with Vista).
set(system_dlls
  advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll
  ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll version.dll)
# Program and subsystem: 2 is a window program, 3 a console one.
set(programs korvanti.exe=2 korvanti-cli.exe=3 qulevel.exe=2)
if(INSTALLER_BUILT)
  list(APPEND programs torvinst.exe=2)
endif()

set(failures "")
macro(fail text)
  string(APPEND failures "  ${text}\n")
endmacro()

# ---- open the zip ----
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot open ${ZIP}")
endif()

# ---- what it holds ----
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${WORK} ${WORK}/*)
set(expected ${TOP}/README.txt)
file(GLOB pictures RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/docs/*.png)
foreach(picture IN LISTS pictures)
  list(APPEND expected ${TOP}/${picture})
endforeach()
foreach(entry IN LISTS programs)
  string(REGEX REPLACE "=.*" "" program ${entry})
  list(APPEND expected ${TOP}/${program})
endforeach()
list(SORT found)
list(SORT expected)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n    " found_lines "${found}")
  string(REPLACE ";" "\n    " expected_lines "${expected}")
  fail("the zip holds\n    ${found_lines}\n  instead of\n    ${expected_lines}")
endif()

# Byte by byte (file(READ) of text drops the CRs): every LF after a CR.
file(READ ${WORK}/${TOP}/README.txt hex HEX)
string(REGEX MATCHALL ".." bytes "${hex}")
set(previous "")
set(line_ends 0)
foreach(byte IN LISTS bytes)
  if(byte STREQUAL "0a")
    math(EXPR line_ends "${line_ends} + 1")
    if(NOT previous STREQUAL "0d")
      fail("README.txt has a line end without CR")
      break()
    endif()
  endif()
  set(previous ${byte})
endforeach()
if(line_ends LESS 10)
  fail("README.txt has only ${line_ends} lines")
endif()

# What it says: every program and how to start it; nothing about building,
# and every picture it names is in the zip.
file(READ ${WORK}/${TOP}/README.txt readme)
foreach(entry IN LISTS programs)
  string(REGEX REPLACE "=.*" "" program ${entry})
  if(NOT readme MATCHES "\n${program}\n")
    fail("README.txt has no paragraph on ${program}")
  endif()
endforeach()
if(NOT readme MATCHES "double click" OR NOT readme MATCHES "command prompt")
  fail("README.txt does not say how the programs are started")
endif()
foreach(word cmake ctest build/ tools/ .sh apt-get README.md "git ")
  string(FIND "${readme}" "${word}" at)
  if(NOT at EQUAL -1)
    fail("README.txt speaks of building: ${word}")
  endif()
endforeach()
string(REGEX MATCHALL "docs\\\\[A-Za-z0-9_.-]+" named "${readme}")
foreach(path IN LISTS named)
  string(REPLACE "\\" "/" path "${path}")
  if(NOT EXISTS ${WORK}/${TOP}/${path})
    fail("README.txt names ${path}, which is not in the zip")
  endif()
endforeach()

# ---- each program ----
# A little-endian number of `size` bytes at `offset` of a file.
function(read_number file offset size out)
  file(READ ${file} hex OFFSET ${offset} LIMIT ${size} HEX)
  set(value 0)
  math(EXPR last "${size} - 1")
  foreach(i RANGE ${last} 0 -1)
    math(EXPR at "${i} * 2")
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR value "${value} * 256 + 0x${byte}")
  endforeach()
  set(${out} ${value} PARENT_SCOPE)
endfunction()

foreach(entry IN LISTS programs)
  string(REGEX REPLACE "=.*" "" program ${entry})
  string(REGEX REPLACE ".*=" "" subsystem ${entry})
  set(file ${WORK}/${TOP}/${program})
  if(NOT EXISTS ${file})
    continue()  # reported above
  endif()

  # The headers themselves: "MZ", the PE signature where e_lfanew points,
  # machine i386 (0x14c), and the optional header of PE32 (0x10b).
  read_number(${file} 0 2 mz)
  read_number(${file} 60 4 pe_offset)
  read_number(${file} ${pe_offset} 4 signature)
  math(EXPR machine_at "${pe_offset} + 4")
  math(EXPR magic_at "${pe_offset} + 24")
  math(EXPR subsystem_at "${pe_offset} + 24 + 68")
  read_number(${file} ${machine_at} 2 machine)
  read_number(${file} ${magic_at} 2 magic)
  read_number(${file} ${subsystem_at} 2 file_subsystem)
  if(NOT mz EQUAL 23117 OR NOT signature EQUAL 17744 OR NOT machine EQUAL 332 OR NOT magic EQUAL 267)
    fail("${program} is not a 32-bit PE for i386 (MZ ${mz}, signature ${signature}, machine ${machine}, magic ${magic})")
  endif()
  if(NOT file_subsystem EQUAL subsystem)
    fail("${program} has subsystem ${file_subsystem}, expected ${subsystem}")
  endif()

  # The DLLs it imports.
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT dump MATCHES "file format pei-i386")
    fail("${OBJDUMP} does not read ${program} as pei-i386")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  if(NOT imports)
    fail("${program} imports nothing: its import table was not found")
  endif()
  foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll_lower)
    if(NOT dll_lower IN_LIST system_dlls)
      fail("${program} imports ${dll}, which is not a system DLL")
    endif()
  endforeach()

  if(program STREQUAL "torvinst.exe" AND NOT dump MATCHES "MYFILE")
    fail("torvinst.exe does not carry its package (resource type MYFILE)")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${ZIP}:\n${failures}")
endif()
message("${ZIP}: contents, PE headers and imports as expected")
if(NOT INSTALLER_BUILT)
  message("torvinst.exe is not built yet: the zip was checked without it")
endif()
