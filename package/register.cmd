@echo off
rem Registers the Korvex servers in this folder; "register /u" unregisters them.
rem Run it as an administrator, and again after moving the folder.
setlocal
set tool=%SystemRoot%\SysWOW64\regsvr32.exe
if not exist "%tool%" set tool=%SystemRoot%\System32\regsvr32.exe
set status=0
for %%s in (Controller Ilvon Port PID Triax KVR Spectrograph Telescope Joystick Lift OOI Tools) do call :register Korvex%%s.dll %1
exit /b %status%

:register
"%tool%" /s %2 "%~dp0%1"
if not "%errorlevel%" == "0" goto failed
echo Done: %1
goto :eof

:failed
echo Failed: %1
set status=1
