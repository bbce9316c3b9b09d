# Fails when a header defines a provider (`inline const SomeProvider<...> name{...}`): a
# definition in a header is compiled again, with its factory and the container's templates, in
# every file that includes it. Headers declare providers `extern const`; one .cpp defines them.
file(GLOB_RECURSE headers "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/platform/*.h")
set(offenders)
foreach(h IN LISTS headers)
    file(STRINGS "${h}" hits REGEX
         "^[ \t]*inline[ \t]+const[ \t]+(Provider|ServiceProvider|StateProvider|FutureProvider|NotifierProvider|ProviderFamily)[ \t]*<")
    if(hits)
        file(RELATIVE_PATH rel "${SOURCE_DIR}" "${h}")
        list(APPEND offenders "${rel}")
    endif()
endforeach()
if(offenders)
    message(FATAL_ERROR "Headers define providers inline (declare them extern const and define "
                        "them in the .cpp): ${offenders}")
endif()
