# 32-bit big-endian Linux (PowerPC), plain char unsigned: g++-powerpc-linux-gnu, qemu-ppc.
set(CROSS_TRIPLE powerpc-linux-gnu)
set(CROSS_PROCESSOR powerpc)
set(CROSS_QEMU qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
