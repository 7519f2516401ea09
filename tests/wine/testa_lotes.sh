#!/usr/bin/env bash
# Runs the batch files beside this script with Wine's cmd against the Windows
# build of the tool, each in a fresh directory of small fixtures, and
# compares what each prints with its .esperado file: one line per printed
# line, exact, or an extended regular expression after a leading '~'.
#
#   testa_lotes.sh QUORVEX_EXE [NAME.bat...]    (no names: every batch file)
#
# A batch file that needs what the machine lacks (a serial port) is skipped
# with its reason; when every one asked for is skipped, the exit status is 77.
#
# A NAME with a slash is a batch file elsewhere (the release example); its
# .esperado file is still the one beside this script.
set -u

exe=${1:?usage: testa_lotes.sh QUORVEX_EXE [NAME.bat...]}
shift
aqui=$(cd "$(dirname "$0")" && pwd)
if [ $# -eq 0 ]; then
  set -- $(cd "$aqui" && ls *.bat)
fi

. "$(dirname "$0")/ambiente.sh"

raiz=$(mktemp -d --tmpdir quorvex-lotes-XXXXXX)
trap 'rm -rf "$raiz"' EXIT

# A relative directory path of over 260 characters, in six levels.
segmento=$(printf 'd%.0s' $(seq 1 48))
longo=""
for i in 1 2 3 4 5 6; do longo="${longo:+$longo/}${segmento}$i"; done

prepara() {
  local d=$1
  cp "$exe" "$d/quorvex.exe"
  printf 'melancia abacaxi melancia\nMelancia melanciamelancia\n' >"$d/frutas.txt"
  head -c 140000 /dev/zero | tr '\0' 'x' | sed 's/xx/ab/g' >"$d/muitas.txt"
  printf 'zilk zilk' >"$d/ArqMisto.Txt"
  printf 'a"b a"b c a"b c' >"$d/aspas.txt"
  printf 'bom dia, bom dia e bom  dia' >"$d/nome com espacos.txt"
  mkdir -p "$d/pasta" "$d/pasta com espaco"
  cp "$d/nome com espacos.txt" "$d/pasta com espaco/"
  printf 'preço preço; preço' >"$d/café.txt"
  printf 'coração é coração 😀😀 😀' >"$d/maçã.txt"
  printf 'a&b a|b <x> x^y 100 100%% 1000 !x! /? off a & b a&b\nsuco de uva, doce de leite, cidade\n' \
    >"$d/simbolos.txt"
  cp "$aqui/../../packaging/exemplo.bat" "$d/"
  head -c 259 /dev/zero | tr '\0' 'z' >"$d/z259.txt"
  mkdir -p "$d/$longo"
  printf 'fim fim fim fim fim' >"$d/$longo/longo.txt"
}

# Arguments a batch file takes from its caller, as the shell would type them.
argumentos() {
  case $1 in
  nao_ascii_argumentos.bat) printf '%s\n' 'maçã.txt' 'coração' '😀' 'coração é' ;;
  exemplo.bat) printf '%s\n' 'frutas.txt' 'melancia' ;;
  caminho_longo.bat) printf '%s\n' "${longo//\//\\}" "${segmento}6" ;;
  esac
}

# Why a batch file cannot run on this machine, if it cannot.
falta() {
  case $1 in
  portas_seriais.bat)
    # Wine's COM1 is the device its prefix's dosdevices/com1 points to.
    local porta
    porta=$(readlink -f "${WINEPREFIX:-$HOME/.wine}/dosdevices/com1" 2>/dev/null)
    if [ -z "$porta" ] || [ ! -c "$porta" ] || [ ! -r "$porta" ] || [ ! -w "$porta" ]; then
      echo "no serial port this user can open as COM1 (dosdevices/com1: ${porta:-missing})"
    fi
    ;;
  esac
}

confere() {
  local esperado=$1 obtido=$2 n=1 linha real
  local -a reais
  mapfile -t reais <"$obtido"
  local total=${#reais[@]}
  while IFS= read -r linha; do
    real=${reais[n - 1]-<nothing>}
    if [[ $linha == '~'* ]]; then
      [[ $real =~ ${linha:1} ]] || { echo "line $n: '$real' does not match /${linha:1}/"; return 1; }
    elif [ "$real" != "$linha" ]; then
      echo "line $n: expected '$linha', got '$real'"
      return 1
    fi
    n=$((n + 1))
  done <"$esperado"
  [ "$total" -eq $((n - 1)) ] || { echo "$total lines printed, $((n - 1)) expected"; return 1; }
}

falhas=0
puladas=0
for caminho in "$@"; do
  [[ $caminho == */* ]] || caminho="$aqui/$caminho"
  bat=$(basename "$caminho")
  nome=${bat%.bat}
  motivo=$(falta "$bat")
  if [ -n "$motivo" ]; then
    echo "skip $bat: $motivo"
    puladas=$((puladas + 1))
    continue
  fi
  dir="$raiz/$nome"
  mkdir -p "$dir"
  prepara "$dir"
  cp "$caminho" "$dir/"
  mapfile -t args < <(argumentos "$bat")
  (cd "$dir" && timeout 120 "$wine" cmd /c "$bat" "${args[@]}" >saida.bruta 2>erro.bruta)
  rc=$?
  tr -d '\r' <"$dir/saida.bruta" >"$dir/saida.txt"
  if [ $rc -ne 0 ]; then
    echo "FAIL $bat: cmd exited with $rc"
    cat "$dir/saida.txt" "$dir/erro.bruta"
    falhas=$((falhas + 1))
  elif ! motivo=$(confere "$aqui/$nome.esperado" "$dir/saida.txt"); then
    echo "FAIL $bat: $motivo"
    echo "--- output:"
    cat "$dir/saida.txt"
    falhas=$((falhas + 1))
  else
    echo "ok   $bat"
  fi
done
echo "$(($# - falhas - puladas)) passed, $falhas failed, $puladas skipped"
[ $falhas -eq 0 ] || exit 1
# Every batch file asked for was skipped: tell CTest so (SKIP_RETURN_CODE).
[ $puladas -lt $# ] || exit 77
