// The character kernels for x86-64: the loop of nucleo_caracteres.inc over
// the block operations of blocos_caracteres.inc, compiled once with each
// level's vector operations (vetor_*.inc). The AVX2 and AVX-512 code is
// compiled under its target inside an anonymous namespace, so only the entry
// points are visible and the front calls them after checking the CPU.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include <immintrin.h>

#include "alvo_avx2.h"
#include "alvo_avx512.h"
#include "caracteres.h"
#include "nucleos.h"
#include "rastro.h"

namespace {
namespace sse2 {
#include "vetor_sse2.inc"

#include "blocos_caracteres.inc"
#include "nucleo_caracteres.inc"
} // namespace sse2
} // namespace

int64_t conta_caracteres_sse2(std::string_view s) { return sse2::conta_caracteres(s); }

QUORVEX_INICIO_AVX2

namespace {
namespace avx2 {
#include "vetor_avx2.inc"

#include "blocos_caracteres.inc"
#include "nucleo_caracteres.inc"
} // namespace avx2
} // namespace

int64_t conta_caracteres_avx2(std::string_view s) { return avx2::conta_caracteres(s); }

QUORVEX_FIM_AVX2

QUORVEX_INICIO_AVX512

namespace {
namespace avx512 {
constexpr std::size_t largura = 64;
#include "vetor_avx512.inc"

#include "blocos_caracteres.inc"
#include "nucleo_caracteres.inc"
} // namespace avx512
} // namespace

int64_t conta_caracteres_avx512(std::string_view s) { return avx512::conta_caracteres(s); }

QUORVEX_FIM_AVX512

// The AVX-512 kernel again, its leads classified by one byte permute
// (blocos_caracteres.inc), for processors with AVX-512 VBMI.
QUORVEX_INICIO_ALVO("avx512f,avx512bw,avx512vl,avx512vbmi,avx2,popcnt,bmi,bmi2")

namespace {
namespace avx512_vbmi {
constexpr std::size_t largura = 64;
#define QUORVEX_VBMI 1
#include "vetor_avx512.inc"

#include "blocos_caracteres.inc"
#include "nucleo_caracteres.inc"
#undef QUORVEX_VBMI
} // namespace avx512_vbmi
} // namespace

int64_t conta_caracteres_avx512_vbmi(std::string_view s) {
  return avx512_vbmi::conta_caracteres(s);
}

QUORVEX_FIM_ALVO
