#!/usr/bin/env bash
# Checks the manual page: groff formats it without a single warning, man
# renders it with nothing on standard error, and every line the program
# prints before it reads a file (the banner and the argument error) appears
# in the rendered page as the program prints it.
#
#   testa_manual.sh QUORVEX QUORVEX_1    (the program and the built page)
set -u
quorvex=${1:?usage: testa_manual.sh QUORVEX QUORVEX_1}
pagina=${2:?usage: testa_manual.sh QUORVEX QUORVEX_1}
command -v groff >/dev/null || { echo "skip: no groff (tools/instala_pacotes.sh man-db)"; exit 77; }
command -v man >/dev/null || { echo "skip: no man (tools/instala_pacotes.sh man-db)"; exit 77; }
export LC_ALL=C.UTF-8 MANWIDTH=80

# shellcheck source=comum.sh
. "$(dirname "$0")/comum.sh"

avisos=$(groff -ww -z -man "$pagina" 2>&1)
[ -z "$avisos" ]
confere "groff -ww finds nothing to warn about" $? "$avisos"

avisos=$(man --warnings -l "$pagina" 2>&1 >/dev/null)
texto=$(man -l "$pagina" 2>/dev/null)
[ -z "$avisos" ] && [ -n "$texto" ]
confere "man renders it without warnings" $? "$avisos"

# Lines compared without the indentation and trailing blanks.
aparado=$(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' <<<"$texto")
while IFS= read -r linha; do
  linha=$(sed 's/[[:space:]]*$//' <<<"$linha")
  [ -n "$linha" ] || continue
  grep -qxF -- "$linha" <<<"$aparado"
  confere "the page shows: $linha" $? "not in the rendered page"
done < <("$quorvex" 2>&1)

[ $falhas -eq 0 ]
