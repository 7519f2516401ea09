@echo off
rem How a batch file starts the tool from its own folder, and a word with a
rem quote in it. The program's name may be quoted in parts: "%~dp0" ends in
rem a backslash right before its closing quote. Inside quotes, a doubled
rem quote is one quote and the quoted part goes on. aspas.txt holds a"b
rem three times, and a"b c twice.
"%~dp0"quorvex.exe frutas.txt melancia 2>nul
echo "%%~dp0"quorvex.exe: %errorlevel%
"%~dp0quorvex.exe" frutas.txt melancia 2>nul
echo "%%~dp0quorvex.exe": %errorlevel%
"%~dp0"quorvex.exe aspas.txt "a""b" 2>erro.txt
echo "a""b": %errorlevel%
find "Palavra pesquisar: " <erro.txt
quorvex aspas.txt "a""b c" 2>erro.txt
echo "a""b c": %errorlevel%
find "Palavra pesquisar: " <erro.txt
rem The C runtime's escape, for callers that build command lines that way.
rem cmd itself knows no escape: its quote runs to the end of the line, so
rem nothing may follow (the report goes to the batch file's stderr).
quorvex aspas.txt a\"b
echo a\"b: %errorlevel%
exit /b 0
