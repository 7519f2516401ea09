// The counter's front: the one place that chooses, for both counts, the
// method (by the word) and the instruction-set level (by what the CPU runs,
// checked once at run time). Below it, the kernels only count.
//
// Occurrences: the empty word counts characters plus one; a word longer than
// the text cannot occur; one byte is a plain count; a longer run of one byte
// goes to the runs of its period (periodico.h); other words go to the
// packed-pair prefilter, and if it stops paying (too many false candidates,
// as on periodic or adversarial text) the rest of the text goes to the runs
// of the word's period when it is at most half its length (periodico.h),
// else to a long word's wide plan, then Two-Way, so every input is counted
// in linear time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "caminhos.h"
#include "contador.h"
#include "duas_vias.h"
#include "hospedeiro/hospedeiro.h"
#include "nucleos.h"
#include "par.h"
#include "periodico.h"

// Building with -DQUORVEX_X86=0 tries the portable paths on an x86 machine.
#ifndef QUORVEX_X86
#if defined(__x86_64__) || defined(_M_X64)
#define QUORVEX_X86 1
#else
#define QUORVEX_X86 0
#endif
#endif

#if QUORVEX_X86
#include <cpuid.h>
#endif

namespace {

#if QUORVEX_X86
// Whether the AVX-512 kernels may run (alvo_avx512.h): the CPU has F, BW, VL
// and BMI2, and the operating system has enabled the state they use, which
// it saves on a thread switch. XCR0 must have SSE and AVX (bits 1, 2), the
// opmask registers (5), the upper halves of ZMM0-15 (6) and ZMM16-31 (7);
// a system that leaves any of them off would corrupt or fault on the first
// mask instruction, whatever CPUID says. `vbmi2` tells the processor's
// generation apart (see niveis_para); `faixas`, whether it also has CD and
// VPOPCNTDQ, which the repeated-byte lanes need (nucleo_repetido_faixas.inc);
// `vbmi`, whether it permutes bytes across a register (the character count).
bool avx512_ligado(bool &vbmi2, bool &faixas, bool &vbmi) {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & (1u << 27))) // OSXSAVE: XGETBV works
    return false;
  if (__get_cpuid_max(0, nullptr) < 7)
    return false;
  __cpuid_count(7, 0, a, b, c, d);
  vbmi2 = (c & (1u << 6)) != 0;
  vbmi = (c & (1u << 1)) != 0;
  faixas = (b & (1u << 28)) && (c & (1u << 14));
  const unsigned f = 1u << 16, bw = 1u << 30, vl = 1u << 31, bmi2 = 1u << 8;
  if ((b & (f | bw | vl | bmi2)) != (f | bw | vl | bmi2))
    return false;
  unsigned xcr0, alto;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(alto) : "c"(0));
  const unsigned estado = 0x06 | 0xE0;
  return (xcr0 & estado) == estado;
}
#endif

Recursos detecta() {
  Recursos r;
#if QUORVEX_X86
  // The features the AVX2 kernels are compiled for (alvo_avx2.h); the
  // AVX-512 ones need those too.
  r.x86 = true;
  __builtin_cpu_init();
  r.avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("bmi");
  r.avx512 = r.avx2 && avx512_ligado(r.vbmi2, r.faixas, r.vbmi);
  r.vbmi2 = r.avx512 && r.vbmi2;
  r.faixas = r.avx512 && r.faixas;
  r.vbmi = r.avx512 && r.vbmi;
#endif
  return r;
}

// The highest level the processor runs.
Nivel mais_alto(const Recursos &r) {
  return r.avx512 ? Nivel::avx512 : r.avx2 ? Nivel::avx2 : r.x86 ? Nivel::sse2 : Nivel::escalar;
}

const Niveis &niveis_detectados() {
  static const Niveis niveis = niveis_para(recursos_detectados());
  return niveis;
}

// What the rest of the text from `desde` holds, added to what was found
// before it. A prefilter stops at a false candidate, so nothing before
// `desde` is left to count and no match found so far reaches past it.
void acrescenta(Achados &a, std::size_t desde, const Achados &resto) {
  a.total += resto.total;
  if (resto.total)
    a.proximo = desde + resto.proximo;
}

// `periodico` is the word's periodic plan, or null when it has none.
Achados par_em(const Nucleos &nucleos, std::string_view texto, std::string_view palavra,
               const PlanoPar &plano, const PlanoPeriodico *periodico, const Fatoracao &fatoracao,
               uint64_t folga) {
  if (palavra.size() > texto.size())
    return {};
  Parcial parcial = nucleos.par(texto, plano, folga);
  Achados a{parcial.total, parcial.proximo};
  std::size_t desde = parcial.desistiu;
  if (desde == SIZE_MAX)
    return a;
  // A word of 9 to 16 bytes that started on its pair (a level that cannot
  // slide: planeja_par, inteira) goes on with its wide plan, which compares
  // it whole, so no candidate there is false and nothing takes over after
  // it; periodic or not, as where it starts on that plan.
  const bool amplo_inteiro = tem_amplo(plano) && amplo(plano).completa;
  // A strongly periodic word goes on by the runs of its period: as fast as
  // reading on any text, so nothing after it needs to take over.
  if (periodico && !amplo_inteiro) {
    acrescenta(a, desde, nucleos.periodico(texto.substr(desde), *periodico, 0));
    return a;
  }
  const NucleoPar nucleo_par = nucleos.par;
  // Too many false candidates for the pair: a long word goes on with its
  // wide plan, and only where that too stops paying does Two-Way take over.
  if (tem_amplo(plano)) {
    parcial = nucleo_par(texto.substr(desde), amplo(plano), folga);
    acrescenta(a, desde, parcial);
    if (parcial.desistiu == SIZE_MAX)
      return a;
    desde += parcial.desistiu;
  }
  acrescenta(a, desde, conta_duas_vias(texto.substr(desde), palavra, fatoracao));
  return a;
}

} // namespace

// The kernels of a level, which the caller has already clamped to the one
// each method runs at on this processor (niveis_para). The byte count has no
// AVX-512 kernel and the character count no dense form: at those levels they
// take the next kernel down. The one choice of a kernel in the program: a
// prepared word keeps what this gives. At the AVX-512 level a word of one
// repeated byte goes eight blocks at a time in vector lanes where the
// processor has the instructions for it (`faixas`).
Nucleos nucleos_do_nivel(Nivel nivel) { return nucleos_do_nivel(nivel, true); }

Nucleos nucleos_do_nivel(Nivel nivel, bool faixas) {
#if QUORVEX_X86
  switch (nivel) {
  case Nivel::escalar:
    break;
  case Nivel::sse2:
    return {conta_byte_sse2, conta_par_sse2, par_desliza_sse2, conta_caracteres_sse2,
            conta_periodico_sse2};
  case Nivel::avx2:
    return {conta_byte_avx2, conta_par_avx2, par_desliza_avx2, conta_caracteres_avx2,
            conta_periodico_avx2};
  case Nivel::avx512_denso:
    return {conta_byte_avx2, conta_par_avx512_denso, par_desliza_avx512_denso,
            caracteres_do_nivel(nivel, recursos_detectados()), conta_periodico_avx2};
  case Nivel::avx512:
    return {conta_byte_avx2, conta_par_avx512, par_desliza_avx512,
            caracteres_do_nivel(nivel, recursos_detectados()),
            faixas && recursos_detectados().faixas ? conta_periodico_avx512_faixas
                                                   : conta_periodico_avx512};
  }
#endif
  (void)nivel;
  (void)faixas;
  return {conta_byte_escalar, conta_par_escalar, par_desliza_escalar, conta_caracteres_escalar,
          conta_periodico_escalar};
}

int64_t (*caracteres_do_nivel(Nivel nivel, const Recursos &r))(std::string_view texto) {
#if QUORVEX_X86
  switch (nivel) {
  case Nivel::escalar:
    break;
  case Nivel::sse2:
    return conta_caracteres_sse2;
  case Nivel::avx2:
    return conta_caracteres_avx2;
  case Nivel::avx512_denso:
  case Nivel::avx512:
    return r.vbmi ? conta_caracteres_avx512_vbmi : conta_caracteres_avx512;
  }
#endif
  (void)nivel;
  (void)r;
  return conta_caracteres_escalar;
}

Recursos recursos_detectados() {
  static const Recursos recursos = detecta();
  return recursos;
}

Nivel nivel_detectado() { return mais_alto(recursos_detectados()); }

// Each count at the highest level the processor runs, except where another
// measured faster:
// - The byte count keeps its AVX2 kernel at the AVX-512 level: a 512-bit one
//   ran as fast from the cache, but a whole run spent about 60% more user
//   time with it (bench/bench_busca.cpp, bench/executa.sh).
// - The pair prefilter, on AVX-512 processors before Ice Lake's generation
//   (Skylake-SP, Cascade Lake, Cooper Lake: no VBMI2), runs its sparse
//   stretches on AVX2's operations and only its dense ones on 512-bit
//   registers (Nivel::avx512_denso). There, on Portuguese text from the
//   cache, the AVX-512 kernel was slower than AVX2 on rare words (wyk 20.4
//   against 26.9 GB/s, Melancia 17.9 against 23.6), whose time goes to the
//   skip over blocks without a candidate, written with AVX-512's mask forms
//   of the compares; and faster on frequent ones (melancia 5.5 against 3.3,
//   ção 6.1 against 4.3), whose time goes to the dense loop in 512-bit
//   registers. The sparse loop on AVX2's operations and the dense one on
//   512-bit registers take the better of each. On Zen 4 (measured here)
//   the AVX-512 kernel was as fast as AVX2 on rare words and faster on
//   frequent ones; Ice Lake's generation, whose AVX-512 costs less clock,
//   is given the same (not measured).
// - The character count keeps AVX-512 everywhere. It was not measured on
//   Skylake-SP; it is dense work in 512-bit registers over every byte, the
//   kind that measured faster there in the pair prefilter.
Niveis niveis_para(const Recursos &r) {
  const Nivel alto = mais_alto(r);
  return {alto, std::min(alto, Nivel::avx2),
          alto == Nivel::avx512 && !r.vbmi2 ? Nivel::avx512_denso : alto};
}

PalavraPreparada::PalavraPreparada(std::string_view palavra, const Hospedeiro &host, Nivel nivel,
                                   uint64_t folga)
    : palavra_(palavra), metodo_(palavra.empty()       ? Metodo::caracteres
                                 : palavra.size() == 1 ? Metodo::byte
                                                       : Metodo::par),
      nivel_(std::min(nivel, metodo_ == Metodo::caracteres ? niveis_detectados().caracteres
                             : metodo_ == Metodo::byte     ? niveis_detectados().byte
                                                           : niveis_detectados().par)),
      nucleos_(nucleos_do_nivel(nivel_)), folga_(folga), periodo_(palavra.size()),
      com_borda_(false) {
  if (metodo_ != Metodo::par)
    return;
  // The failure function is the one thing here that grows with the word:
  // it is asked of the host, like the count's buffers, and given back at
  // once. Its entries have 32 bits, so a word of 4 GiB or more (which no
  // command line can hold) is refused as memory would be.
  const std::size_t m = palavra.size();
  uint32_t *falha = uint64_t(m) <= UINT32_MAX && m <= SIZE_MAX / sizeof(uint32_t)
                        ? static_cast<uint32_t *>(host.reserva(m * sizeof(uint32_t)))
                        : nullptr;
  if (falha == nullptr) {
    preparada_ = false;
    return;
  }
  // The word's smallest period is its length less its longest border, the
  // failure function's last entry. Linear in the word, which may be as
  // long as the command line allows.
  quebra_ = quebra_mais_cara(palavra, falha);
  periodo_ = m - falha[m - 1];
  host.libera(falha);
  com_borda_ = periodo_ < m;
  plano_ = planeja_par(palavra_, periodo_, quebra_, nucleos_.par_desliza);
  periodica_ = periodica(m, periodo_);
  if (periodica_)
    plano_periodico_ = planeja_periodico(palavra_, periodo_);
  // A word of one repeated byte ("  ", "aa", "--", "0000", 12 spaces, a
  // line of dashes) is counted from the start by block masks of where its
  // byte is (periodico.h): one compare per byte like the pair's one-byte
  // skip, and the matches of every run in a block by arithmetic, where the
  // pair compares the whole word at every start and, past 8 bytes, verifies
  // every candidate. Measured on 256 MiB from the page cache against the
  // pair first (bench/rodadas.sh, 6 rounds, mean user ms at AVX-512): two
  // spaces in indented source 32 -> 24, four 36 -> 29, 12 spaces 97 -> 50,
  // `aa` in runs 30 -> 17, `--` in prose with separator lines 38 -> 24,
  // `\t\t` 38 -> 29, `0000` in zero-padded numbers 36 -> 24; in prose
  // without the word no slower (12 spaces 22 -> 9). Words of a longer
  // period stay with the pair first: their kernel compares the text with
  // itself, a glitch every few bytes of prose, and took three times the
  // pair's user time on prose without the word.
  periodica_primeiro_ = periodica_ && periodo_ == 1;
  fatoracao_ = fatora(palavra_);
}

Achados PalavraPreparada::conta(std::string_view texto) const {
  if (!preparada_)
    return {};
  switch (metodo_) {
  case Metodo::caracteres:
    return {nucleos_.caracteres(texto), 0};
  case Metodo::byte:
    return {nucleos_.byte(texto, Byte(palavra_[0])), 0};
  case Metodo::par:
    break;
  }
  if (periodica_primeiro_)
    return nucleos_.periodico(texto, plano_periodico_, 0);
  return par_em(nucleos_, texto, palavra_, plano_para(texto),
                periodica_ ? &plano_periodico_ : nullptr, fatoracao_, folga_);
}

// The byte rank is a guess about the text; the first text of some size that
// the word counts (in a run, the first buffer read) shows which bytes are
// really rare in it, and the plan is refitted to those counts once. One
// thread fits it while the others go on with the ranked plan; no thread
// waits, and since every plan gives the same count, which text the plan was
// fitted to changes only the speed. A word of two bytes is compared whole
// whatever the plan, so it keeps the ranked one.
const PlanoPar &PalavraPreparada::plano_para(std::string_view texto) const {
  constexpr std::size_t amostra_minima = std::size_t(16) << 10;
  constexpr std::size_t amostra_maxima = std::size_t(64) << 10;
  int estado = ajuste_.load(std::memory_order_acquire);
  if (estado == 2)
    return plano_do_texto_;
  if (estado == 0 && palavra_.size() > 2 && texto.size() >= amostra_minima &&
      ajuste_.compare_exchange_strong(estado, 1, std::memory_order_acquire)) {
    plano_do_texto_ = planeja_par_no_texto(palavra_, periodo_, texto.substr(0, amostra_maxima),
                                           quebra_, nucleos_.par_desliza);
    ajuste_.store(2, std::memory_order_release);
    return plano_do_texto_;
  }
  return plano_;
}
