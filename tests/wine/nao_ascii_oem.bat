@echo off
rem Written in the OEM code page, as cmd reads a batch file by default: 0x82
rem is e-acute and 0x87 c-cedilla in code pages 437 and 850 alike. cmd hands
rem the names on in UTF-16 and the tool must turn them into the same UTF-8
rem bytes the file holds.
quorvex caf‚.txt pre‡o 2>nul
echo oem: %errorlevel%
quorvex CAF.TXT pre‡o 2>nul
echo oem caixa alta: %errorlevel%
exit /b 0
