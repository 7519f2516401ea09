// Parts of the Windows platform layer that its checks call directly.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Splits a command line the way CommandLineToArgvW does, without the
// program's own name.
std::vector<std::wstring> divide_linha_de_comando(const wchar_t *linha);

