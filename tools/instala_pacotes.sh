#!/usr/bin/env bash
# Installs the Debian packages named on the command line that are not
# installed yet, and nothing else: on a machine that has them all it only
# asks dpkg. As root it runs apt-get (after an update); otherwise it prints
# the exact command to run and fails, since it cannot install them itself.
#
#   tools/instala_pacotes.sh PACOTE...
set -euo pipefail

faltam=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltam+=("$p")
done
[ ${#faltam[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null; then
  echo "Missing packages (Debian names): ${faltam[*]}; install them with your system's package manager." >&2
  exit 1
fi
if [ "$(id -u)" != 0 ]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${faltam[*]}" >&2
  exit 1
fi
echo "Installing: ${faltam[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another apt-get (an unattended upgrade, a second run) may hold the lock:
# wait for it rather than fail.
apt-get -o DPkg::Lock::Timeout=600 update -qq
apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${faltam[@]}" >/dev/null
