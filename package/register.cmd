@echo off
rem Registers the Korvex servers in this folder; "register /u" unregisters them.
rem Run it as an administrator, and again after moving the folder.
setlocal
set tool=%SystemRoot%\SysWOW64\regsvr32.exe
if not exist "%tool%" set tool=%SystemRoot%\System32\regsvr32.exe
set status=0
for %%f in ("%~dp0Korvex*.dll") do (
    "%tool%" /s %1 "%%f"
    if errorlevel 1 (
        echo Failed: %%~nxf
        set status=1
    ) else (
        echo Done: %%~nxf
    )
)
exit /b %status%
