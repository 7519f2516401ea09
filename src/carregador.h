// File loader: turns the lookup path into the file's whole content.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "plataforma.h"

// True when the host's metadata query on the name succeeds and the entry is
// not a directory. The name is the host's own, as resolve_caixa gives it for
// a lookup path.
bool fileExists(std::string_view filename);

// Reads the whole file named by the lookup path, writing the tool's own
// diagnostics; a missing or unreadable file yields what could be read,
// usually nothing. Big files are read in parts at once; `ao_ler_parte` hears
// of each part as soon as it is in, from the thread that read it (see
// AoLerParte in leitor.h for what it may and may not be told).
Bloco ler_arquivo_e_jogar_em_string(
    std::string_view nomearquivo,
    const std::function<void(std::string_view parte, std::size_t inicio)> &ao_ler_parte = {});
