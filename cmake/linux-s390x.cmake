# 64-bit big-endian Linux (IBM Z), plain char unsigned: g++-s390x-linux-gnu, qemu-s390x.
set(CROSS_TRIPLE s390x-linux-gnu)
set(CROSS_PROCESSOR s390x)
set(CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
