# Cross-building for Linux on ARM 64-bit (little-endian) with Debian's
# g++-aarch64-linux-gnu; tools/testa_arquiteturas.sh runs the result under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QUORVEX_ALVO aarch64-linux-gnu)
set(QUORVEX_MULTIARCH aarch64-linux-gnu)
set(QUORVEX_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cruzado.cmake)
