@echo off
rem The tool upper-cases the path and Windows matches names without regard
rem to case: a lower-case path finds ArqMisto.Txt.
quorvex arqmisto.txt zilk 2>nul
echo caixa: %errorlevel%
quorvex ARQMISTO.TXT zilk 2>nul
echo caixa alta: %errorlevel%

rem Quotes keep spaces inside one argument, in the path and in the word.
quorvex "nome com espacos.txt" "bom dia" 2>erro.txt
echo espacos: %errorlevel%
findstr /b /c:"Palavra pesquisar: bom dia" erro.txt >nul && echo palavra intacta
quorvex "pasta com espaco\nome com espacos.txt" "bom dia" 2>nul
echo pasta com espaco: %errorlevel%
exit /b 0
