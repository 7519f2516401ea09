@echo off
rem The shipped example with words that are also batch syntax. Each call is
rem a fresh cmd, as when a user types the line at the prompt; inside quotes
rem the caller's cmd passes the word on unchanged. %% is one percent sign
rem here, in this batch file. Each word occurs in simbolos.txt a number of
rem times that differs from what cmd would hand on if it ran or split the
rem word (a&b twice, a alone many times), so the count shows what arrived.
setlocal DisableDelayedExpansion
cmd /c exemplo.bat simbolos.txt "a&b"
cmd /c exemplo.bat simbolos.txt "a|b"
cmd /c exemplo.bat simbolos.txt "<x>"
cmd /c exemplo.bat simbolos.txt "x^y"
cmd /c exemplo.bat simbolos.txt "/?"
cmd /c exemplo.bat simbolos.txt "off"
cmd /c exemplo.bat simbolos.txt "a & b"
rem Spaces around a word are part of it, the way to count a whole word:
rem " de " occurs twice, "de" three times (once inside "cidade").
cmd /c exemplo.bat simbolos.txt " de "
cmd /c exemplo.bat simbolos.txt nada
rem Had the word run as a command, this file would exist.
if exist b echo b was created

rem 100% and !x! are not sent through exemplo.bat here: Wine's cmd expands %
rem signs again inside the text %~2 brought in (100% arrives as 100) and
rem !...! again inside the value of !PALAVRA! (!x! as nothing), so that would
rem test Wine's cmd, not the tool; Windows' own cmd expands each once. Written
rem on the tool's own command line, which both expand once, they reach it as
rem they are, and its echo and result lines show what it searched for and
rem found: 100% is in the file once and 100 three times, !x! once and x
rem three times.
quorvex simbolos.txt "100%%" 2>erro.txt
echo "100%%": %errorlevel%
find "Palavra pesquisar: " <erro.txt
find "Encontrada(s) " <erro.txt
quorvex simbolos.txt "!x!" 2>erro.txt
echo "!x!": %errorlevel%
find "Palavra pesquisar: " <erro.txt
find "Encontrada(s) " <erro.txt
exit /b 0
