# Cross-building for Linux on 32-bit ARM with software floating point (armel) with Debian's
# g++-arm-linux-gnueabi; tools/testa_arquiteturas.sh runs the result under qemu-arm
# at the CPU of Debian's armel baseline, ARMv5TE, which the ARM926 implements.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUORVEX_ALVO arm-linux-gnueabi)
set(QUORVEX_MULTIARCH arm-linux-gnueabi)
set(QUORVEX_QEMU qemu-arm)
set(QUORVEX_QEMU_CPU arm926)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cruzado.cmake)
