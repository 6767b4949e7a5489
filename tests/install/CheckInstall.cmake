# Installs the build into a fresh prefix and checks that a Linux desktop finds the program there:
# the programs in bin, the help pages in share/kelvanote/help and none in bin, a valid desktop
# entry and the icon it names.
# Called with -DBUILD_DIR=... -DPREFIX=... -DVALIDATOR=... -DSOURCE_DIR=...
if(NOT VALIDATOR)
    message(FATAL_ERROR "desktop-file-validate is missing: install desktop-file-utils (scripts/install-deps.sh)")
endif()
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE result
                OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(path bin/kelvanote bin/kelvanote-cli share/kelvanote/help/HelpMain.HTM share/kelvanote/help/HelpOpts.HTM
        share/applications/kelvanote.desktop share/icons/hicolor/scalable/apps/kelvanote.svg)
    if(NOT EXISTS ${PREFIX}/${path})
        message(FATAL_ERROR "not installed: ${path}")
    endif()
endforeach()

file(GLOB help_pages ${SOURCE_DIR}/help/*.HTM)
if(NOT help_pages)
    message(FATAL_ERROR "no help pages found in ${SOURCE_DIR}/help")
endif()
foreach(page ${help_pages})
    get_filename_component(name ${page} NAME)
    if(NOT EXISTS ${PREFIX}/share/kelvanote/help/${name})
        message(FATAL_ERROR "help page not installed in share/kelvanote/help: ${name}")
    endif()
endforeach()
file(GLOB in_bin ${PREFIX}/bin/*.HTM)
if(in_bin)
    message(FATAL_ERROR "help pages installed in bin: ${in_bin}")
endif()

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
