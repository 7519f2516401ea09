@echo off
rem Exemplo: conta uma palavra num arquivo e usa a contagem.
rem Example: counts a word in a file and uses the count.
rem
rem   exemplo.bat arquivo palavra
if "%~2"=="" (
  echo Uso / usage: exemplo.bat arquivo palavra
  exit /b 1
)

rem The report goes to stderr; 2>nul keeps only our own lines.
"%~dp0quorvex.exe" %1 %2 2>nul
SET NRO=%errorlevel%

echo %~2: %NRO%
IF %NRO% GTR 0 (
  echo Encontrada / found.
) ELSE (
  echo Nao encontrada / not found.
)
exit /b 0
