# The digits' sources, named from the folder of the program that includes this file. The
# digits are scanned and added in vector registers on x86; other processors take eight to a
# word, whose kernels digit_kernels.cpp holds.
set(digits_sources
    digits/vector_width.cpp
    digits/processor_answers.cpp
    digits/digit_kernels.cpp
    digits/streamed_sum.cpp
)
set(digits_test_sources
    digits/processor_answers_test.cpp
)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|x86|i[3-6]86)$")
    list(APPEND digits_sources
        digits/digit_steps_x86.cpp
        digits/digit_scan_x86.cpp
    )
endif()
