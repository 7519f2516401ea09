#!/usr/bin/env bash
# Times commands in shuffled rounds: each round runs every command once, in
# a new random order, through hyperfine (one run each, no shell). hyperfine
# alone runs a command's runs back to back, so a slow stretch of a shared
# machine lands on whichever command it was timing; here it lands on all of
# them alike. Prints per command the median wall time and its ratio to the
# first command's, and the mean user and system times. The mean, not one
# run: this VM charges CPU time by timer ticks, so a single run's user time
# is coarse (one run of a 20 ms count may show 0 or 30 ms).
#
#   bench/rodadas.sh ROUNDS 'label=command' ...
#
# e.g., with the inputs bench/executa.sh writes:
#   t=bench/dados/texto-1073741824.txt
#   bench/rodadas.sh 30 "cat=cat $t" "e=build/bench/quorvex $t e" \
#     "xilofone=build/bench/quorvex $t xilofone"
set -euo pipefail
[ $# -ge 2 ] || {
  echo "usage: $0 ROUNDS 'label=command' ..." >&2
  exit 2
}
rodadas=$1
shift
"$(dirname "$0")/../tools/instala_pacotes.sh" hyperfine
rotulos=() comandos=()
for par in "$@"; do
  rotulos+=("${par%%=*}")
  comandos+=("${par#*=}")
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

roda() { # INDEX: one run of that command, appended to its file as "wall user system"
  hyperfine -N --runs 1 -i --style none --export-csv "$tmp/um.csv" "${comandos[$1]}" \
    >/dev/null 2>"$tmp/erro" || {
    cat "$tmp/erro" >&2
    exit 1
  }
  tail -n 1 "$tmp/um.csv" | awk -F, '{ print $(NF-6), $(NF-3), $(NF-2) }' >>"$tmp/$1"
}

for i in "${!comandos[@]}"; do roda "$i" && : >"$tmp/$i"; done # warm-up, not kept
for _ in $(seq "$rodadas"); do
  for i in $(shuf -i 0-$((${#comandos[@]} - 1))); do roda "$i"; done
done

primeira=""
for i in "${!comandos[@]}"; do
  linha=$(sort -n "$tmp/$i" | awk '{ w[NR] = $1; u += $2; s += $3 }
    END { m = NR % 2 ? w[(NR + 1) / 2] : (w[NR / 2] + w[NR / 2 + 1]) / 2
          printf "%.1f %.1f %.1f", 1000 * m, 1000 * u / NR, 1000 * s / NR }')
  read -r parede usuario sistema <<<"$linha"
  [ -n "$primeira" ] || primeira=$parede
  printf '%-24s wall median %8.1f ms (%.2f of the first)  user mean %7.1f ms  system mean %7.1f ms\n' \
    "${rotulos[$i]}" "$parede" "$(awk -v a="$parede" -v b="$primeira" 'BEGIN { print a / b }')" \
    "$usuario" "$sistema"
done
