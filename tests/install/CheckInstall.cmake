# Installs the build into a fresh prefix and checks that a Linux desktop finds the program there:
# the programs in bin, the help pages in share/kelvanote/help and none in bin, manual pages, metainfo
# and completion in share, a valid desktop entry and the icons it names.
# Called with -DBUILD_DIR=... -DPREFIX=... -DVALIDATOR=... -DVERSION=... -DSOURCE_DIR=...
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
        share/applications/kelvanote.desktop share/icons/hicolor/scalable/apps/kelvanote.svg
        share/icons/hicolor/48x48/apps/kelvanote.png share/icons/hicolor/256x256/apps/kelvanote.png
        share/man/man1/kelvanote.1.gz share/man/man1/kelvanote-cli.1.gz
        share/metainfo/org.kelvanote.Kelvanote.metainfo.xml share/bash-completion/completions/kelvanote-cli)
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

# The PNG icons are the SVG one, rendered at their size.
file(READ ${PREFIX}/share/icons/hicolor/48x48/apps/kelvanote.png png HEX LIMIT 24)
if(NOT png MATCHES "^89504e470d0a1a0a0000000d494844520000003000000030$")
    message(FATAL_ERROR "the 48x48 icon is no PNG image of 48 by 48 pixels: ${png}")
endif()

# Both programs say the build's version.
foreach(program kelvanote kelvanote-cli)
    execute_process(COMMAND ${PREFIX}/bin/${program} --version OUTPUT_VARIABLE out RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT out STREQUAL "${program} ${VERSION}\n")
        message(FATAL_ERROR "${program} --version said: ${out}")
    endif()
endforeach()

# The manual page of kelvanote-cli knows every command and option its usage text names.
execute_process(COMMAND ${PREFIX}/bin/kelvanote-cli --help OUTPUT_VARIABLE usage)
file(READ ${BUILD_DIR}/packaging/man/kelvanote-cli.1 manual)
string(REGEX MATCHALL "--[a-z-]+" options "${usage}")
foreach(option ${options} send list search check check-store)
    # mdoc writes "--user" as "Fl -user".
    if(option MATCHES "^--")
        string(SUBSTRING "${option}" 1 -1 option)
    endif()
    if(NOT manual MATCHES "(Fl|Cm) ${option}[ \n]")
        message(FATAL_ERROR "the manual page of kelvanote-cli lacks ${option}")
    endif()
endforeach()
