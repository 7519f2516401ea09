// The Windows host (x86-64, Windows 10 and later): the helpers shared by the
// files beside this one, which define the members of HospedeiroNativo
// (nativo.h), one concern each. Everything the tool hands the host is UTF-8 on our side and UTF-16
// on the host's; the conversions live here, so nothing above the seam ever
// sees a wide string.
//   nomes.cpp     UTF-16, full and native names, devices, pipes, path roots
//   processo.cpp  the command line, console and stream output, exit
//   arquivos.cpp  metadata, directory listing, opening and reading
//   erros.cpp     the system's error texts and their languages
//   fios.cpp      processors and threads
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "hospedeiro/nativo.h"

// ---- nomes.cpp ----
// UTF-16 from the host to UTF-8 for the tool (a lone surrogate becomes
// U+FFFD), and back (each stray byte read as one U+FFFD).
std::string para_utf8(const wchar_t *w, std::size_t n);
std::wstring para_utf16(std::string_view s);
bool comeca_com(const std::wstring &s, const wchar_t *prefixo);
// ASCII letters only: the names compared with it are the host's fixed ones.
bool igual_sem_caixa(std::wstring_view a, std::wstring_view b);
// The host's full form of a name (GetFullPathNameW), or empty.
std::wstring forma_completa(const std::wstring &nome);
// The name handed to CreateFileW (\\?\ forms past MAX_PATH).
std::wstring nome_nativo(std::string_view caminho);
// False for a name the host cannot be asked about (empty, or with a NUL).
bool nome_consultavel(std::string_view caminho);
bool e_dispositivo_nulo(const std::wstring &nome);
// A named pipe's name in the form WaitNamedPipeW takes, or empty.
std::wstring nome_de_pipe(const std::wstring &nome);
bool separa_componentes(char c);

// ---- processo.cpp ----
// Splits a command line the way the current Microsoft C runtime splits it
// into argv, without the program's own name, and converts the arguments to
// UTF-8 as para_utf8 does, into one block of memory from `host` that `bloco`
// receives (the caller gives it back with host.libera). The first `n`
// arguments' views go to `destino`. Returns how many arguments there are, or
// Hospedeiro::argumentos_recusados (bloco nullptr) when the host refuses the
// block.
std::size_t argumentos_em_utf8(const wchar_t *linha, const Hospedeiro &host, char *&bloco,
                               std::string_view *destino, std::size_t n);
