# The versions that CHANGELOG.md lists, newest first, each under "## 1.1.0 (2027-01-04)".
# Read at configure time for the release version and day, and at build time for the Debian
# changelog (cmake/debian_changelog.cmake), so that both come from the one file.
include_guard(GLOBAL)

# A version's heading: its number and the day it was released, as CMAKE_MATCH_1 and _2.
set(CHANGELOG_HEADING
    "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")

# The newest version that changelog lists, and its day (YYYY-MM-DD).
function(changelog_release changelog out_version out_day)
    file(STRINGS ${changelog} headings REGEX "^## ")
    foreach(heading IN LISTS headings)
        if(heading MATCHES "${CHANGELOG_HEADING}")
            set(${out_version} ${CMAKE_MATCH_1} PARENT_SCOPE)
            set(${out_day} ${CMAKE_MATCH_2} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "${changelog} has no heading such as \"## 1.0.0 (2026-12-24)\"")
endfunction()
