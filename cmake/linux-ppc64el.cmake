# Cross-building for Linux on 64-bit little-endian POWER (ppc64el) with Debian's
# g++-powerpc64le-linux-gnu; tools/testa_arquiteturas.sh runs the result under qemu-ppc64le
# at the CPU of Debian's ppc64el baseline, POWER8.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(QUORVEX_ALVO powerpc64le-linux-gnu)
set(QUORVEX_MULTIARCH powerpc64le-linux-gnu)
set(QUORVEX_QEMU qemu-ppc64le)
set(QUORVEX_QEMU_CPU power8)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cruzado.cmake)
