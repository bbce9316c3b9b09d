# Source lists are gathered by folder so that adding a file needs no edit here.
# CONFIGURE_DEPENDS makes the build notice new files.

# vandrell_collect(<out-var> <dir> [EXCLUDE_DIRS names...] [ONLY_DIRS names...])
#   Collects *.cpp and *.h below <dir>. EXCLUDE_DIRS drops files under any folder
#   with one of the names; ONLY_DIRS keeps only files under such a folder.
function(vandrell_collect out dir)
    cmake_parse_arguments(ARG "" "" "EXCLUDE_DIRS;ONLY_DIRS" ${ARGN})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    set(result)
    foreach(f IN LISTS files)
        file(RELATIVE_PATH rel "${dir}" "${f}")
        set(keep TRUE)
        foreach(d IN LISTS ARG_EXCLUDE_DIRS)
            if(rel MATCHES "(^|/)${d}/")
                set(keep FALSE)
            endif()
        endforeach()
        if(ARG_ONLY_DIRS)
            set(found FALSE)
            foreach(d IN LISTS ARG_ONLY_DIRS)
                if(rel MATCHES "(^|/)${d}/")
                    set(found TRUE)
                endif()
            endforeach()
            if(NOT found)
                set(keep FALSE)
            endif()
        endif()
        if(keep)
            list(APPEND result "${f}")
        endif()
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# With Ninja, CMake 3.25's autogen step does not notice a header added to a target through a
# re-run glob, so a new Q_OBJECT class would never be moc'ed. Dropping the step's stamp at each
# configure (which a glob change triggers) makes it look at the sources again.
function(vandrell_refresh_autogen target)
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
endfunction()
