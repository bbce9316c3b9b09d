# What keeps a cold build and test run short on a small machine (CI may have two cores).
# Measured figures are in the README ("How long a first scripts/test takes").

# Compiler cache. Paths are made relative to the source root, so that a second clone of the
# same commit in another folder hits the cache; the cache options that precompiled headers
# need are set here rather than in a per-user configuration file. Depend mode keys every entry
# on the full command line: a precompiled header made with other definitions is never served
# (the preprocessor fallback ignores definitions that leave the text alone, yet the compiler
# refuses such a header).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        "${CMAKE_COMMAND}" -E env
        "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
        "CCACHE_NOHASHDIR=1"
        "CCACHE_DEPEND=1"
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
        "${CCACHE_PROGRAM}")
endif()

# Unity builds: a library's files compiled in batches, so that the inline code and template
# instantiations its headers bring are compiled once a batch instead of once a file. Switch it
# off for quick rebuilds of one file while working on it.
option(VANDRELL_UNITY_BUILD "Compile each library's files in batches" ON)

# vandrell_unity(<target>): compiles <target>'s source files in batches of 32. The batch files
# name their sources relative to the source root (CMake's own unity files use absolute paths,
# so a second clone would miss the compiler cache on every batch), and are rewritten only when
# their contents change. A file with a Q_OBJECT class of its own keeps its own object: its moc
# output is included by name. Two warnings are left to the file-by-file build: GCC takes every
# batched file for a header and warns of coroutine frames that hold types of its anonymous
# namespace (a fault only in real headers), and the wider inlining of a batch brings out its
# known false reports of a moved std::optional being uninitialised (GCC bug 80635).
function(vandrell_unity target)
    if(NOT VANDRELL_UNITY_BUILD)
        return()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(batched)
    foreach(src IN LISTS sources)
        if(NOT src MATCHES "\\.cpp$")
            continue()
        endif()
        if(NOT IS_ABSOLUTE "${src}")
            set(src "${source_dir}/${src}")
        endif()
        file(STRINGS "${src}" own_moc REGEX "Q_OBJECT|Q_GADGET|\\.moc\"")
        if(NOT own_moc)
            list(APPEND batched "${src}")
        endif()
    endforeach()
    list(SORT batched)
    set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches")
    set(index 0)
    set(count 0)
    set(content "")
    set(batch_files)
    list(LENGTH batched total)
    foreach(src IN LISTS batched)
        file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${src}")
        string(APPEND content "#include \"${rel}\"\n")
        math(EXPR count "${count} + 1")
        math(EXPR total "${total} - 1")
        if(count EQUAL 32 OR total EQUAL 0)
            set(batch "${batch_dir}/batch_${index}.cpp")
            file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
            list(APPEND batch_files "${batch}")
            math(EXPR index "${index} + 1")
            set(count 0)
            set(content "")
        endif()
    endforeach()
    # Batches left over from a longer list of files.
    file(GLOB old_batches "${batch_dir}/batch_*.cpp")
    list(REMOVE_ITEM old_batches ${batch_files})
    if(old_batches)
        file(REMOVE ${old_batches})
    endif()
    set_source_files_properties(${batched} TARGET_DIRECTORY ${target}
                                PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batch_files})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage -Wno-maybe-uninitialized)
endfunction()

# Meta-object code, without automoc. vandrell_moc(<target>) runs moc on each of the target's
# headers, and on each source file that includes its own "<name>.moc", as a build step of its
# own. moc reads the file alone: automoc hands it every include folder to follow (seconds a
# target), and it waits for the libraries the target links to, so that at the start of a build
# one core stays idle while the other compiles the platform library. Every header gets a step,
# so a Q_OBJECT added to a header is seen without configuring again; moc writes an empty file
# for a header without one. The steps belong to a target of their own: a target's own steps
# wait until everything it links to is built, and the tests' would hold back every test object
# until the application is linked. The outputs are compiled in one file that names them relative
# to the build folder, so that a second clone hits the compiler cache.
function(vandrell_moc target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_moc")
    set(outputs)
    set(content "")
    foreach(src IN LISTS sources)
        if(NOT IS_ABSOLUTE "${src}")
            set(src "${source_dir}/${src}")
        endif()
        if(src MATCHES "\\.h$")
            file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${src}")
            string(MAKE_C_IDENTIFIER "${rel}" id)
            set(name "moc_${id}.cpp")
            string(APPEND content "#include \"${name}\"\n")
        elseif(src MATCHES "\\.cpp$")
            file(STRINGS "${src}" own_moc REGEX "\\.moc\"")
            if(NOT own_moc)
                continue()
            endif()
            get_filename_component(name "${src}" NAME_WE)
            set(name "${name}.moc")
        else()
            continue()
        endif()
        add_custom_command(OUTPUT "${dir}/${name}"
                           COMMAND Qt6::moc --no-notes "${src}" -o "${dir}/${name}"
                           DEPENDS "${src}" Qt6::moc VERBATIM)
        list(APPEND outputs "${dir}/${name}")
    endforeach()
    if(NOT outputs)
        return()
    endif()
    # Ninja makes the folder of every output; Make does not, and moc will not either.
    file(MAKE_DIRECTORY "${dir}")
    add_custom_target(${target}_moc DEPENDS ${outputs})
    add_dependencies(${target} ${target}_moc)
    target_include_directories(${target} PRIVATE "${dir}")
    if(content)
        file(CONFIGURE OUTPUT "${dir}/mocs.cpp" CONTENT "${content}" @ONLY)
        target_sources(${target} PRIVATE "${dir}/mocs.cpp")
    endif()
endfunction()

# Line tables only: failures and sanitizer reports still name files and lines, while full
# type information used to double the cost of every object file.
foreach(config RELWITHDEBINFO DEBUG)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" flags "${CMAKE_CXX_FLAGS_${config}}")
    set(CMAKE_CXX_FLAGS_${config} "${flags}")
endforeach()

# A faster linker where Debian has one: every test program links the whole application.
foreach(linker mold lld)
    find_program(VANDRELL_LINKER_${linker} NAMES "ld.${linker}")
    if(VANDRELL_LINKER_${linker})
        add_link_options("-fuse-ld=${linker}")
        break()
    endif()
endforeach()

# Precompiled headers: the standard library, Qt and QCoro headers that nearly every file of a
# layer includes, parsed once per layer instead of once per file, and the provider container.
# Entries are named through the include path, never by an absolute path: the generated header
# would differ from clone to clone, and no object of a second clone would hit the compiler cache.
set(VANDRELL_PCH_CORE
    <algorithm> <chrono> <cmath> <exception> <functional> <memory> <optional> <stdexcept>
    <utility> <vector>
    <QByteArray> <QDateTime> <QDebug> <QHash> <QJsonArray> <QJsonDocument> <QJsonObject>
    <QJsonValue> <QList> <QMap> <QObject> <QPointer> <QString> <QStringList> <QTimer>
    <QVariant>
    <QCoro/QCoroTask>
    <platform/providers/provider_container.h>)
set(VANDRELL_PCH_WIDGETS
    <QApplication> <QColor> <QFrame> <QHBoxLayout> <QLabel> <QPainter> <QPushButton>
    <QScrollArea> <QToolButton> <QVBoxLayout> <QWidget>)
set(VANDRELL_PCH_TESTS <QSignalSpy> <QTemporaryDir> <QTest>)

# vandrell_precompile(<target> CORE|WIDGETS|TESTS): gives <target> its own precompiled header
# with the core headers, plus the widget headers (WIDGETS) or widget and test headers (TESTS).
function(vandrell_precompile target kind)
    set(headers ${VANDRELL_PCH_CORE})
    if(kind STREQUAL "WIDGETS" OR kind STREQUAL "TESTS")
        list(APPEND headers ${VANDRELL_PCH_WIDGETS})
    endif()
    if(kind STREQUAL "TESTS")
        list(APPEND headers ${VANDRELL_PCH_TESTS})
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
