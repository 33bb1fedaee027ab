#pragma once

#include <windows.h>

#include <string>

// The folder of the host program, with its closing backslash.
std::string GetModuleDir();

// The DLL or program that this code is linked into.
HMODULE ThisModule();
std::wstring ThisModulePath();
