@echo off
rem %1 is a relative directory path of more than 260 characters; the host
rem refuses such names unless they reach it in the \\?\ form. %2 is its
rem last level.
quorvex %1\longo.txt fim 2>nul
echo relativo: %errorlevel%
quorvex "%CD%\%~1\longo.txt" fim 2>nul
echo absoluto: %errorlevel%
quorvex "%CD%\%~1\.\..\%~2\LONGO.TXT" fim 2>nul
echo com pontos: %errorlevel%
quorvex "%CD%/%~1/longo.txt" fim 2>nul
echo barras: %errorlevel%
quorvex %1\nada.txt fim 2>nul
echo  inexistente: %errorlevel%
exit /b 0
