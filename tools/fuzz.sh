#!/usr/bin/env bash
# Replays every libFuzzer target's committed corpus (CTest), then runs each
# for a bounded time (FUZZ_SECONDS, default 60) from those seeds; a crash or
# a mismatch fails the run and leaves the input that caused it in
# build/fuzz/falhas/. Add such an input to fuzz/corpus/<target> once it is
# fixed, and the replay keeps trying it.
set -euo pipefail
cd "$(dirname "$0")/.."
segundos=${FUZZ_SECONDS:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

status=0
echo "== the committed corpora, once"
ctest --test-dir build/fuzz -j "$(nproc)" --output-on-failure || status=1

falhas=$PWD/build/fuzz/falhas
mkdir -p "$falhas"
for alvo in build/fuzz/fuzz/fuzz_*; do
  nome=$(basename "$alvo")
  sementes=$PWD/fuzz/corpus/${nome#fuzz_}
  novo=$(mktemp -d --tmpdir quorvex-fuzz-XXXXXX)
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
