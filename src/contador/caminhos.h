// The tests' and the benchmarks' ways in (the run itself needs only
// contador.h): whole-text counts, the word's border and period, and every
// path behind the front, one entry point per method, each at a chosen
// instruction-set level, so that they can drive all of them instead of only
// the one this CPU happens to pick. They are defined in caminhos.cpp, apart
// from the front, and prepare the word with the native host's memory; the
// processor's features and the level rule below are the front's own
// (frente.cpp), shown here so that tests can check the rule.
#pragma once

#include <cstdint>
#include <string_view>

#include "contador.h"
#include "nucleos.h"

// Leftmost, non-overlapping, byte-exact occurrences of `palavra` in `texto`.
// The empty word counts the characters of `texto` plus one.
int64_t conta_ocorrencias(std::string_view texto, std::string_view palavra);
// Number of characters: a well-formed UTF-8 sequence is one, and so is each
// byte that is not part of one.
int64_t conta_caracteres(std::string_view texto);

// Whether some proper prefix of `palavra` is also its suffix, i.e. whether
// two of its occurrences can overlap ("aa", "aba", "e de e").
bool tem_borda(std::string_view palavra);
// The smallest p with palavra[i] = palavra[i + p] wherever both exist: its
// length when it has no border.
std::size_t periodo_de(std::string_view palavra);

// What the processor and its operating system offer the kernels.
struct Recursos {
  bool x86 = false;    // an x86-64, so SSE2 at least
  bool avx2 = false;   // AVX2, POPCNT and BMI1 (alvo_avx2.h)
  bool avx512 = false; // F, BW, VL and BMI2, their state enabled by the system (alvo_avx512.h)
  bool vbmi2 = false;  // AVX512_VBMI2: AVX-512 from Ice Lake's generation or Zen 4 on
  bool faixas = false; // AVX512_CD and AVX512_VPOPCNTDQ too (a repeated byte in vector lanes)
  bool vbmi = false;   // AVX512_VBMI: bytes permuted across the register (the character count)
};
Recursos recursos_detectados();
// The level each count runs at on a processor that offers `r`: the highest
// it runs, unless another measured faster (see frente.cpp).
struct Niveis {
  Nivel caracteres, byte, par;
};
Niveis niveis_para(const Recursos &r);

// The entry points below run at `nivel`, clamped to niveis_para(recursos_detectados()).

// The front itself, as conta_ocorrencias, at a chosen level.
int64_t conta_ocorrencias(std::string_view texto, std::string_view palavra, Nivel nivel);

// One-byte words: a plain count of the byte.
int64_t conta_byte(std::string_view texto, unsigned char alvo, Nivel nivel);
// Words of two or more bytes: packed-pair prefilter, then for the rest of
// the text once it stops paying a long word's wide plan, then Two-Way.
int64_t conta_par(std::string_view texto, std::string_view palavra, Nivel nivel,
                  uint64_t folga = folga_padrao);
// Character counts as conta_caracteres defines them.
int64_t conta_caracteres(std::string_view texto, Nivel nivel);
// The kernels a word prepared at `nivel` counts with (frente.cpp), for the
// tables that run one kernel at every level.
Nucleos nucleos_do_nivel(Nivel nivel);
// The same with the AVX-512 level's repeated-byte lanes on or off (`faixas`,
// and'ed with the processor's): tests force the block loop that processors
// without AVX-512 CD and VPOPCNTDQ run.
Nucleos nucleos_do_nivel(Nivel nivel, bool faixas);
// The character kernel of `nivel` on a processor that offers `r`: at the
// AVX-512 levels, the form that classifies leads by one byte permute where
// `r` has VBMI.
int64_t (*caracteres_do_nivel(Nivel nivel, const Recursos &r))(std::string_view texto);
