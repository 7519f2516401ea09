@echo off
rem Names typed at the prompt reach the batch as UTF-16 arguments, whatever
rem the code page: %1 is maçã.txt, %2 coração and %3 an emoji outside the
rem Basic Multilingual Plane (a surrogate pair in UTF-16); %4 is "coração é",
rem one argument with a space, which the caller quotes.
quorvex %1 %2 2>erro.txt
echo palavra: %errorlevel%
quorvex %1 %3 2>nul
echo emoji: %errorlevel%
quorvex "%~1" %4 2>nul
echo com espaco: %errorlevel%
exit /b 0
