#!/usr/bin/env bash
# Checks the shipped quorvex.exe as a Windows executable, with the mingw-w64
# binutils: it imports nothing but KERNEL32 and the C runtime, carries no
# debug sections, and has its version information and manifest.
#
#   testa_executavel.sh QUORVEX_EXE VERSION    (VERSION as in 1.0.0)
set -u
exe=${1:?usage: testa_executavel.sh QUORVEX_EXE VERSION}
versao=${2:?usage: testa_executavel.sh QUORVEX_EXE VERSION}
objdump=$(command -v x86_64-w64-mingw32-objdump) || { echo "skip: no x86_64-w64-mingw32-objdump"; exit 77; }
windres=$(command -v x86_64-w64-mingw32-windres) || { echo "skip: no x86_64-w64-mingw32-windres"; exit 77; }

falhas=0 total=0
confere() { # NAME CONDITION-RESULT DETAIL
  total=$((total + 1))
  if [ "$2" = 0 ]; then
    echo "ok   $1"
  else
    echo "FAIL $1: $3"
    falhas=$((falhas + 1))
  fi
}

importes=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u | tr '\n' ' ')
[ "$importes" = "KERNEL32.DLL MSVCRT.DLL " ]
confere "imports only KERNEL32 and msvcrt" $? "imports: $importes"

depuracao=$("$objdump" -h "$exe" | awk '$2 ~ /^\.debug/ {print $2}' | tr '\n' ' ')
[ -z "$depuracao" ]
confere "no debug sections" $? "$depuracao"

recursos=$("$windres" -i "$exe" -O rc 2>&1)
numeros=${versao//./, }
tem() { grep -qF -- "$1" <<<"$recursos"; }
tem " FILEVERSION $numeros, 0" && tem " PRODUCTVERSION $numeros, 0"
confere "numeric file and product version $versao" $? "$(grep -E 'VERSION ' <<<"$recursos")"
tem "VALUE \"FileVersion\", \"$versao\"" && tem "VALUE \"ProductVersion\", \"$versao\""
confere "file and product version strings $versao" $? "$(grep -F Version <<<"$recursos")"
tem 'VALUE "ProductName", "Quorvex"'
confere "product name" $? "$(grep -F ProductName <<<"$recursos")"
# Portuguese (Brazil) strings, with a description of their own.
tem 'BLOCK "041604B0"' && tem 'VALUE "Translation", 0x416, 1200' &&
  grep -qE 'VALUE "FileDescription", L?"Conta .*palavra' <<<"$recursos"
confere "Portuguese file description" $? "$(grep -E 'BLOCK|FileDescription|Translation' <<<"$recursos")"

# The manifest, as windres prints it: each quote doubled.
tem '1 24 /* RT_MANIFEST */'
confere "manifest present" $? "no RT_MANIFEST resource 1"
tem 'requestedExecutionLevel level=""asInvoker""'
confere "manifest: asInvoker" $? "no asInvoker"
tem 'supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""'
confere "manifest: Windows 10 and 11" $? "no supportedOS for Windows 10/11"
grep -qE '<longPathAware[^>]*>true</longPathAware>' <<<"$recursos"
confere "manifest: long paths" $? "no longPathAware true"

echo "$((total - falhas)) passed, $falhas failed"
[ $falhas -eq 0 ]
