#!/usr/bin/env bash
# Makes the Wine prefix whole before any Wine test starts, and keeps one Wine
# session (server and system processes) running for the rest of the run.
#
#   prepara_prefixo.sh MANTEM_PREFIXO_EXE
#
# A new prefix is filled by wineboot, part of it after the first program has
# returned; and Wine hands its system processes the standard streams of
# whichever program starts them, so a test that did would wait on its own
# pipes until they quit. Here: create or update the prefix, wait until every
# Wine process of it has ended, then start the session with a program that
# does nothing, with its streams on /dev/null, and check that cmd runs.
# tests/wine/encerra_prefixo.sh ends the session after the last test.
set -u
mantem=${1:?usage: prepara_prefixo.sh MANTEM_PREFIXO_EXE}
. "$(dirname "$0")/ambiente.sh"

echo "prefix: ${WINEPREFIX:-$HOME/.wine}"
# A session left by an earlier run that never reached its end goes first.
wineserver -k 2>/dev/null
wineserver -w
"$wine" wineboot --init </dev/null >/dev/null 2>&1
wineserver -w
"$wine" "$mantem" </dev/null >/dev/null 2>&1 &
# A first cmd, whose streams (a file, never a pipe) the session's system
# processes may keep, shows that the prefix runs programs.
saida=$(mktemp)
trap 'rm -f "$saida"' EXIT
"$wine" cmd /c echo pronto </dev/null >"$saida" 2>&1
[ "$(tr -d '\r' <"$saida")" = pronto ] || {
  echo "the prefix cannot run cmd:"
  cat "$saida"
  exit 1
}
echo "prefix ready"
