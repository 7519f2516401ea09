#!/usr/bin/env bash
# Installs a build with `cmake --install` under a new prefix and checks that
# it holds the program, its manual page and its documentation, and nothing
# else; that the page is the build's and that the installed program runs.
#
#   testa_instalacao.sh BUILD_DIR
set -u
build=${1:?usage: testa_instalacao.sh BUILD_DIR}
prefixo=$(mktemp -d --tmpdir quorvex-instalacao-XXXXXX)
trap 'rm -rf "$prefixo"' EXIT

# shellcheck source=comum.sh
. "$(dirname "$0")/comum.sh"

saida=$(cmake --install "$build" --prefix "$prefixo" 2>&1)
confere "cmake --install succeeds" $? "$saida"

esperado='bin/quorvex
share/doc/quorvex/README.md.gz
share/doc/quorvex/changelog.gz
share/doc/quorvex/copyright
share/man/man1/quorvex.1.gz'
obtido=$(cd "$prefixo" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$obtido" = "$esperado" ]
confere "the program, its page and its documents, nothing else" $? $'\n'"$obtido"

[ -x "$prefixo/bin/quorvex" ] && ! find "$prefixo" -type f -perm /022 | grep -q .
confere "the program is executable, nothing is writable by others" $? \
  "$(find "$prefixo" -type f -printf '%m %P\n')"

gzip -dc "$prefixo/share/man/man1/quorvex.1.gz" | cmp -s - "$build/quorvex.1"
confere "the installed page is the build's" $? "differs from $build/quorvex.1"

printf 'x melancia y melancia' >"$prefixo/Frutas.txt"
resultado=$(cd "$prefixo" && bin/quorvex frutas.txt melancia 2>&1)
status=$?
grep -qx 'Encontrada(s) 2 ocorrencia(s) de melancia' <<<"$resultado" && [ $status = 2 ]
confere "the installed program counts" $? "status $status: $resultado"

[ $falhas -eq 0 ]
