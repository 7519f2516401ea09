# Cross-building for Linux on 32-bit ARM with hardware floating point (armhf) with Debian's
# g++-arm-linux-gnueabihf; tools/testa_arquiteturas.sh runs the result under qemu-arm
# at the CPU of Debian's armhf baseline, ARMv7-A with VFPv3-D16 and no NEON: qemu's
# oldest ARMv7-A, the Cortex-A8, with NEON turned off.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QUORVEX_ALVO arm-linux-gnueabihf)
set(QUORVEX_MULTIARCH arm-linux-gnueabihf)
set(QUORVEX_QEMU qemu-arm)
set(QUORVEX_QEMU_CPU cortex-a8,neon=off)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cruzado.cmake)
