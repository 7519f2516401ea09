@echo off
rem NUL reads as empty: the empty word counts its characters plus one, so a
rem status of 1 shows the device was read to its end and counted.
quorvex nul "" 2>nul
echo nul: %errorlevel%
exit /b 0
