# Packages a user can install: a .deb of the Linux build, a zip of the Windows programs.
# The presets deb and windows-zip make them.
set(CPACK_PACKAGE_NAME decimal-adders)
set(CPACK_PACKAGE_VENDOR "decimal-adders")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "adders of long non-negative decimal integers")
set(CPACK_PACKAGE_DESCRIPTION
    "Two console programs that add non-negative decimal integers of any length that memory\n\
allows. bigadd prompts for a and b in Chinese (GBK), echoes them and prints their sum,\n\
adding the digit characters as done on paper; digitadd reads a and b silently and writes\n\
only the digits of their sum, rejecting operands that are not decimal numbers.")
set(CPACK_PACKAGE_CONTACT "decimal-adders maintainers <maintainers@users.noreply.c-seed-4cf41b4e.example>"
    CACHE STRING "Who answers for the packages (the Debian package's maintainer field)")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# Debian: name_version_arch.deb, installed under /usr, its library dependencies computed.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# Windows: decimal-adders-<version>-win32.zip, the programs, a read-me and the licence at its
# top, the licence with CR LF line ends for Notepad.
if(WIN32)
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win32)
    configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY
        NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
        ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
else()
    # Debian's place and machine-readable form for the licence, which Debian policy asks for.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_PACKAGE_NAME})
endif()

include(CPack)
