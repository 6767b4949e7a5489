# kv_add_test(name [LABEL label] [LIBS lib...] [DEFINITIONS def...]): one test program from
# name.cpp, registered in CTest with settings of its own (never the user's) and the offscreen
# platform. The label tells the scripts which tests to run where (stress, fuzz).
function(kv_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "LIBS;DEFINITIONS;EXTRA_SOURCES" ${ARGN})
    add_executable(${name} ${name}.cpp ${ARG_EXTRA_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT
        "XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/xdg/${name};QT_QPA_PLATFORM=offscreen")
    if(ARG_LABEL)
        set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL})
    endif()
endfunction()
