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

# Debian's form of date (YYYY-MM-DD), as its changelog dates an entry: "Thu, 24 Dec 2026". The
# day of the week by Sakamoto's method, which counts from a year that begins in March.
function(debian_date date out)
    string(REPLACE "-" ";" parts ${date})
    list(GET parts 0 year)
    list(GET parts 1 month)
    list(GET parts 2 day)
    math(EXPR month_index "${month} - 1")
    set(month_shifts 0 3 2 5 0 3 5 1 4 6 2 4)
    list(GET month_shifts ${month_index} shift)
    set(y ${year})
    if(month LESS 3)
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR weekday "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${shift} + ${day}) % 7")
    set(weekdays Sun Mon Tue Wed Thu Fri Sat)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(GET weekdays ${weekday} weekday_name)
    list(GET months ${month_index} month_name)
    set(${out} "${weekday_name}, ${day} ${month_name} ${year}" PARENT_SCOPE)
endfunction()

# Installs source as name.gz in destination, compressed at build time as Debian wants a
# changelog: gzip -9, and -n to keep the name and time out, so that each build makes the same
# bytes.
function(install_gzipped source name destination)
    if(NOT GZIP_PROGRAM)
        message(FATAL_ERROR "gzip is needed to install the changelogs")
    endif()
    set(file ${PROJECT_BINARY_DIR}/packaging/${name})
    add_custom_command(OUTPUT ${file}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${file}
        COMMAND ${GZIP_PROGRAM} -9nf ${file}
        DEPENDS ${source}
        VERBATIM)
    string(REPLACE "." "_" target ${name}_gz)
    add_custom_target(${target} ALL DEPENDS ${file}.gz)
    install(FILES ${file}.gz DESTINATION ${destination})
endfunction()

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
    # Debian's place and machine-readable form for the licence, which Debian policy asks for,
    # and Debian's form of the changelog, with this version, its day and the maintainer filled
    # in.
    set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${doc_dir})
    debian_date(${RELEASE_DATE} RELEASE_DAY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
        ${PROJECT_BINARY_DIR}/packaging/changelog.in @ONLY)
    install_gzipped(${PROJECT_BINARY_DIR}/packaging/changelog.in changelog ${doc_dir})
    # The lintian tags the package keeps, with why, where lintian looks for them.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${CPACK_PACKAGE_NAME})
endif()

include(CPack)
