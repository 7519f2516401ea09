#!/usr/bin/env bash
# End-to-end benchmark: the whole tool against ripgrep, grep and cat on the
# same cached files, in the same hyperfine call, so ratios hold on a noisy
# machine. Prints a table of medians and ratios (quorvex / peer; below 1 means
# quorvex is faster) and checks that every peer found the same count (a
# difference fails the run); then the counting kernel alone (Google
# Benchmark).
#
#   bench/executa.sh                       full run (1 GiB inputs)
#   TAMANHO=268435456 RUNS=3 bench/executa.sh   smaller, quicker
set -euo pipefail
cd "$(dirname "$0")/.."

tools/instala_pacotes.sh cmake make g++ libbenchmark-dev hyperfine ripgrep time util-linux

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null
exe=$PWD/build/bench/quorvex
gera=$PWD/build/bench/bench/gera_dados
tamanho=${TAMANHO:-1073741824}
dados=$PWD/bench/dados
mkdir -p "$dados"
texto=$dados/texto-$tamanho.txt
letras=$dados/letras-$tamanho.txt
pequeno=$dados/pequeno.txt
gera_se_falta() {
  local arq=$1
  shift
  [ -s "$arq" ] || { "$gera" "$@" >"$arq.tmp" && mv "$arq.tmp" "$arq"; }
}
gera_se_falta "$texto" texto "$tamanho"
gera_se_falta "$letras" letra "$tamanho" a
gera_se_falta "$pequeno" texto 1024
# Periodic texts: "abab...", and a 300-byte word of period 10 repeated.
ab=$dados/ab-$tamanho.txt
p300=$dados/p300-$tamanho.txt
trezentos=$(printf 'abcdefghij%.0s' $(seq 30))
[ -s "$ab" ] || { yes ab | tr -d '\n' | head -c "$tamanho" >"$ab.tmp" && mv "$ab.tmp" "$ab"; }
[ -s "$p300" ] || { yes "$trezentos" | tr -d '\n' | head -c "$tamanho" >"$p300.tmp" && mv "$p300.tmp" "$p300"; }
# Near misses: "ab" repeated with one more 'b' every 1001 or 801 bytes.
ab500b=$dados/ab500b-$tamanho.txt
ab400b=$dados/ab400b-$tamanho.txt
[ -s "$ab500b" ] || { yes "$(printf 'ab%.0s' $(seq 500))b" | tr -d '\n' | head -c "$tamanho" >"$ab500b.tmp" && mv "$ab500b.tmp" "$ab500b"; }
[ -s "$ab400b" ] || { yes "$(printf 'ab%.0s' $(seq 400))b" | tr -d '\n' | head -c "$tamanho" >"$ab400b.tmp" && mv "$ab400b.tmp" "$ab400b"; }
# Words with a border in the texts users count them in: indented source
# (two and four spaces), runs of 1 to 60 "a" each ended by a "b", "aab"
# repeated, "ab" repeated with a "c" every 64 KiB, and only "a" with a "b"
# two bytes before the end of every part the tool cuts the file into on this
# machine (so that every part is entered one byte in).
recuado=$dados/recuado-$tamanho.txt
corridas=$dados/corridas-$tamanho.txt
aab=$dados/aab-$tamanho.txt
abc=$dados/ab-c64k-$tamanho.txt
partes=$(( $(nproc) * 16 < 256 ? $(nproc) * 16 : 256 ))
partes=$(( tamanho / 8388608 < partes ? tamanho / 8388608 : partes ))
passo=$(( tamanho / (partes > 0 ? partes : 1) / 65536 * 65536 ))
fim_de_parte=$dados/fim-de-parte-$passo-$tamanho.txt
gera_se_falta "$recuado" recuado "$tamanho"
gera_se_falta "$corridas" corridas "$tamanho"
gera_se_falta "$aab" periodo "$tamanho" aab
gera_se_falta "$abc" periodo "$tamanho" ab 65536 c
gera_se_falta "$fim_de_parte" fim_de_parte "$tamanho" "$passo"
# Words of one repeated byte where users count them: separator lines of 40
# to 80 dashes in prose, zero-padded numbers, tab-indented lines.
separado=$dados/separado-$tamanho.txt
zeros=$dados/zeros-$tamanho.txt
tabs=$dados/tabs-$tamanho.txt
# Words of 9 to 16 bytes whose matches are dense: a date on most lines of
# a log, a number among zero-padded ones.
registro=$dados/registro-$tamanho.txt
gera_se_falta "$registro" registro "$tamanho"
gera_se_falta "$separado" separado "$tamanho"
gera_se_falta "$zeros" zeros "$tamanho"
gera_se_falta "$tabs" tabs "$tamanho"
# The empty word on text that is not UTF-8, or only nearly: Windows-1252
# prose, random bytes, all 0x80, ASCII with a stray byte every 64 bytes and
# every KiB.
latin1=$dados/latin1-$tamanho.txt
aleatorio=$dados/aleatorio-$tamanho.txt
oitenta=$dados/oitenta-$tamanho.txt
perdido64=$dados/perdido64-$tamanho.txt
perdido1k=$dados/perdido1k-$tamanho.txt
gera_se_falta "$latin1" latin1 "$tamanho"
gera_se_falta "$aleatorio" aleatorio "$tamanho"
gera_se_falta "$oitenta" letra "$tamanho" $'\x80'
gera_se_falta "$perdido64" perdido "$tamanho" 64
gera_se_falta "$perdido1k" perdido "$tamanho" 1024
# Valid UTF-8 whose leads restrict the second byte: prose with emoji.
emoji=$dados/emoji-$tamanho.txt
gera_se_falta "$emoji" emoji "$tamanho"
cat "$texto" "$letras" "$ab" "$p300" "$ab500b" "$ab400b" >/dev/null # into the page cache

runs=${RUNS:-5}
resultados=$(mktemp -d)
trap 'rm -rf "$resultados"' EXIT

longa=$(printf 'a%.0s' $(seq 33000))b$(printf 'a%.0s' $(seq 33000))
quinhentos=$(printf 'a%.0s' $(seq 500))

conta_quorvex() { { "$exe" "$1" "$2" 2>&1 >/dev/null || true; } | sed -n 's/^Encontrada(s) \([0-9]*\) .*/\1/p'; }

# Single-quotes a word for hyperfine's own word splitting (-N: no shell, so
# start-up is not drowned in a shell's).
q() { printf "'%s'" "${1//\'/\'\\\'\'}"; }

# mede NOME ARQUIVO PALAVRA [PARES...]: PARES among rg grep cat wc. With
# PREFIXO set (e.g. "taskset -c 0"), every command runs under it; with FRIO=1
# the page cache is dropped before each run.
mede() {
  local nome=$1 arq=$2 palavra=$3
  shift 3
  local p=${PREFIXO:+$PREFIXO }
  local cmds=(-n quorvex "$p$exe $arq $(q "$palavra")")
  local esperado
  esperado=$(conta_quorvex "$arq" "$palavra")
  for par in "$@"; do
    local n=""
    case $par in
    rg)
      cmds+=(-n rg "${p}rg --count-matches -F --no-mmap -e $(q "$palavra") $arq")
      n=$(rg --count-matches -F --no-mmap -e "$palavra" "$arq" || echo 0)
      ;;
    grep)
      cmds+=(-n grep "sh -c $(q "grep -oF -e $(q "$palavra") $arq | wc -l")")
      n=$({ grep -oF -e "$palavra" "$arq" || true; } | wc -l)
      ;;
    cat) cmds+=(-n cat "${p}cat $arq") ;;
    wc)
      cmds+=(-n "wc -m" "env LC_ALL=C.UTF-8 wc -m $arq")
      n=$(($(LC_ALL=C.UTF-8 wc -m <"$arq") + 1)) # the empty word counts characters + 1
      ;;
    esac
    if [ -n "$n" ] && [ "$n" != "$esperado" ]; then
      echo "COUNT MISMATCH in $nome: quorvex $esperado, $par $n" >&2
      exit 1
    fi
  done
  local opcoes=(-N --warmup 1 --runs "$runs")
  [ "${FRIO:-0}" = 1 ] && opcoes=(--prepare "$frio" --runs "$runs_frio")
  hyperfine "${opcoes[@]}" -i --style none --export-csv "$resultados/$nome.csv" \
    "${cmds[@]}" >/dev/null 2>"$resultados/hyperfine.err" || {
    cat "$resultados/hyperfine.err" >&2
    exit 1
  }
  echo "$nome $esperado" >>"$resultados/contagens"
}

tam_h=$(numfmt --to=iec "$tamanho")
mede "rare 8-byte word, text $tam_h" "$texto" xilofone rg grep cat
mede "frequent 2-byte word" "$texto" de rg grep cat
mede "frequent 1-byte word" "$texto" e rg grep cat
mede "frequent 3-byte UTF-8 word" "$texto" ão rg grep cat
mede "empty word (characters)" "$texto" "" wc cat
cat "$latin1" "$aleatorio" "$oitenta" "$perdido64" "$perdido1k" >/dev/null
mede "empty word, Windows-1252 prose" "$latin1" "" cat
mede "empty word, random bytes" "$aleatorio" "" cat
mede "empty word, all 0x80" "$oitenta" "" cat
mede "empty word, stray byte every 64 B" "$perdido64" "" cat
mede "empty word, stray byte every KiB" "$perdido1k" "" cat
cat "$emoji" >/dev/null
mede "empty word, prose with emoji" "$emoji" "" cat
PREFIXO="taskset -c 0" mede "empty word, Windows-1252, one core" "$latin1" "" cat
mede "aa in only a, $tam_h" "$letras" aa rg grep cat
mede "a^500 b a^500 in only a" "$letras" "${quinhentos}b$quinhentos" rg grep cat
mede "66 KiB word in only a" "$letras" "$longa" rg cat
mede "aaa in only a" "$letras" aaa rg grep cat
mede "aab in only a" "$letras" aab rg grep cat
mede "aba in abab..." "$ab" aba rg grep cat
mede "abab in abab..." "$ab" abab rg grep cat
mede "300-byte word in its repetition" "$p300" "$trezentos" rg cat
PREFIXO="taskset -c 0" mede "aaa in only a, one core" "$letras" aaa cat
mede "common first and last bytes" "$texto" "e de e" rg grep cat
mede "start-up, 1 KiB file" "$pequeno" melancia rg cat
PREFIXO="taskset -c 0" mede "rare word, one core" "$texto" xilofone rg cat
# Near misses: a false candidate at every other start for the pair.
ab20b=$(printf 'ab%.0s' $(seq 20))b
for prefixo in "" "taskset -c 0"; do
  nucleos=${prefixo:+, one core}
  PREFIXO=$prefixo mede "near miss in (ab)^500 b$nucleos" "$ab500b" aaabababababababababa cat
  PREFIXO=$prefixo mede "near miss in (ab)^400 b$nucleos" "$ab400b" babababababababababaa cat
  PREFIXO=$prefixo mede "(ab)^20 b in abab...$nucleos" "$ab" "$ab20b" cat
  # Words with a border in runs.
  cat "$recuado" "$corridas" "$aab" "$abc" "$fim_de_parte" >/dev/null
  PREFIXO=$prefixo mede "two spaces, indented text$nucleos" "$recuado" "  " cat
  PREFIXO=$prefixo mede "four spaces, indented text$nucleos" "$recuado" "    " cat
  PREFIXO=$prefixo mede "aa in runs of 1-60 a$nucleos" "$corridas" aa cat
  PREFIXO=$prefixo mede "aba in aab...$nucleos" "$aab" aba cat
  PREFIXO=$prefixo mede "aba in ab..., c per 64 KiB$nucleos" "$abc" aba cat
  PREFIXO=$prefixo mede "aa, b before each part end$nucleos" "$fim_de_parte" aa cat
  # Words of one repeated byte.
  cat "$separado" "$zeros" "$tabs" >/dev/null
  PREFIXO=$prefixo mede "two dashes, prose with separator lines$nucleos" "$separado" "--" cat
  PREFIXO=$prefixo mede "40 dashes, prose with separator lines$nucleos" "$separado" \
    "$(printf -- '-%.0s' $(seq 40))" cat
  PREFIXO=$prefixo mede "0000 in zero-padded numbers$nucleos" "$zeros" 0000 cat
  PREFIXO=$prefixo mede "two tabs, tab-indented text$nucleos" "$tabs" "$(printf '\t\t')" cat
  # Longer words whose matches are dense.
  cat "$registro" >/dev/null
  PREFIXO=$prefixo mede "date in log lines$nucleos" "$registro" 2026-12-16 cat
  PREFIXO=$prefixo mede "user name in log lines$nucleos" "$registro" "usuario joao" cat
  PREFIXO=$prefixo mede "18-byte user name in log lines$nucleos" "$registro" "usuario joao.silva" cat
  PREFIXO=$prefixo mede "a^20 b in runs of 1-60 a$nucleos" "$corridas" "$(printf 'a%.0s' $(seq 20))b" cat
  PREFIXO=$prefixo mede "0000000001 in zero-padded numbers$nucleos" "$zeros" 0000000001 cat
done
# Near misses made for the wide plan: its compared bytes planted in random
# "a"/"b" as densely as they fit, for a word it verifies (21 bytes) and a
# longer one; and text of period 20, past the periods the plan breaks, with a
# 600-byte word of it whose odd byte lies where no plan looks (Two-Way's);
# and the worst we know: a word of period 5, its plan planted 15 bytes or
# more apart with random letters between (docs/desempenho.md).
plantada21=abbabaabbbababbabbaab
plantada65=bbabaaaabbabaaaabbabaaabaaaaaaaabbaaaabbabbaababbababbbbbabbaabab
vinte=kdjeuwyqpcmvnzbxlgto
em_vinte=$(printf "$vinte%.0s" $(seq 30))
em_vinte=${em_vinte:0:590}p${em_vinte:591}
plantado21=$dados/plantado21-$tamanho.txt
plantado65=$dados/plantado65-$tamanho.txt
p20=$dados/p20-$tamanho.txt
periodica65=$(printf 'abbab%.0s' $(seq 13))
plantado_p5=$dados/plantado-p5-$tamanho.txt
gera_se_falta "$plantado21" plantado "$tamanho" "$plantada21"
gera_se_falta "$plantado65" plantado "$tamanho" "$plantada65"
gera_se_falta "$p20" periodo "$tamanho" "$vinte"
gera_se_falta "$plantado_p5" plantado "$tamanho" "$periodica65" 15
cat "$plantado21" "$plantado65" "$p20" "$plantado_p5" >/dev/null
for prefixo in "" "taskset -c 0"; do
  nucleos=${prefixo:+, one core}
  PREFIXO=$prefixo mede "planted near misses, 21-byte word$nucleos" "$plantado21" "$plantada21" cat
  PREFIXO=$prefixo mede "planted near misses, 65-byte word$nucleos" "$plantado65" "$plantada65" cat
  PREFIXO=$prefixo mede "600-byte near miss in period 20$nucleos" "$p20" "$em_vinte" cat
  PREFIXO=$prefixo mede "(abbab)^13, planted 15+ apart$nucleos" "$plantado_p5" "$periodica65" cat
done
# Cold: the file comes from the disk. Dropping the page cache needs root.
frio="sh -c 'sync; echo 3 > /proc/sys/vm/drop_caches'"
runs_frio=${RUNS_FRIO:-3}
if [ -w /proc/sys/vm/drop_caches ]; then
  FRIO=1 mede "rare word, cold file" "$texto" xilofone rg cat
  cat "$texto" "$letras" >/dev/null
else
  echo "cold-file row skipped: dropping the page cache needs root" >&2
fi

printf '\n%-40s %12s %10s %10s %10s %10s %14s\n' case count quorvex "vs rg" "vs grep" "vs cat" "sd q / sd cat"
while read -r linha; do
  nome=${linha% *}
  n=${linha##* }
  awk -F, -v nome="$nome" -v n="$n" '
    NR > 1 { med[$1] = $4; sd[$1] = $3 }
    END {
      q = med["quorvex"]
      r = ("rg" in med) ? sprintf("%.2f", q / med["rg"]) : "-"
      g = ("grep" in med) ? sprintf("%.2f", q / med["grep"]) : "-"
      c = ("cat" in med) ? sprintf("%.2f", q / med["cat"]) : "-"
      if ("wc -m" in med) g = sprintf("%.2f (wc -m)", q / med["wc -m"])
      d = ("cat" in sd && sd["cat"] > 0) ? sprintf("%.2f", sd["quorvex"] / sd["cat"]) : "-"
      printf "%-40s %12s %9.3fs %10s %10s %10s %14s\n", nome, n, q, r, g, c, d
    }' "$resultados/$nome.csv"
done <"$resultados/contagens"
echo
echo "Medians of $runs runs after one warm-up (cold: $runs_frio runs, page cache dropped before"
echo "each); ratios are quorvex's median over the peer's."
# Peak memory of whole runs: a 1 GiB file, and a 4 GiB sparse one.
esparso=$dados/esparso-4g
[ -e "$esparso" ] || truncate -s 4G "$esparso"
for arq in "$texto" "$esparso"; do
  kb=$({ /usr/bin/time -f %M "$exe" "$arq" xilofone 2>&1 >/dev/null || true; } | tail -n 1)
  echo "Peak RSS, $(numfmt --to=iec "$(stat -c %s "$arq")") file: $kb KB"
done
# The costliest word for memory: 127 KiB with a border, over text where
# every part repeats it. (At 1, 32 and 256 reported processors, the test
# MemoriaNativa.PeakResidentMemoryIsBounded in teste_leitor measures it.)
maior=$(printf 'a%.0s' $(seq 130000))
kb=$({ /usr/bin/time -f %M "$exe" "$letras" "$maior" 2>&1 >/dev/null || true; } | tail -n 1)
echo "Peak RSS, 127 KiB word with a border in only a: $kb KB"
echo "Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"

# The counting kernel alone, data already in memory; glibc's memchr over the
# same buffer is the peer (one plain read of it). NUCLEO=0 skips this part.
if [ "${NUCLEO:-1}" = 1 ]; then
  echo
  echo "Counting kernel (Google Benchmark, medians of 3; bytes_per_second is the figure):"
  "$PWD/build/bench/bench/bench_busca" --benchmark_filter="${FILTRO_NUCLEO:-memchr|nivel:[23]|duas_vias}" \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null |
    grep -E '^Benchmark|_median'
fi
