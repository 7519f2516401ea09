#!/usr/bin/env bash
# Builds the Debian package of the tool from this tree:
# build/deb/quorvex_VERSION_amd64.deb (VERSION as in CMakeLists.txt). Installs
# what packaging needs where it is missing (see tools/instala_pacotes.sh).
#
#   tools/empacota.sh
#
# Prints the package's path (relative to the top folder) on standard output,
# and nothing else there.
# The program is built as Debian builds its packages: linked dynamically
# (the package's dependencies are computed from the shared libraries it
# uses) and with the compiler and linker flags dpkg-buildflags gives, the
# hardening ones included. The build starts afresh each time, since those
# flags are taken only when a build folder is first configured.
set -euo pipefail
cd "$(dirname "$0")/.."

# dpkg-dev: dpkg-buildflags and dpkg-shlibdeps; file: CPack's test for
# programs among the installed files.
tools/instala_pacotes.sh cmake make g++ dpkg-dev file >&2

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS

cmake --preset deb --fresh >/dev/null
cmake --build --preset deb -j "$(nproc)" >/dev/null
rm -f build/deb/quorvex_*.deb
cpack --preset deb >build/deb/cpack.log 2>&1 || { cat build/deb/cpack.log >&2; exit 1; }
ls build/deb/quorvex_*.deb
