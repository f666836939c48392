# The input's tests that drive it through a program's token scan, its failures or the streamed
# sum, and on the tests' scratch files: kept out of input/, which includes nothing of a
# program's, and built into each program's unit tests against that program's own files.
set(input_program_test_sources ${CMAKE_CURRENT_LIST_DIR}/checked_reads_test.cpp)
if(WIN32)
    list(APPEND input_program_test_sources ${CMAKE_CURRENT_LIST_DIR}/input_test_windows.cpp)
else()
    list(APPEND input_program_test_sources ${CMAKE_CURRENT_LIST_DIR}/input_test_posix.cpp)
endif()
