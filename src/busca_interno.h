// The strategies behind conta_ocorrencias and conta_caracteres, one function
// per path, so that the tests and the benchmarks can drive each of them
// directly instead of only the one this CPU happens to pick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Building with -DQUORVEX_X86=0 tries the portable paths on an x86 machine.
#ifndef QUORVEX_X86
#if defined(__x86_64__) || defined(_M_X64)
#define QUORVEX_X86 1
#else
#define QUORVEX_X86 0
#endif
#endif

// Instruction-set levels, in increasing order.
enum class Nivel { escalar, sse2, avx2 };

// The best level this CPU runs.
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

// One-byte words: a plain count of the byte.
int64_t conta_byte_escalar(std::string_view texto, unsigned char alvo);
// Words of two or more bytes: rare-pair prefilter, Two-Way when it stops paying.
int64_t conta_par_escalar(std::string_view texto, std::string_view palavra,
                          uint64_t folga = folga_padrao);
// Two-Way (Crochemore-Perrin), linear on every input; any word length >= 1.
int64_t conta_duas_vias(std::string_view texto, std::string_view palavra);

// Character counts as conta_caracteres defines them.
int64_t conta_caracteres_escalar(std::string_view texto);

// How far ahead of the loads the block loops prefetch. The hardware
// prefetcher alone leaves the longer loops (validation, verification) waiting
// on memory; 2 KiB ahead measured best here and the exact value matters little.
constexpr std::size_t adiante = 2048;

#if QUORVEX_X86
int64_t conta_byte_sse2(std::string_view texto, unsigned char alvo);
int64_t conta_byte_avx2(std::string_view texto, unsigned char alvo);
int64_t conta_par_sse2(std::string_view texto, std::string_view palavra,
                       uint64_t folga = folga_padrao);
int64_t conta_par_avx2(std::string_view texto, std::string_view palavra,
                       uint64_t folga = folga_padrao);
int64_t conta_caracteres_sse2(std::string_view texto);
int64_t conta_caracteres_avx2(std::string_view texto);
#endif
