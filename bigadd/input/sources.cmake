# The input's sources, named from the folder of the program that includes this file. Reading
# standard input depends on the platform, as does the region that a long input read as it
# comes goes into.
set(input_sources
    input/input.cpp
    input/checked_reads.cpp
    input/block_fingerprint.cpp
    input/fingerprint_widths.cpp
    input/ctrl_z.cpp
    input/version_gate.cpp
)
# The tests that need no more than the folder itself; those that drive the input through a
# program's token scan or the tests' scratch files are in tests/ (input_tests.cmake).
set(input_test_sources
    input/fingerprint_widths_test.cpp
    input/ctrl_z_test.cpp
)
# What the input links against beyond the C++ runtime: on Windows the system's random source.
set(input_libraries)
if(WIN32)
    set(input_libraries bcrypt)
    list(APPEND input_sources
        input/input_windows.cpp
        input/region_windows.cpp
    )
else()
    list(APPEND input_sources
        input/input_posix.cpp
        input/huge_page_region_linux.cpp
    )
endif()
