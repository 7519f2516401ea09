// File loader: turns the lookup path into the file's whole content.
#pragma once

#include <string_view>

#include "plataforma.h"

// True when the host's metadata query on the name succeeds and the entry is
// not a directory. The name is the host's own, as resolve_caixa gives it for
// a lookup path.
bool fileExists(std::string_view filename);

// Reads the whole file named by the lookup path, writing the tool's own
// diagnostics; a missing or unreadable file yields what could be read,
// usually nothing.
Bloco ler_arquivo_e_jogar_em_string(std::string_view nomearquivo);
