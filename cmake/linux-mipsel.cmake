# Cross-building for Linux on 32-bit little-endian MIPS (mipsel) with Debian's
# g++-mipsel-linux-gnu; tools/testa_arquiteturas.sh runs the result under qemu-mipsel
# at the CPU of Debian's mipsel baseline, MIPS32 release 2, which the 24Kf implements
# (with its floating-point unit).
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(QUORVEX_ALVO mipsel-linux-gnu)
set(QUORVEX_MULTIARCH mipsel-linux-gnu)
set(QUORVEX_QEMU qemu-mipsel)
set(QUORVEX_QEMU_CPU 24Kf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cruzado.cmake)
