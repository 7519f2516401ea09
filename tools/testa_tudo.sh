#!/usr/bin/env bash
# Installs what the tests need (only what is missing) and runs the whole
# suite: the Linux build, the same suite under the sanitizers, the Windows
# program under Wine, and the Debian package under lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/instala_pacotes.sh cmake make g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev \
  libbenchmark-dev libicu-dev g++-mingw-w64-x86-64 wine wine64 tmux zip \
  dpkg-dev file lintian man-db

jobs=$(nproc)

# The Windows program first: the release build's tests run it under Wine.
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
cpack --preset windows >/dev/null

# The Debian package: the release build's tests check it (lintian included).
pacote=$(tools/empacota.sh)

cmake --preset release -DQUORVEX_WINDOWS_EXE="$PWD/build/windows/quorvex.exe" \
  -DQUORVEX_PACOTE_DEB="$PWD/$pacote" >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs" -LE lento

# Every fuzz target for a bounded time, from the committed seeds.
tools/fuzz.sh
