@echo off
rem Exemplo: conta uma palavra num arquivo e usa a contagem.
rem Example: counts a word in a file and uses the count.
rem
rem   exemplo.bat arquivo palavra
rem
rem The word is data, never part of a command: it is read into a variable
rem while delayed expansion is off (so ! ^ & | < > % in it stay as they are)
rem and used only as !PALAVRA!, which cmd expands after it has parsed the
rem line. The line ECHO prints starts with a quote, so a word such as /? or
rem OFF is printed, not taken as an option.
setlocal DisableDelayedExpansion
set "ARQUIVO=%~1"
set "PALAVRA=%~2"
setlocal EnableDelayedExpansion
if not defined PALAVRA (
  echo Uso / usage: exemplo.bat arquivo palavra
  exit /b 1
)

rem The report goes to stderr; 2>nul keeps only our own lines. (A quote
rem inside the word ends the quoted argument: the program then receives the
rem word as the host splits that command line.)
"%~dp0quorvex.exe" "!ARQUIVO!" "!PALAVRA!" 2>nul
SET NRO=%errorlevel%

rem ERRORLEVEL holds the count's low 32 bits as a signed number: counts of
rem 2^31 and more show as negative numbers, exact multiples of 2^32 as 0,
rem and a count of 259 may show as 0 (it is also the "still running" code).
rem NEQ 0 is right for every level it can show; GTR 0 would miss the
rem negative ones. The report's result line always has the exact count.
echo "!PALAVRA!": !NRO!
IF !NRO! NEQ 0 (
  echo Encontrada / found.
) ELSE (
  echo Nao encontrada / not found.
)
exit /b 0
