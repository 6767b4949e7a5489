# Installs the build into a fresh prefix and checks that a Linux desktop finds the program there:
# the program and its help pages in bin, a valid desktop entry and the icon it names.
# Called with -DBUILD_DIR=... -DPREFIX=... -DVALIDATOR=...
if(NOT VALIDATOR)
    message(FATAL_ERROR "desktop-file-validate is missing: install desktop-file-utils (scripts/install-deps.sh)")
endif()
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE result
                OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path bin/kelvanote bin/kelvanote-cli bin/HelpMain.HTM bin/HelpOpts.HTM
        share/applications/kelvanote.desktop share/icons/hicolor/scalable/apps/kelvanote.svg)
    if(NOT EXISTS ${PREFIX}/${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

execute_process(COMMAND ${VALIDATOR} ${PREFIX}/share/applications/kelvanote.desktop RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "the desktop entry is not valid: ${out}")
endif()

# The entry starts the installed program by name and shows the installed icon.
file(STRINGS ${PREFIX}/share/applications/kelvanote.desktop entry)
foreach(line "Exec=kelvanote" "Icon=kelvanote")
    list(FIND entry "${line}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the desktop entry lacks ${line}")
    endif()
endforeach()
file(READ ${PREFIX}/share/icons/hicolor/scalable/apps/kelvanote.svg icon)
if(NOT icon MATCHES "^<svg ")
    message(FATAL_ERROR "the icon is no SVG image")
endif()
