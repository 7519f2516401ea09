// Every path behind the front, one entry point per method, each at a chosen
// instruction-set level, so that the tests and the benchmarks can drive all
// of them instead of only the one this CPU happens to pick.
#pragma once

#include <cstdint>
#include <string_view>

#include "contador.h"
#include "duas_vias.h"

// Instruction-set levels, in increasing order.
enum class Nivel { escalar, sse2, avx2 };

// The best level this CPU and this build run.
Nivel nivel_detectado();
// The level the front uses now.
Nivel nivel_atual();
// Caps the front at `nivel` (clamped to what the CPU runs); tests use it to
// reach every path through the public entry points.
void forca_nivel(Nivel nivel);

// Bytes the pair prefilter may spend verifying false candidates, on top of a
// few bytes per byte scanned, before it hands the rest of the text to
// Two-Way. Tests pass 0 to make the hand-over happen early and often.
constexpr uint64_t folga_padrao = uint64_t(1) << 16;

// The entry points below run at `nivel`, clamped to nivel_detectado().

// One-byte words: a plain count of the byte.
int64_t conta_byte(std::string_view texto, unsigned char alvo, Nivel nivel);
// Words of two or more bytes: packed-pair prefilter, Two-Way for the rest of
// the text once the prefilter stops paying.
int64_t conta_par(std::string_view texto, std::string_view palavra, Nivel nivel,
                  uint64_t folga = folga_padrao);
// Character counts as conta_caracteres defines them.
int64_t conta_caracteres(std::string_view texto, Nivel nivel);
