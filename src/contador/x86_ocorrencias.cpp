// The occurrence kernels for x86-64: the generic loops of nucleo_byte.inc,
// nucleo_par.inc and nucleo_periodico.inc, compiled once with the SSE2
// operations (every x86-64 runs them), once with the AVX2 ones under the AVX2
// target and once with the AVX-512 ones under that target (and the pair loop a
// third time, in x86_par_denso.cpp). The pair loop's dense stretches use the
// operations of `largo`: the level's own, but AVX-512's at 64 bytes where its
// other compares use 32. Each copy lives in an anonymous namespace of its own,
// so no AVX2 or AVX-512 code can be linked into a caller that has not checked
// the CPU: only the entry points below are visible, and the front picks
// between them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include <immintrin.h>

#include "alvo_avx2.h"
#include "alvo_avx512.h"
#include "nucleos.h"
#include "par.h"
#include "periodico.h"

// Each level's pair and periodic entry points, thin calls into its namespace.
#define QUORVEX_ENTRADAS(nivel)                                                                    \
  Parcial conta_par_##nivel(std::string_view texto, const PlanoPar &plano, uint64_t folga) {       \
    return nivel::conta_par(texto, plano, folga);                                                  \
  }                                                                                                \
  Achados conta_periodico_##nivel(std::string_view texto, const PlanoPeriodico &plano,             \
                                  std::size_t proximo) {                                           \
    return nivel::conta_periodico(texto, plano, proximo);                                          \
  }                                                                                                \
  extern const bool par_desliza_##nivel = nivel::largo::desliza;

namespace {
namespace sse2 {
#include "vetor_sse2.inc"
namespace largo = sse2;

#include "nucleo_byte.inc"
#include "nucleo_par.inc"
#include "nucleo_periodico.inc"
} // namespace sse2
} // namespace

QUORVEX_INICIO_AVX2

namespace {
namespace avx2 {
#include "vetor_avx2.inc"
namespace largo = avx2;

#include "nucleo_byte.inc"
#include "nucleo_par.inc"
#include "nucleo_periodico.inc"
} // namespace avx2
} // namespace

int64_t conta_byte_avx2(std::string_view texto, Byte alvo) { return avx2::conta_byte(texto, alvo); }

QUORVEX_ENTRADAS(avx2)

QUORVEX_FIM_AVX2

// Words of one repeated byte eight blocks at a time (nucleo_repetido_faixas.inc),
// under the AVX-512 level's target with CD and VPOPCNTDQ added: the front
// takes its entry point, below, only where the processor has them.
QUORVEX_INICIO_ALVO(
    "avx512f,avx512bw,avx512vl,avx512cd,avx512vpopcntdq,avx2,popcnt,bmi,bmi2,sse4.1")

namespace {
namespace faixas {
#include "nucleo_repetido_faixas.inc"
} // namespace faixas
} // namespace

QUORVEX_FIM_ALVO

QUORVEX_INICIO_AVX512

namespace {
namespace avx512 {
namespace largo {
constexpr std::size_t largura = 64;
#include "vetor_avx512.inc"
} // namespace largo
constexpr std::size_t largura = 32;
#include "vetor_avx512.inc"

// (No byte count: the front keeps the AVX2 one at this level; see frente.cpp.)
#include "nucleo_par.inc"
#include "nucleo_periodico.inc"
} // namespace avx512
} // namespace

QUORVEX_ENTRADAS(avx512)

QUORVEX_FIM_AVX512

QUORVEX_INICIO_ALVO(
    "avx512f,avx512bw,avx512vl,avx512cd,avx512vpopcntdq,avx2,popcnt,bmi,bmi2,sse4.1")

// The AVX-512 level's periodic kernel with a word of one repeated byte of
// up to 64 bytes in vector lanes; the rest as the level's own.
Achados conta_periodico_avx512_faixas(std::string_view texto, const PlanoPeriodico &plano,
                                      std::size_t proximo) {
  if (plano.p == 1 && plano.m <= 64 && texto.size() >= plano.m)
    return faixas::conta_repetido_de(plano)(reinterpret_cast<const Byte *>(texto.data()),
                                            texto.size(), plano, proximo);
  return avx512::conta_periodico(texto, plano, proximo);
}

QUORVEX_FIM_ALVO

int64_t conta_byte_sse2(std::string_view texto, Byte alvo) { return sse2::conta_byte(texto, alvo); }

QUORVEX_ENTRADAS(sse2)
