// The periodic words' kernels for x86-64: the loop of nucleo_periodico.inc
// compiled with the SSE2 operations, with the AVX2 ones under the AVX2
// target and with the AVX-512 ones under that target, each in an anonymous
// namespace of its own (see x86_ocorrencias.cpp): only the entry points below
// are visible, and the front picks between them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <immintrin.h>

#include "alvo_avx2.h"
#include "alvo_avx512.h"
#include "nucleos.h"
#include "periodico.h"

namespace {
namespace sse2 {
#include "vetor_sse2.inc"

#include "nucleo_periodico.inc"
} // namespace sse2
} // namespace

Achados conta_periodico_sse2(std::string_view texto, const PlanoPeriodico &plano,
                             std::size_t proximo) {
  return sse2::conta_periodico(texto, plano, proximo);
}

QUORVEX_INICIO_AVX2

namespace {
namespace avx2 {
#include "vetor_avx2.inc"

#include "nucleo_periodico.inc"
} // namespace avx2
} // namespace

Achados conta_periodico_avx2(std::string_view texto, const PlanoPeriodico &plano,
                             std::size_t proximo) {
  return avx2::conta_periodico(texto, plano, proximo);
}

QUORVEX_FIM_AVX2

QUORVEX_INICIO_AVX512

namespace {
namespace avx512 {
// 32-byte registers, as the pair loop's compares (see vetor_avx512.inc).
constexpr std::size_t largura = 32;
#include "vetor_avx512.inc"

#include "nucleo_periodico.inc"
} // namespace avx512
} // namespace

Achados conta_periodico_avx512(std::string_view texto, const PlanoPeriodico &plano,
                               std::size_t proximo) {
  return avx512::conta_periodico(texto, plano, proximo);
}

QUORVEX_FIM_AVX512
