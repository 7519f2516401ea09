#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time (FUZZ_SECONDS, default 60)
# from the committed seeds; a crash or a mismatch fails the run and leaves
# the input that caused it in build/fuzz/falhas/.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${FUZZ_SECONDS:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

falhas=$PWD/build/fuzz/falhas
mkdir -p "$falhas"
status=0
for alvo in build/fuzz/fuzz/fuzz_*; do
  nome=$(basename "$alvo")
  sementes=$PWD/fuzz/corpus/${nome#fuzz_}
  novo=$(mktemp -d)
  echo "== $nome, ${segundos}s"
  if "$PWD/$alvo" -max_total_time="$segundos" -print_final_stats=1 -artifact_prefix="$falhas/$nome-" \
    "$novo" "$sementes" >"$falhas/$nome.log" 2>&1; then
    grep -E '^stat::number_of_executed_units' "$falhas/$nome.log" || true
  else
    echo "FAILED: $nome (see $falhas/$nome.log)"
    tail -n 30 "$falhas/$nome.log"
    status=1
  fi
  rm -rf "$novo"
done
exit $status
