# The release package, included by the top CMakeLists.txt in Windows builds.
#
# Every Windows build installs its Yrrn.exe at the top of its install tree.
# The build given YRRN_PACKAGE_32BIT_BUILD (the preset release-win64) makes
# the package with CPack (cpack, or the package step of the workflow
# release):
#
#   Yrrn-<version>/Yrrn.exe       from the 32-bit build: the one players use;
#                                 it runs on every Windows from XP on
#   Yrrn-<version>/x64/Yrrn.exe   this build's: in a folder of its own, since
#                                 message boxes are captioned with the file's
#                                 name
#   Yrrn-<version>/guide-ja.txt   the players' guides, as Notepad shows them
#   Yrrn-<version>/guide-en.txt
#
# zipped into YRRN_PACKAGE_DIR/Yrrn-<version>.zip, and checks it with two
# tests (package_check, package_start).
install(TARGETS Yrrn RUNTIME DESTINATION . COMPONENT program)

if(NOT YRRN_PACKAGE_32BIT_BUILD)
  return()
endif()
if(NOT EXISTS "${YRRN_PACKAGE_32BIT_BUILD}/cmake_install.cmake")
  message(FATAL_ERROR "the package takes its 32-bit Yrrn.exe from ${YRRN_PACKAGE_32BIT_BUILD}, "
                      "which is not configured: cmake --workflow --preset release-win32 first")
endif()
if(NOT YRRN_PACKAGE_DIR)
  set(YRRN_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
endif()

# The players' guides as Notepad of every Windows version shows them: UTF-8
# with a byte order mark (the source must have one) and CRLF line ends,
# which older Notepad needs. @ONLY: the text holds no @name@, and ${...}
# stays as written.
set(guides)
foreach(language ja en)
  set(source ${PROJECT_SOURCE_DIR}/docs/guide-${language}.txt)
  file(READ ${source} bom LIMIT 3 HEX)
  if(NOT bom STREQUAL "efbbbf")
    message(FATAL_ERROR "${source} must begin with a UTF-8 byte order mark")
  endif()
  execute_process(COMMAND iconv -f UTF-8 -t UTF-8 ${source} OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status STREQUAL "0")
    message(FATAL_ERROR "${source} is not UTF-8")
  endif()
  set(guide ${CMAKE_BINARY_DIR}/guides/guide-${language}.txt)
  configure_file(${source} ${guide} @ONLY NEWLINE_STYLE CRLF)
  list(APPEND guides ${guide})
endforeach()
install(FILES ${guides} DESTINATION . COMPONENT guides)

set(package_name Yrrn-${PROJECT_VERSION})
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Yrrn)
set(CPACK_PACKAGE_FILE_NAME ${package_name})
set(CPACK_PACKAGE_DIRECTORY ${YRRN_PACKAGE_DIR})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Symbols stripped by each build's own strip; the resources stay as built
# (package_check compares them).
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${YRRN_PACKAGE_32BIT_BUILD};Yrrn;program;/"
    "${CMAKE_BINARY_DIR};Yrrn;program;/x64"
    "${CMAKE_BINARY_DIR};Yrrn;guides;/")
include(CPack)

# The checks of what players download: package_check unpacks the zip next
# to it (where the tests of the Windows builds start the packaged programs)
# and reads the files; package_start starts each program under Wine in a
# demo game folder.
enable_testing()
set(package ${YRRN_PACKAGE_DIR}/${package_name})
add_test(NAME package_check
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-package.sh ${package}.zip
                 ${YRRN_PACKAGE_32BIT_BUILD}/ui/Yrrn.exe $<TARGET_FILE:Yrrn>)
set_tests_properties(package_check PROPERTIES FIXTURES_SETUP unpacked LABELS package)
add_test(NAME package_start
         COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/start-package.sh ${package}
                 $<TARGET_FILE:demo_saves> ${CMAKE_BINARY_DIR}/package-start
                 $<TARGET_FILE:code_page_probe> ${YRRN_PACKAGE_32BIT_BUILD}/win32/code_page_probe.exe)
set_tests_properties(package_start PROPERTIES FIXTURES_REQUIRED unpacked LABELS package TIMEOUT 600)
