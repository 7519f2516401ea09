@echo off
rem The shipped example with words that are also batch syntax. Each call is
rem a fresh cmd, as when a user types the line at the prompt; inside quotes
rem the caller's cmd passes the word on unchanged. %% is one percent sign
rem here, in this batch file.
rem
rem Two lines differ from what Windows' own cmd prints, and the expected
rem output records this Wine's: Wine's cmd expands % signs again inside the
rem text %~2 brought in (100%% arrives as 100) and expands !...! again inside
rem the value of !PALAVRA! (!x! becomes empty, counted as the empty word).
rem Windows expands each once, so there the words print as they are.
cmd /c exemplo.bat simbolos.txt "a&b"
cmd /c exemplo.bat simbolos.txt "a|b"
cmd /c exemplo.bat simbolos.txt "<x>"
cmd /c exemplo.bat simbolos.txt "x^y"
cmd /c exemplo.bat simbolos.txt "100%%"
cmd /c exemplo.bat simbolos.txt "!x!"
cmd /c exemplo.bat simbolos.txt "/?"
cmd /c exemplo.bat simbolos.txt "off"
cmd /c exemplo.bat simbolos.txt "a & b"
cmd /c exemplo.bat simbolos.txt nada
rem Had the word run as a command, this file would exist.
if exist b echo b was created
exit /b 0
