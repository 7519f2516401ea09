// The kernels below the front: one function per method and instruction-set
// level. A kernel only counts; it never chooses a method or a level and
// never calls back up into the front.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "achados.h"

using Byte = unsigned char;

// How far ahead of the loads the block loops prefetch. The hardware
// prefetcher alone leaves the longer loops (validation, verification) waiting
// on memory; 2 KiB ahead measured best here and the exact value matters little.
constexpr std::size_t adiante = 2048;

// What a pair kernel returns: what it found (achados.h), and where it
// stopped because false candidates cost too much (SIZE_MAX if it did not).
// The front hands the rest of the text on (to the wide plan, or Two-Way).
struct Parcial : Achados {
  std::size_t desistiu;
};

// What the pair prefilter may spend verifying false candidates (in the
// units of custo_falso, par.h: about 4 us), on top of an allowance per byte
// scanned, before it hands the rest of the text on. Tests pass 0 to make the
// hand-over happen early and often.
constexpr uint64_t folga_padrao = uint64_t(1) << 16;

struct PlanoPar;
struct PlanoPeriodico;

// Portable kernels, for any CPU.
int64_t conta_byte_escalar(std::string_view texto, Byte alvo);
Parcial conta_par_escalar(std::string_view texto, const PlanoPar &plano, uint64_t folga);
// Whether a level's pair kernel slides over dense stretches (its vector
// layer's `largo::desliza`: shifts a loaded vector by a constant cheaply).
// It decides how a word of 9 to 16 bytes is planned (planeja_par), so the
// plan is told by the kernel it is for, never by a copy of the rule.
extern const bool par_desliza_escalar;
int64_t conta_caracteres_escalar(std::string_view texto);
// A strongly periodic word (periodico.h), counted with no match starting
// before `proximo`; the result's proximo is at least that.
Achados conta_periodico_escalar(std::string_view texto, const PlanoPeriodico &plano,
                                std::size_t proximo);

// x86-64 kernels, built only for that architecture. The AVX2 and AVX-512
// ones must only be called once the CPU is known to run them.
int64_t conta_byte_sse2(std::string_view texto, Byte alvo);
int64_t conta_byte_avx2(std::string_view texto, Byte alvo);
Parcial conta_par_sse2(std::string_view texto, const PlanoPar &plano, uint64_t folga);
Parcial conta_par_avx2(std::string_view texto, const PlanoPar &plano, uint64_t folga);
Parcial conta_par_avx512(std::string_view texto, const PlanoPar &plano, uint64_t folga);
// The same at the avx512_denso level (contador.h).
Parcial conta_par_avx512_denso(std::string_view texto, const PlanoPar &plano, uint64_t folga);
extern const bool par_desliza_sse2;
extern const bool par_desliza_avx2;
extern const bool par_desliza_avx512;
extern const bool par_desliza_avx512_denso;
int64_t conta_caracteres_sse2(std::string_view texto);
int64_t conta_caracteres_avx2(std::string_view texto);
int64_t conta_caracteres_avx512(std::string_view texto);
// The same for processors that also have AVX-512 VBMI: its leads by one byte permute.
int64_t conta_caracteres_avx512_vbmi(std::string_view texto);
Achados conta_periodico_sse2(std::string_view texto, const PlanoPeriodico &plano,
                             std::size_t proximo);
Achados conta_periodico_avx2(std::string_view texto, const PlanoPeriodico &plano,
                             std::size_t proximo);
Achados conta_periodico_avx512(std::string_view texto, const PlanoPeriodico &plano,
                               std::size_t proximo);
// The same with a word of one repeated byte counted eight blocks at a time,
// for processors that also have AVX-512 CD and VPOPCNTDQ.
Achados conta_periodico_avx512_faixas(std::string_view texto, const PlanoPeriodico &plano,
                                      std::size_t proximo);

// The kernels one prepared word counts with, one per method, all of one
// instruction-set level: the front fills it once, when the word is prepared
// (nucleos_do_nivel, frente.cpp), and each count then makes one indirect
// call, never a choice.
using NucleoPar = Parcial (*)(std::string_view texto, const PlanoPar &plano, uint64_t folga);
struct Nucleos {
  int64_t (*byte)(std::string_view texto, Byte alvo);
  NucleoPar par;
  bool par_desliza; // whether `par` slides over dense stretches (par_desliza_*)
  int64_t (*caracteres)(std::string_view texto);
  Achados (*periodico)(std::string_view texto, const PlanoPeriodico &plano, std::size_t proximo);
};
