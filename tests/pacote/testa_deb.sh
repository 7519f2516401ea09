#!/usr/bin/env bash
# Checks the Debian package that tools/empacota.sh builds: lintian finds no
# error and no warning (its informational tags are shown), the package holds
# what `cmake --install` installs, under /usr, its dependencies were computed
# from the shared libraries the program uses, and its version is the
# project's and the changelog's.
#
#   testa_deb.sh PACOTE.deb VERSION CHANGELOG
set -u
deb=${1:?usage: testa_deb.sh PACOTE.deb VERSION CHANGELOG}
versao=${2:?usage: testa_deb.sh PACOTE.deb VERSION CHANGELOG}
changelog=${3:?usage: testa_deb.sh PACOTE.deb VERSION CHANGELOG}
command -v lintian >/dev/null || { echo "skip: no lintian (tools/instala_pacotes.sh lintian)"; exit 77; }
command -v dpkg-parsechangelog >/dev/null || { echo "skip: no dpkg-parsechangelog (dpkg-dev)"; exit 77; }
[ -f "$deb" ] || { echo "FAIL no package at $deb (tools/empacota.sh builds it)"; exit 1; }

# shellcheck source=comum.sh
. "$(dirname "$0")/comum.sh"

# Lintian warns on standard error when run as root; that is no finding.
achados=$(lintian --fail-on error,warning --display-info --pedantic "$deb" 2>/dev/null)
status=$?
echo "lintian:"
sed 's/^/  /' <<<"${achados:-(nothing)}"
[ $status = 0 ] && ! grep -q '^[EW]:' <<<"$achados"
confere "lintian: no error, no warning" $? "status $status"

[ "$(basename "$deb")" = "quorvex_${versao}_amd64.deb" ]
confere "named quorvex_${versao}_amd64.deb" $? "$(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Version)" = "$versao" ] &&
  [ "$(dpkg-parsechangelog -l "$changelog" -S Version)" = "$versao" ]
confere "version $versao in the package and at the top of the changelog" $? \
  "package $(dpkg-deb -f "$deb" Version), changelog $(dpkg-parsechangelog -l "$changelog" -S Version)"

esperado='./usr/bin/quorvex
./usr/share/doc/quorvex/README.md.gz
./usr/share/doc/quorvex/changelog.gz
./usr/share/doc/quorvex/copyright
./usr/share/man/man1/quorvex.1.gz'
obtido=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort)
[ "$obtido" = "$esperado" ]
confere "the program, its page and its documents under /usr" $? $'\n'"$obtido"

depende=$(dpkg-deb -f "$deb" Depends)
grep -q 'libc6 (>= ' <<<"$depende" && grep -q 'libstdc++6 (>= ' <<<"$depende"
confere "Depends computed from the shared libraries" $? "$depende"
[ "$(dpkg-deb -f "$deb" Section)" = utils ]
confere "section utils" $? "$(dpkg-deb -f "$deb" Section)"

[ $falhas -eq 0 ]
