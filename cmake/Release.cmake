# The release: the programs of the 32-bit build in one zip, with a read-me
# for users (what each program does and how to start it) and the screenshots.
#   cmake --build --preset win32 --target package
# gives build/win32/korvanti-suite-<version>-win32.zip.
if(NOT (WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4))
  return()
endif()

# The programs that ship; the installer joins them once its target exists.
set(RELEASE_PROGRAMS korvanti korvanti-cli qulevel)
if(TARGET torvinst)
  list(APPEND RELEASE_PROGRAMS torvinst)
endif()

install(TARGETS ${RELEASE_PROGRAMS} RUNTIME DESTINATION .)
# Windows users read the text in Notepad: CR LF line ends. The repository's
# README.md, about building and testing, stays out of the zip.
configure_file(${PROJECT_SOURCE_DIR}/docs/programs.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION docs FILES_MATCHING PATTERN "*.png")

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME korvanti-suite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(RELEASE_ZIP_NAME korvanti-suite-${PROJECT_VERSION}-win32)  # CPack changes its own variable
set(CPACK_PACKAGE_FILE_NAME ${RELEASE_ZIP_NAME})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)  # the zip unpacks into a folder of its own
set(CPACK_STRIP_FILES ON)
include(CPack)
