# Cross-building for Linux on 64-bit little-endian MIPS (mips64el) with Debian's
# g++-mips64el-linux-gnuabi64; tools/testa_arquiteturas.sh runs the result under qemu-mips64el
# at the CPU of Debian's mips64el baseline, MIPS64 release 2.
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(QUORVEX_ALVO mips64el-linux-gnuabi64)
set(QUORVEX_MULTIARCH mips64el-linux-gnuabi64)
set(QUORVEX_QEMU qemu-mips64el)
set(QUORVEX_QEMU_CPU MIPS64R2-generic)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cruzado.cmake)
