# Wine's environment for every test script here (sourced, not run): UTF-8 on
# the Unix side (else non-ASCII arguments are mangled), no debug chatter on
# stderr, no offer to install Mono or Gecko. Sets $wine to the launcher.
#
# The prefix is the caller's WINEPREFIX; the CTest rules point it at one of
# the build folder's own, which tests/wine/prepara_prefixo.sh sets up whole
# before the first test runs.
export LC_ALL=C.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine || command -v wine64) || {
  echo "wine not found"
  exit 1
}
# Once Debian accepts i386 packages (tools/testa_arquiteturas.sh), installing
# wine also brings the 32-bit loader, which the wine script then prefers; a
# kernel built without 32-bit support cannot start it. The 64-bit loader runs
# every program here.
if [ -e /usr/lib/wine/wine ] && [ -x /usr/lib/wine/wine64 ] &&
  ! /usr/lib/wine/wine --version >/dev/null 2>&1; then
  wine=/usr/lib/wine/wine64
fi
