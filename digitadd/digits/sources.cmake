# The digits' sources, named from the folder of the program that includes this file. The
# digits are scanned and added in vector registers on x86; other processors take eight to a
# word, whose kernels digit_kernels.cpp holds.
set(digits_sources
    digits/vector_width.cpp
    digits/processor_answers.cpp
    digits/digit_kernels.cpp
)
set(digits_test_sources
    digits/processor_answers_test.cpp
    digits/digit_kernels_test.cpp
)
