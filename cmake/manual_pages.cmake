# Manual pages, installed gzipped as Debian installs them (a Windows build has none). Each
# source page's footer names the project, its version and RELEASE_DATE, filled in here; the
# page filled in is left in the build tree for man -l.
find_program(GZIP_PROGRAM gzip)

function(install_manual_page source)
    if(WIN32)
        return()
    endif()
    if(NOT GZIP_PROGRAM)
        message(FATAL_ERROR "gzip is needed to install the manual pages")
    endif()
    get_filename_component(name ${source} NAME)
    set(page ${CMAKE_CURRENT_BINARY_DIR}/${name})
    configure_file(${source} ${page} @ONLY)
    # -n keeps the name and time out of the archive, so that each build makes the same bytes;
    # -k keeps the page.
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${GZIP_PROGRAM} -9nkf ${page}
        DEPENDS ${page}
        VERBATIM)
    add_custom_target(${name}_page ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
