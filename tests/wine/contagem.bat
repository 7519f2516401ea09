@echo off
rem The count comes back in ERRORLEVEL; the tool's banner tells users to save
rem it with SET NRO=%errorlevel% right after the call, so that is what we do.
quorvex frutas.txt melancia 2>nul
SET NRO=%errorlevel%
echo frutas: %NRO%

rem Above 255 and above 65535: the whole 32-bit status reaches ERRORLEVEL.
quorvex muitas.txt ab 2>nul
SET NRO=%errorlevel%
echo muitas: %NRO%

rem IF ERRORLEVEL n holds for any level of n or more.
quorvex frutas.txt melancia 2>nul
IF ERRORLEVEL 5 (echo nivel: 5 ou mais) ELSE IF ERRORLEVEL 4 (echo nivel: 4) ELSE echo nivel: menos de 4
quorvex frutas.txt abacaxi 2>nul
IF ERRORLEVEL 2 (echo nivel: 2 ou mais) ELSE IF ERRORLEVEL 1 (echo nivel: 1) ELSE echo nivel: 0

rem 259 is also STILL_ACTIVE, the "still running" code: the status stays the
rem count, but cmd may show it as 0 (Wine's cmd always does), so the count is
rem read from the tool's own result line. The status itself is checked by the
rem end-to-end table, whose runs under Wine see its low 8 bits.
quorvex z259.txt z 2>erro.txt
SET NRO=%errorlevel%
find "Encontrada(s) " <erro.txt
echo 259: %NRO%

rem A wrong number of arguments leaves 0, even after a non-zero level.
quorvex frutas.txt melancia 2>nul
quorvex frutas.txt 2>nul
echo sem palavra: %errorlevel%
quorvex frutas.txt melancia 2>nul
quorvex 2>nul
echo sem argumentos: %errorlevel%
quorvex frutas.txt melancia 2>nul
quorvex frutas.txt melancia demais 2>nul
echo argumento a mais: %errorlevel%

rem A missing file or a directory counts nothing; the host's reason goes to
rem standard output, after the tool's own notice on standard error.
quorvex nada.txt melancia 2>nul
echo  inexistente: %errorlevel%
quorvex pasta melancia 2>nul
echo  pasta: %errorlevel%
exit /b 0
