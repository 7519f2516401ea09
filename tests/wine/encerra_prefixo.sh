#!/usr/bin/env bash
# Ends the Wine session that tests/wine/prepara_prefixo.sh started, once every
# Wine test is done, so nothing is left behind.
set -u
. "$(dirname "$0")/ambiente.sh"
wineserver -k 2>/dev/null
wineserver -w
exit 0
