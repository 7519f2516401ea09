#!/bin/sh
# Starts a Windows program under Wine the way the tests need it: UTF-8 on the
# Unix side (else non-ASCII arguments are mangled), no debug chatter on
# stderr, and no offer to install Mono or Gecko.
LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" exec wine "$@"
