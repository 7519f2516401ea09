#!/bin/sh
# Starts a Windows program under Wine the way the tests need it.
. "$(dirname "$0")/ambiente.sh"
exec "$wine" "$@"
