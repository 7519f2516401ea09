# Cross-building for Linux on 32-bit x86 with Debian's
# g++-i686-linux-gnu; tools/testa_arquiteturas.sh runs the result under qemu-i386.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QUORVEX_ALVO i686-linux-gnu)
set(QUORVEX_MULTIARCH i386-linux-gnu)
set(QUORVEX_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cruzado.cmake)
