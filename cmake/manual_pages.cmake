# Manual pages, installed gzipped as Debian installs them (a Windows build has none).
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
    # -n keeps the name and time out of the archive, so that each build makes the same bytes.
    add_custom_command(OUTPUT ${page}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${page}
        COMMAND ${GZIP_PROGRAM} -9nf ${page}
        DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source}
        VERBATIM)
    add_custom_target(${name}_page ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
