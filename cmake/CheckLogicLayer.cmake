# Fails when a file of App's logic layer (outside views/ and widgets/ folders) reaches Qt
# Widgets through a module-qualified include, which the include paths alone cannot stop.
include("${CMAKE_CURRENT_LIST_DIR}/SourceScan.cmake")
files_with_lines(offenders ROOT "${APP_DIR}"
                 REGEX "#[ \t]*include[ \t]*[<\"](QtWidgets|QtCharts|QtPrintSupport)/"
                 SKIP "(^|/)(views|widgets)/")
if(offenders)
    message(FATAL_ERROR "Logic files include widget headers: ${offenders}")
endif()
