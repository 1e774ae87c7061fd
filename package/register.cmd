@echo off
rem Registers Bilanco.dll (beside this file) for 1C:Enterprise 7.7. regsvr32 calls the library's
rem DllRegisterServer: with administrator rights it registers the component for every user of
rem the computer, without them for the current user only (the library itself falls back to the
rem user's own classes). 1C does the same when it loads the component. "register.cmd /q" does
rem not wait for a key at the end. make dist turns this file into code page 866 with CRLF line
rem ends, as a Russian console reads it.
setlocal
set "HERE=%~dp0"
set "REGSVR=%SystemRoot%\System32\regsvr32.exe"
set "REG=reg"
rem A 32-bit library on 64-bit Windows: the 32-bit tools and the 32-bit view of the registry.
if exist "%SystemRoot%\SysWOW64\regsvr32.exe" set "REGSVR=%SystemRoot%\SysWOW64\regsvr32.exe"
if exist "%SystemRoot%\SysWOW64\reg.exe" set "REG=%SystemRoot%\SysWOW64\reg.exe"
if not exist "%HERE%Bilanco.dll" goto missing
"%REGSVR%" /s "%HERE%Bilanco.dll"
set "CODE=%ERRORLEVEL%"
if not "%CODE%"=="0" goto failed
"%REG%" query "HKCU\Software\Classes\AddIn.Bilanco" >nul 2>&1
if not errorlevel 1 goto user
echo Компонента Bilanco зарегистрирована для всех пользователей этого компьютера.
set "RESULT=0"
goto end
:user
echo Компонента Bilanco зарегистрирована только для текущего пользователя:
echo у него нет прав администратора.
echo Чтобы зарегистрировать её для всех пользователей, запустите register.cmd
echo от имени администратора.
set "RESULT=0"
goto end
:missing
echo Не найден файл Bilanco.dll: он должен лежать в той же папке, что и register.cmd.
set "RESULT=1"
goto end
:failed
echo Не удалось зарегистрировать Bilanco.dll, код ошибки regsvr32: %CODE%.
echo Код 3: файл не загрузился. Проверьте, что Bilanco.dll не повреждён (распакуйте архив
echo заново) и что Windows не старше XP SP3. 64-разрядная Windows тоже подходит: компонента
echo 32-разрядная, и register.cmd регистрирует её 32-разрядным regsvr32 из папки SysWOW64.
echo Код 5: компонента не смогла записать свою регистрацию в реестр; запустите register.cmd
echo от имени администратора.
set "RESULT=1"
:end
if /i not "%~1"=="/q" pause
exit /b %RESULT%
