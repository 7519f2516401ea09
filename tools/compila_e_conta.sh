#!/usr/bin/env bash
# Builds the tool alone (no test libraries needed) and counts a word in a
# file with it: the first thing to try on a new machine. Installs the build
# tools first where they are missing (see tools/instala_pacotes.sh).
#
#   tools/compila_e_conta.sh [ARQUIVO PALAVRA]    default: examples/frutas.txt melancia
#
# Exits 0 when the build succeeded and the tool ran to its end, whatever the
# count (the tool's own status is the count, printed after its report);
# non-zero when a step failed.
set -euo pipefail
raiz=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  cd "$raiz"
  set -- examples/frutas.txt melancia
fi
[ $# -eq 2 ] || { echo "usage: tools/compila_e_conta.sh [ARQUIVO PALAVRA]" >&2; exit 2; }

"$raiz/tools/instala_pacotes.sh" cmake make g++
(cd "$raiz" && cmake --preset programa >/dev/null && cmake --build --preset programa -j "$(nproc)" >/dev/null)

# Both streams into one file, in the order written, then shown as they were;
# the result line tells that the run reached its end (the status alone
# cannot: it is the count, which may be any number).
saida=$(mktemp)
trap 'rm -f "$saida"' EXIT
status=0
"$raiz/build/programa/quorvex" "$1" "$2" >"$saida" 2>&1 || status=$?
cat "$saida"
echo "status $status"
grep -q '^Encontrada(s) ' "$saida"
