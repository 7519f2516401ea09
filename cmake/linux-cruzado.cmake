# Shared by the Linux cross toolchains (linux-<architecture>.cmake), which set
# QUORVEX_ALVO (the cross compiler's prefix, e.g. aarch64-linux-gnu),
# QUORVEX_MULTIARCH (Debian's multiarch folder for that processor) and
# QUORVEX_QEMU (qemu-user's program for it) before including this file, and
# may set QUORVEX_QEMU_CPU (the processor qemu emulates, its `-cpu` value:
# the port's baseline, so that an instruction beyond it fails the tests) and
# QUORVEX_GTEST_FONTES (GoogleTest's sources, built for the target, where
# Debian has no GoogleTest for it; see tests/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${QUORVEX_ALVO}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVEX_ALVO}-g++)

# The C library comes with the cross compiler (/usr/<prefix>, searched by
# the compiler itself); GoogleTest is Debian's own build for the target,
# installed beside the native one through multiarch, which find_package
# looks for in /usr/lib/<multiarch> once it knows the folder's name.
set(CMAKE_LIBRARY_ARCHITECTURE ${QUORVEX_MULTIARCH})

# Every program is linked statically: qemu-user then needs no copy of the
# target's shared libraries, and the 32-bit x86 test programs that start
# threads, which hung under qemu when linked dynamically, run.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# CTest and the tests' discovery run the built programs under qemu-user;
# the end-to-end tables run the tool the same way (see tests/executor.cpp).
find_program(QUORVEX_QEMU_PROGRAMA ${QUORVEX_QEMU})
if(QUORVEX_QEMU_PROGRAMA)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEX_QEMU_PROGRAMA})
  if(QUORVEX_QEMU_CPU)
    list(APPEND CMAKE_CROSSCOMPILING_EMULATOR -cpu ${QUORVEX_QEMU_CPU})
  endif()
endif()
