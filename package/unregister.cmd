@echo off
rem Removes the registration of Bilanco.dll (beside this file): DllUnregisterServer deletes the
rem keys it finds, the machine-wide ones (which need administrator rights) and the current
rem user's own. "unregister.cmd /q" does not wait for a key at the end. make dist turns this file
rem into code page 866 with CRLF line ends, as a Russian console reads it.
setlocal
set "HERE=%~dp0"
set "REGSVR=%SystemRoot%\System32\regsvr32.exe"
set "REG=reg"
if exist "%SystemRoot%\SysWOW64\regsvr32.exe" set "REGSVR=%SystemRoot%\SysWOW64\regsvr32.exe"
if exist "%SystemRoot%\SysWOW64\reg.exe" set "REG=%SystemRoot%\SysWOW64\reg.exe"
if not exist "%HERE%Bilanco.dll" goto missing
"%REGSVR%" /s /u "%HERE%Bilanco.dll"
set "CODE=%ERRORLEVEL%"
if "%CODE%"=="0" goto done
"%REG%" query "HKLM\Software\Classes\AddIn.Bilanco" >nul 2>&1
if errorlevel 1 goto failed
echo Регистрация Bilanco для всех пользователей осталась: чтобы удалить её,
echo запустите unregister.cmd от имени администратора.
set "RESULT=1"
goto end
:done
echo Регистрация компоненты Bilanco удалена.
set "RESULT=0"
goto end
:missing
echo Не найден файл Bilanco.dll: он должен лежать в той же папке, что и unregister.cmd.
set "RESULT=1"
goto end
:failed
echo Не удалось удалить регистрацию Bilanco.dll, код ошибки regsvr32: %CODE%.
set "RESULT=1"
:end
if /i not "%~1"=="/q" pause
exit /b %RESULT%
