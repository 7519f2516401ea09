# Cross-building for Linux on IBM Z (64-bit, big-endian) with Debian's
# g++-s390x-linux-gnu; tools/testa_arquiteturas.sh runs the result under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(QUORVEX_ALVO s390x-linux-gnu)
set(QUORVEX_MULTIARCH s390x-linux-gnu)
set(QUORVEX_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cruzado.cmake)
