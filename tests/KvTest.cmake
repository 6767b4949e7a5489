# kv_add_test(name [LABEL label] [LIBS lib...] [DEFINITIONS def...] [EXTRA_SOURCES src...]
#             [ENVIRONMENT VAR=value...] [COMMAND command args...]): one test, registered in CTest
# with settings of its own (never the user's) and the offscreen platform. Without COMMAND the test
# is a program built from name.cpp; with it, the test runs that command (another test's program, or
# a CMake script) and nothing is built. ENVIRONMENT adds variables or replaces the defaults. The
# label tells the scripts which tests to run where (stress, fuzz).
function(kv_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "LIBS;DEFINITIONS;EXTRA_SOURCES;ENVIRONMENT;COMMAND" ${ARGN})
    if(ARG_COMMAND)
        add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    else()
        add_executable(${name} ${name}.cpp ${ARG_EXTRA_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
        add_test(NAME ${name} COMMAND ${name})
    endif()

    set(environment "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/xdg/${name}" "QT_QPA_PLATFORM=offscreen")
    foreach(entry IN LISTS ARG_ENVIRONMENT)
        string(REGEX REPLACE "=.*" "" variable "${entry}")
        list(FILTER environment EXCLUDE REGEX "^${variable}=")
        list(APPEND environment "${entry}")
    endforeach()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
    if(ARG_LABEL)
        set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL})
    endif()
endfunction()
