@echo off
rem Serial port names must not hang the batch: the port is opened but not
rem read, since a read would wait for data that may never come. AUX is the
rem name Windows (and Wine) gives COM1 as well, and an extension does not
rem change a device name.
rem testa_lotes.sh skips this file where there is no port to open.
quorvex com1 x 2>nul
echo  com1: %errorlevel%
quorvex aux.txt x 2>nul
echo  aux: %errorlevel%
exit /b 0
