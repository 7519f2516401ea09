// File loader: finds the file named by the lookup path and counts the word in
// it as it is read, writing the tool's own diagnostics.
#pragma once

#include <cstdint>
#include <string_view>

#include "contador/contador.h"
#include "hospedeiro/hospedeiro.h"

// True when the host's metadata query on the name succeeds and the entry is
// not a directory. The name is the host's own, as resolve_caixa gives it for
// a lookup path.
bool fileExists(std::string_view filename, const Hospedeiro &host);

// Reads the file named by the lookup path and returns the count of `palavra`
// in its bytes; a missing or unreadable file counts what could be read,
// usually nothing. The bytes are counted as they stream by and never held.
int64_t ler_arquivo_e_jogar_em_string(std::string_view nomearquivo, const PalavraPreparada &palavra,
                                      const Hospedeiro &host);
