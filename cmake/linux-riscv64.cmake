# Cross-building for Linux on 64-bit RISC-V (riscv64) with Debian's
# g++-riscv64-linux-gnu; tools/testa_arquiteturas.sh runs the result under qemu-riscv64
# at the CPU of Debian's riscv64 baseline, RV64GC: qemu's rv64 with the bit-manipulation
# extensions it adds turned off.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(QUORVEX_ALVO riscv64-linux-gnu)
set(QUORVEX_MULTIARCH riscv64-linux-gnu)
set(QUORVEX_QEMU qemu-riscv64)
set(QUORVEX_QEMU_CPU rv64,zba=false,zbb=false,zbc=false,zbs=false)
# riscv64 is no release architecture of Debian 12: its archive has no
# GoogleTest for it, so the tests build Debian's GoogleTest sources (the
# architecture-independent googletest package) with this same compiler.
set(QUORVEX_GTEST_FONTES /usr/src/googletest)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cruzado.cmake)
