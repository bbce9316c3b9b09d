cmake_minimum_required(VERSION 3.25)
# Fails when a file of App empties a layout with its own takeAt loop: clearLayout
# (core/widgets/clear_layout.h) is the one copy, so that every rebuilt list hides its old
# widgets at once and deletes them only after the signal that asked for the rebuild.
include("${CMAKE_CURRENT_LIST_DIR}/SourceScan.cmake")
files_with_lines(offenders ROOT "${APP_DIR}" REGEX "while[ \t]*\\(.*takeAt\\("
                 SKIP "^core/widgets/clear_layout\\.cpp$")
if(offenders)
    message(FATAL_ERROR "A layout emptied by its own loop (use clearLayout, see "
                        "docs/house-style.md): ${offenders}")
endif()
