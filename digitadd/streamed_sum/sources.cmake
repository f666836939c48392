# The streamed sum's sources, named from the folder of the program that includes this file:
# the one shared piece that reads through the input's checked copies and writes through its
# gate (input/) what the digits' kernels add (digits/).
set(streamed_sum_sources
    streamed_sum/streamed_sum.cpp
)
