#!/usr/bin/env bash
# Cross-builds the tool and its tests for other processors with Debian's
# cross compilers, and runs them there under qemu-user, each at the CPU of
# Debian's baseline for that port: every Debian 12 port but x86-64's own.
# Installs what it needs and is missing (the cross compilers, qemu-user, and
# GoogleTest for each target through Debian's multiarch, or its sources
# where Debian has no build of it for the target).
#
#   tools/testa_arquiteturas.sh [ARQUITETURA...]
#     default: arm64 i386 s390x armhf armel ppc64el mips64el mipsel riscv64
#
# Each row builds in build/<arquitetura> (presets of the same names) and
# runs its test preset. arm64, i386 and s390x run every test that applies
# there: the unit tests, the end-to-end tables (the tool under qemu too),
# the slow ones on files of 2 and 4 GiB, and each fuzz target's corpus and a
# fixed set of mutations of it. The other rows run less, to keep CI within
# its time (README, "Other processors", says what each leaves out). At the
# end it prints each row's build and test times. Exits non-zero if any row
# fails; the other rows still run.
set -euo pipefail
cd "$(dirname "$0")/.."

todas=(arm64 i386 s390x armhf armel ppc64el mips64el mipsel riscv64)
[ $# -gt 0 ] || set -- "${todas[@]}"

# Debian's architecture name -> the cross compiler's prefix.
declare -A prefixo=([arm64]=aarch64-linux-gnu [i386]=i686-linux-gnu [s390x]=s390x-linux-gnu
  [armhf]=arm-linux-gnueabihf [armel]=arm-linux-gnueabi [ppc64el]=powerpc64le-linux-gnu
  [mips64el]=mips64el-linux-gnuabi64 [mipsel]=mipsel-linux-gnu [riscv64]=riscv64-linux-gnu)
# riscv64 is a port, not a release architecture of Debian 12: its archive
# has no packages built for it, so its tests build GoogleTest from Debian's
# sources (the googletest package; see cmake/linux-riscv64.cmake).
declare -A de_fontes=([riscv64]=1)

pacotes=(cmake make qemu-user)
novas=()
for arq in "$@"; do
  if [ -z "${prefixo[$arq]:-}" ] || [ ! -f "cmake/linux-$arq.cmake" ]; then
    echo "unknown architecture: $arq (known: ${todas[*]})" >&2
    exit 2
  fi
  pacotes+=("g++-${prefixo[$arq]}")
  if [ -n "${de_fontes[$arq]:-}" ]; then
    pacotes+=(googletest)
    continue
  fi
  pacotes+=("libgtest-dev:$arq" "libgmock-dev:$arq")
  dpkg --print-foreign-architectures | grep -qx "$arq" || novas+=("$arq")
done

# GoogleTest for the target comes from Debian's own build for it, installed
# beside the native one (multiarch): dpkg must first accept that
# architecture's packages.
if [ ${#novas[@]} -gt 0 ]; then
  if [ "$(id -u)" != 0 ]; then
    echo "Debian must accept packages for ${novas[*]}. As root, run:" >&2
    for arq in "${novas[@]}"; do echo "  dpkg --add-architecture $arq" >&2; done
    echo "then run this command again." >&2
    exit 1
  fi
  for arq in "${novas[@]}"; do dpkg --add-architecture "$arq"; done
fi
tools/instala_pacotes.sh "${pacotes[@]}"

jobs=$(nproc)
falhas=()
resumo=()
for arq in "$@"; do
  echo "== $arq"
  inicio=$SECONDS
  if ! { cmake --preset "$arq" >/dev/null && cmake --build --preset "$arq" -j "$jobs"; }; then
    falhas+=("$arq (build)")
    continue
  fi
  compilado=$SECONDS
  if ! ctest --preset "$arq" -j "$jobs"; then
    falhas+=("$arq (tests)")
  fi
  resumo+=("$arq: build $((compilado - inicio)) s, tests $((SECONDS - compilado)) s")
done

printf '%s\n' "${resumo[@]}"
echo "all rows: $SECONDS s"
if [ ${#falhas[@]} -gt 0 ]; then
  echo "FAILED: ${falhas[*]}" >&2
  exit 1
fi
