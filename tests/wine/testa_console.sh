#!/usr/bin/env bash
# Runs the Windows build in a real console (Wine inside a tmux pane) and
# checks that the banner's accented words appear as characters on screen:
# written as raw UTF-8 bytes they would show as code-page garbage instead.
# Also checks that a redirected stream gets the UTF-8 bytes unchanged.
#
#   testa_console.sh QUORVEX_EXE        exit 77 (skipped) without tmux
set -u

exe=${1:?usage: testa_console.sh QUORVEX_EXE}
command -v tmux >/dev/null || { echo "tmux not found: skipped"; exit 77; }
. "$(dirname "$0")/ambiente.sh"

dir=$(mktemp -d --tmpdir quorvex-console-XXXXXX)
# A tmux server of our own, so that ending it touches nothing else.
socket="quorvex-console-$$"
termina() {
  tmux -L "$socket" kill-server 2>/dev/null
  tmux -L "$socket-longa" kill-server 2>/dev/null
  rm -rf "$dir"
}
trap termina EXIT

printf 'maçã maçã pera maçã' >"$dir/frutas.txt"
falhas=0
falha() { echo "FAIL: $*"; falhas=$((falhas + 1)); }

tmux -L "$socket" new-session -d -x 200 -y 50 -c "$dir" \
  "'$wine' '$exe' frutas.txt maçã; echo FIM-\$?; sleep 60"
tela=""
for _ in $(seq 1 120); do
  tela=$(tmux -L "$socket" capture-pane -p -J)
  [[ $tela == *FIM-* ]] && break
  sleep 0.5
done
echo "--- screen:"
echo "$tela"
echo "---"
[[ $tela == *FIM-* ]] || falha "the program did not finish within 60 s"
[[ $tela == *"FIM-3"* ]] || falha "exit status is not the count 3"
[[ $tela == *"NÃO procura maiusculas"* ]] || falha "NÃO is not shown as such"
[[ $tela == *"após chamar o programa"* ]] || falha "após is not shown as such"
[[ $tela == *"Palavra pesquisar: maçã"* ]] || falha "the non-ASCII word is not echoed as such"

# A text longer than what the program converts on its stack (a word of 1600
# characters, echoed twice) comes out whole, every character in place; the
# console breaks it into lines of the pane's width.
# A server of its own: a new session on the first one's socket, started as
# that server is ending, could show the first run's screen instead.
longa=$(printf 'ção€%.0s' $(seq 400))
tmux -L "$socket-longa" new-session -d -x 200 -y 50 -c "$dir" \
  "'$wine' '$exe' frutas.txt '$longa'; echo FIM-\$?; sleep 60"
tela=""
for _ in $(seq 1 120); do
  tela=$(tmux -L "$socket-longa" capture-pane -p -J)
  [[ $tela == *FIM-* ]] && break
  sleep 0.5
done
junta=$(printf '%s' "$tela" | tr -d '\n')
[[ $junta == *"Palavra pesquisar: $longa"* ]] || falha "a long word is not echoed whole on the console"
[[ $junta == *"ocorrencia(s) de $longa"* ]] || falha "a long word is not shown whole in the result"

# Off the console, the same texts are the UTF-8 bytes the program holds.
(cd "$dir" && "$wine" "$exe" frutas.txt maçã >/dev/null 2>erro.txt)
rc=$?
[ $rc -eq 3 ] || falha "redirected run exited with $rc, not 3"
grep -q "NÃO procura" "$dir/erro.txt" || falha "redirected stderr lacks the UTF-8 bytes of NÃO"
grep -q "Palavra pesquisar: maçã" "$dir/erro.txt" || falha "redirected stderr lacks the word in UTF-8"
! grep -q $'\r' "$dir/erro.txt" || falha "redirected stderr has CR bytes the program never wrote"

[ $falhas -eq 0 ] && echo "console: ok"
[ $falhas -eq 0 ]
