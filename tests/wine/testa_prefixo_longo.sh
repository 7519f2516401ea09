#!/usr/bin/env bash
# Wine opens long paths with or without the \\?\ form, so a batch run alone
# cannot tell whether the program would pass MAX_PATH on Windows. Wine's
# file trace shows the name the program hands CreateFileW: a long path must
# arrive as a normalised \\?\ full path, a short one exactly as written.
#
#   testa_prefixo_longo.sh QUORVEX_EXE
set -u

exe=${1:?usage: testa_prefixo_longo.sh QUORVEX_EXE}
. "$(dirname "$0")/ambiente.sh"

dir=$(mktemp -d --tmpdir quorvex-prefixo-XXXXXX)
trap 'rm -rf "$dir"' EXIT

segmento=$(printf 'p%.0s' $(seq 1 60))
longo="${segmento}1/${segmento}2/${segmento}3/${segmento}4/${segmento}5"
mkdir -p "$dir/$longo" "$dir/outra"
printf 'fim fim fim' >"$dir/$longo/longo.txt"
printf 'fim' >"$dir/curto.txt"
# The full name as Windows sees it: $dir is on Wine's Z: drive. Names are
# compared without regard to case, since the tool upper-cases what it gets
# but not the working directory.
completo="\\\\?\\Z:${dir//\//\\}\\${longo//\//\\}\\longo.txt"

falhas=0
# Runs the program with the file trace on and prints the names it handed
# CreateFileW, with the trace's doubled backslashes undone. The trace cuts
# long names short (ending them in "...), so those are compared as prefixes.
abertos() {
  (cd "$dir" && WINEDEBUG=-all,trace+file "$wine" "$exe" "$1" fim 2>&1 >/dev/null) |
    sed -n 's/.*:trace:file:CreateFileW L"\([^"]*\)".*/\1/p' | sed 's/\\\\/\\/g' |
    grep -i -e 'PPPPPPPPPP' -e 'CURTO\.TXT'
}
confere() {
  local caso=$1 caminho=$2 esperado=${3^^} nomes nome vistos=0 certos=0 rc
  nomes=$(abertos "$caminho")
  while IFS= read -r nome; do
    [ -n "$nome" ] || continue
    vistos=$((vistos + 1))
    nome=${nome^^}
    if [ "$nome" = "$esperado" ] || { [ ${#nome} -ge 100 ] && [[ $esperado == "$nome"* ]]; }; then
      certos=$((certos + 1))
    fi
  done <<<"$nomes"
  # The lookup's query (the file is there as written, which also answers
  # whether it exists: it is not asked twice) and the read must both use the
  # name.
  (cd "$dir" && WINEDEBUG=-all "$wine" "$exe" "$caminho" fim >/dev/null 2>&1)
  rc=$?
  if [ $vistos -ne 2 ] || [ $certos -ne 2 ] || [ $rc -ne "$4" ]; then
    echo "FAIL $caso: expected CreateFileW(\"$esperado\") twice and status $4; got status $rc and:"
    printf '  %s\n' "$nomes"
    falhas=$((falhas + 1))
  else
    echo "ok   $caso"
  fi
}

confere curto curto.txt 'CURTO.TXT' 1
confere "relativo longo" "$longo/longo.txt" "$completo" 3
confere "pontos e barras" "$dir/outra/.././$longo/longo.txt" "$completo" 3
confere "unidade e barras invertidas" "Z:${dir//\//\\}\\outra\\..\\${longo//\//\\}\\longo.txt" \
  "$completo" 3
# A \\.\ path is normalised by the system like any other: past MAX_PATH it
# goes as its normalised form under \\?\, short it goes as written. A \\?\
# path goes as written whatever its length.
confere "dispositivo longo" "\\\\.\\Z:${dir//\//\\}\\outra\\..\\${longo//\//\\}\\longo.txt" \
  "$completo" 3
confere "dispositivo curto" "\\\\.\\Z:${dir//\//\\}\\curto.txt" "\\\\.\\Z:${dir//\//\\}\\CURTO.TXT" 1
confere "ja estendido" "$completo" "$completo" 3

[ $falhas -eq 0 ]
