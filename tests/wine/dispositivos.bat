@echo off
rem Device names: none may hang the batch. A port is opened but not read
rem (or cannot be opened where the machine has none); NUL reads as empty.
quorvex com1 x 2>nul
echo  com1: %errorlevel%
quorvex aux.txt x 2>nul
echo  aux: %errorlevel%
quorvex nul x 2>nul
echo nul: %errorlevel%
exit /b 0
