# The unit tests: GoogleTest, and registering each test executable with CTest.
include_guard(DIRECTORY)
include(${CMAKE_CURRENT_LIST_DIR}/wine.cmake)

# A native build uses the installed package; a cross-build compiles GoogleTest's sources
# (Debian's googletest package) with the cross compiler.
# Where neither is there, UNIT_TESTS_AVAILABLE is left false and the caller turns the tests off.
set(UNIT_TESTS_AVAILABLE FALSE)
find_package(GTest QUIET)
if(NOT GTest_FOUND)
    set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's sources")
    if(NOT EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
        return()
    endif()
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()
set(UNIT_TESTS_AVAILABLE TRUE)
include(GoogleTest)

# Registers a GoogleTest executable with CTest: each test on its own natively; as one test
# under an emulator, where listing the tests first would cost a start of the emulator. The
# tests are listed as the executable is built: listed as ctest starts, two ctest runs side by
# side wrote the list at once, and one of them read it half-written and ran some tests only.
function(add_unit_tests target)
    if(CMAKE_CROSSCOMPILING)
        add_test(NAME ${target} COMMAND ${target})
        set_emulator_test_properties(${target})
    else()
        gtest_discover_tests(${target} DISCOVERY_MODE POST_BUILD)
    endif()
endfunction()
