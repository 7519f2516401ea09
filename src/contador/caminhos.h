// Every path behind the front, one entry point per method, each at a chosen
// instruction-set level, so that the tests and the benchmarks can drive all
// of them instead of only the one this CPU happens to pick.
#pragma once

#include <cstdint>
#include <string_view>

#include "contador.h"

// The entry points below run at `nivel`, clamped to nivel_detectado().

// The front itself, as conta_ocorrencias, at a chosen level.
int64_t conta_ocorrencias(std::string_view texto, std::string_view palavra, Nivel nivel);

// One-byte words: a plain count of the byte.
int64_t conta_byte(std::string_view texto, unsigned char alvo, Nivel nivel);
// Words of two or more bytes: packed-pair prefilter, Two-Way for the rest of
// the text once the prefilter stops paying.
int64_t conta_par(std::string_view texto, std::string_view palavra, Nivel nivel,
                  uint64_t folga = folga_padrao);
// Character counts as conta_caracteres defines them.
int64_t conta_caracteres(std::string_view texto, Nivel nivel);
