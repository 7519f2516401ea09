// The counter's front: the one place that chooses, for both counts, the
// method (by the word) and the instruction-set level (by what the CPU runs,
// checked once at run time). Below it, the kernels only count.
//
// Occurrences: the empty word counts characters plus one; a word longer than
// the text cannot occur; one byte is a plain count; longer words go to the
// packed-pair prefilter, and if it stops paying (too many false candidates,
// as on periodic or adversarial text) Two-Way counts the rest of the text,
// so every input is counted in linear time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "caminhos.h"
#include "contador.h"
#include "duas_vias.h"
#include "nucleos.h"

// Building with -DQUORVEX_X86=0 tries the portable paths on an x86 machine.
#ifndef QUORVEX_X86
#if defined(__x86_64__) || defined(_M_X64)
#define QUORVEX_X86 1
#else
#define QUORVEX_X86 0
#endif
#endif

namespace {

Nivel detecta() {
#if QUORVEX_X86
  // The features the AVX2 kernels are compiled for (alvo_avx2.h).
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
      __builtin_cpu_supports("bmi"))
    return Nivel::avx2;
  return Nivel::sse2;
#else
  return Nivel::escalar;
#endif
}

Nivel &nivel_vigente() {
  static Nivel nivel = nivel_detectado();
  return nivel;
}

// The kernel for the level, which the caller has already clamped.
int64_t byte_em(Nivel nivel, std::string_view texto, Byte alvo) {
#if QUORVEX_X86
  if (nivel == Nivel::avx2)
    return conta_byte_avx2(texto, alvo);
  if (nivel == Nivel::sse2)
    return conta_byte_sse2(texto, alvo);
#endif
  (void)nivel;
  return conta_byte_escalar(texto, alvo);
}

int64_t par_em(Nivel nivel, std::string_view texto, std::string_view palavra, uint64_t folga) {
  Parcial parcial;
#if QUORVEX_X86
  if (nivel == Nivel::avx2)
    parcial = conta_par_avx2(texto, palavra, folga);
  else if (nivel == Nivel::sse2)
    parcial = conta_par_sse2(texto, palavra, folga);
  else
#endif
    parcial = conta_par_escalar(texto, palavra, folga);
  (void)nivel;
  if (parcial.desistiu == SIZE_MAX)
    return parcial.total;
  // The prefilter stopped paying at `desistiu`: nothing before it is left
  // to count, and no match found so far reaches past it.
  return parcial.total + conta_duas_vias(texto.substr(parcial.desistiu), palavra);
}

int64_t caracteres_em(Nivel nivel, std::string_view texto) {
#if QUORVEX_X86
  if (nivel == Nivel::avx2)
    return conta_caracteres_avx2(texto);
  if (nivel == Nivel::sse2)
    return conta_caracteres_sse2(texto);
#endif
  (void)nivel;
  return conta_caracteres_escalar(texto);
}

} // namespace

Nivel nivel_detectado() {
  static const Nivel nivel = detecta();
  return nivel;
}

Nivel nivel_atual() { return nivel_vigente(); }

void forca_nivel(Nivel nivel) { nivel_vigente() = std::min(nivel, nivel_detectado()); }

int64_t conta_byte(std::string_view texto, unsigned char alvo, Nivel nivel) {
  return byte_em(std::min(nivel, nivel_detectado()), texto, alvo);
}

int64_t conta_par(std::string_view texto, std::string_view palavra, Nivel nivel, uint64_t folga) {
  return par_em(std::min(nivel, nivel_detectado()), texto, palavra, folga);
}

int64_t conta_caracteres(std::string_view texto, Nivel nivel) {
  return caracteres_em(std::min(nivel, nivel_detectado()), texto);
}

int64_t conta_caracteres(std::string_view texto) { return caracteres_em(nivel_atual(), texto); }

int64_t conta_ocorrencias(std::string_view texto, std::string_view palavra) {
  if (palavra.empty())
    return conta_caracteres(texto) + 1;
  if (palavra.size() > texto.size())
    return 0;
  if (palavra.size() == 1)
    return byte_em(nivel_atual(), texto, Byte(palavra[0]));
  return par_em(nivel_atual(), texto, palavra, folga_padrao);
}
