# Packages a user can install: a .deb of the Linux build, a zip of the Windows programs.
# The presets deb and windows-zip make them.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR ${PROJECT_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "adders of long non-negative decimal integers")
# The lines as Debian's control file shows them, each within lintian's 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Two console programs that add non-negative decimal integers of any length\n\
that memory allows. bigadd prompts for a and b in Chinese (GBK), echoes them\n\
and prints their sum, adding the digit characters as done on paper; digitadd\n\
reads a and b silently and writes only the digits of their sum, rejecting\n\
operands that are not decimal numbers.")
set(CPACK_PACKAGE_CONTACT "decimal-adders maintainers <maintainers@users.noreply.c-seed-4cf41b4e.example>"
    CACHE STRING "Who answers for the packages (the Debian package's maintainer field)")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# Debian: name_version_arch.deb, installed under /usr, its library dependencies computed. Its
# packaging is part of these sources, which makes it what Debian calls a native package: no
# Debian revision in its version, and its one changelog installed as changelog.gz.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# Windows: decimal-adders-<version>-win32.zip, the programs, a read-me and the licence at its
# top, in no folder of their own: Explorer's Extract All makes one named after the zip, and
# the read-me says so. The licence has CR LF line ends for Notepad.
if(WIN32)
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win32)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY
        NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
        ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
else()
    # Debian's place and machine-readable form for the licence, which Debian policy asks for.
    set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${doc_dir})
    # The changelog in Debian's form, made from CHANGELOG.md at build time, an entry for each of
    # its versions, and compressed as Debian wants it: gzip -9, and -n to keep the name and
    # time out, so that each build makes the same bytes.
    if(NOT GZIP_PROGRAM)
        message(FATAL_ERROR "gzip is needed to install the changelog")
    endif()
    set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
    add_custom_command(OUTPUT ${changelog}.gz
        COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
            -DOUTPUT=${changelog} -DPACKAGE=${CPACK_PACKAGE_NAME}
            -DMAINTAINER=${CPACK_PACKAGE_CONTACT}
            -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
        COMMAND ${GZIP_PROGRAM} -9nf ${changelog}
        DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/changelog.cmake
            ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
        VERBATIM)
    add_custom_target(changelog_gz ALL DEPENDS ${changelog}.gz)
    install(FILES ${changelog}.gz DESTINATION ${doc_dir})
    # The lintian tags the package keeps, with why, where lintian looks for them.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})
endif()

include(CPack)
