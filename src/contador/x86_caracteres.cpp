// The character kernels for x86-64: the loop of nucleo_caracteres.inc over
// the block operations of blocos_caracteres.inc, instantiated for each
// level's vectors. AVX2 and AVX-512 look the sequences' openings up at every
// byte at once; SSE2 has no byte lookup (pshufb came with SSSE3), so it
// finds them by compares. The AVX2 and
// AVX-512 code is compiled under its target inside an anonymous namespace,
// so only the entry points are visible and the front calls them after
// checking the CPU.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <immintrin.h>

#include "alvo_avx2.h"
#include "alvo_avx512.h"
#include "caracteres.h"
#include "nucleos.h"
#include "rastro.h"

namespace {

namespace sse2 {

using Vetor = __m128i;
constexpr std::size_t largura = 16;
inline Vetor le(const Byte *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
inline Vetor repete(Byte b) { return _mm_set1_epi8(char(b)); }
inline Vetor menos(Vetor a, Vetor b) { return _mm_sub_epi8(a, b); }
inline Vetor menor(Vetor a, Vetor b) { return _mm_cmplt_epi8(a, b); }
inline uint64_t topos(Vetor v) { return uint32_t(_mm_movemask_epi8(v)); }
inline uint64_t bits_menor(Vetor a, Vetor b) { return topos(menor(a, b)); }
inline Vetor e(Vetor a, Vetor b) { return _mm_and_si128(a, b); }
inline Vetor e_nao(Vetor a, Vetor b) { return _mm_andnot_si128(b, a); }
inline Vetor ou(Vetor a, Vetor b) { return _mm_or_si128(a, b); }
inline Vetor mais(Vetor a, Vetor b) { return _mm_add_epi8(a, b); }
inline Vetor iguais(Vetor a, Vetor b) { return _mm_cmpeq_epi8(a, b); }
inline uint64_t soma(Vetor v) {
  const __m128i s = _mm_sad_epu8(v, _mm_setzero_si128());
  return uint64_t(_mm_cvtsi128_si64(s)) + uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(s, s)));
}

#include "blocos_caracteres.inc"

#include "nucleo_caracteres.inc"

} // namespace sse2

#define QUORVEX_CONSULTA 1

} // namespace

int64_t conta_caracteres_sse2(std::string_view s) { return sse2::conta_caracteres(s); }

QUORVEX_INICIO_AVX2

namespace {

namespace avx2 {

using Vetor = __m256i;
constexpr std::size_t largura = 32;
inline Vetor le(const Byte *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
inline Vetor repete(Byte b) { return _mm256_set1_epi8(char(b)); }
inline Vetor e(Vetor a, Vetor b) { return _mm256_and_si256(a, b); }
inline Vetor ou(Vetor a, Vetor b) { return _mm256_or_si256(a, b); }
inline Vetor mais(Vetor a, Vetor b) { return _mm256_add_epi8(a, b); }
inline Vetor menos(Vetor a, Vetor b) { return _mm256_sub_epi8(a, b); }
inline Vetor menor(Vetor a, Vetor b) { return _mm256_cmpgt_epi8(b, a); }
inline uint64_t topos(Vetor v) { return uint32_t(_mm256_movemask_epi8(v)); }
inline uint64_t bits_menor(Vetor a, Vetor b) { return topos(menor(a, b)); }
inline Vetor alto(Vetor v) { return _mm256_and_si256(_mm256_srli_epi16(v, 4), repete(0x0F)); }
inline Vetor consulta(Vetor t, Vetor v) { return _mm256_shuffle_epi8(t, v); }
inline Vetor tabela(const uint8_t (&t)[16]) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(t)));
}
// Each kind's count looked up by the nibbles of its single bit, and added.
inline int64_t cobre(const Vetor (&tipos)[2]) {
  const Vetor pelo_baixo = tabela(cobre_pelo_baixo), pelo_alto = tabela(cobre_pelo_alto);
  Vetor total = repete(0); // at most 6 in a byte
  for (const Vetor tipo : tipos)
    total = mais(
        total, mais(consulta(pelo_baixo, e(tipo, repete(0x0F))), consulta(pelo_alto, alto(tipo))));
  const __m256i s = _mm256_sad_epu8(total, _mm256_setzero_si256());
  const __m128i m = _mm_add_epi64(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
  return _mm_cvtsi128_si64(m) + _mm_extract_epi64(m, 1);
}

#include "blocos_caracteres.inc"
#include "nucleo_caracteres.inc"

} // namespace avx2

} // namespace

int64_t conta_caracteres_avx2(std::string_view s) { return avx2::conta_caracteres(s); }

QUORVEX_FIM_AVX2

QUORVEX_INICIO_AVX512

namespace {

namespace avx512 {

using Vetor = __m512i;
constexpr std::size_t largura = 64;
inline Vetor le(const Byte *p) { return _mm512_loadu_si512(p); }
inline Vetor repete(Byte b) { return _mm512_set1_epi8(char(b)); }
inline Vetor e(Vetor a, Vetor b) { return _mm512_and_si512(a, b); }
inline Vetor ou(Vetor a, Vetor b) { return _mm512_or_si512(a, b); }
inline Vetor menos(Vetor a, Vetor b) { return _mm512_sub_epi8(a, b); }
inline Vetor menor(Vetor a, Vetor b) { return _mm512_movm_epi8(_mm512_cmplt_epi8_mask(a, b)); }
inline uint64_t topos(Vetor v) { return _mm512_movepi8_mask(v); }
inline uint64_t bits_menor(Vetor a, Vetor b) { return _mm512_cmplt_epi8_mask(a, b); }
inline Vetor alto(Vetor v) { return _mm512_and_si512(_mm512_srli_epi16(v, 4), repete(0x0F)); }
inline Vetor consulta(Vetor t, Vetor v) { return _mm512_shuffle_epi8(t, v); }
inline Vetor tabela(const uint8_t (&t)[16]) {
  // (The masked forms: GCC 12 warns that the unmasked ones read an
  // undefined vector.)
  return _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_load_si128(reinterpret_cast<const __m128i *>(t)));
}
// Every kind covers one continuation, those of three or four bytes one
// more, those of four one more again: three tests into mask registers.
inline int64_t cobre(const Vetor (&tipos)[1]) {
  const Vetor t = tipos[0];
  return __builtin_popcountll(_mm512_test_epi8_mask(t, t)) +
         __builtin_popcountll(_mm512_test_epi8_mask(t, repete(abertura::de_tres))) +
         __builtin_popcountll(_mm512_test_epi8_mask(t, repete(abertura::de_quatro)));
}

#include "blocos_caracteres.inc"
#include "nucleo_caracteres.inc"

} // namespace avx512

} // namespace

int64_t conta_caracteres_avx512(std::string_view s) { return avx512::conta_caracteres(s); }

QUORVEX_FIM_AVX512
