// SSE2 and AVX2 kernels of the occurrence counter. Each AVX2 function carries
// its own target attribute rather than the build enabling AVX2 everywhere, so
// that the one binary still runs on any x86-64; the front only calls them
// after checking the CPU.
#include "busca_interno.h"

#if QUORVEX_X86

#include <algorithm>

#include <immintrin.h>

#include "busca_par.h"

#define QUORVEX_AVX2 __attribute__((target("avx2,popcnt,bmi")))

namespace {

// Sum of the 64-bit lanes of psadbw results.
inline int64_t soma_sse2(__m128i v) {
  return _mm_cvtsi128_si64(v) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v));
}

QUORVEX_AVX2 inline int64_t soma_avx2(__m256i v) {
  return soma_sse2(_mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1)));
}

// Candidate starts base..base+63 whose two chosen bytes match, as a bitmask.
inline uint64_t mascara_sse2(const PlanoPar &p, std::size_t base, __m128i v1, __m128i v2) {
  uint64_t mascara = 0;
  for (int q = 0; q < 4; ++q) {
    const Byte *bloco = p.t + base + 16 * q;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bloco + p.i1));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bloco + p.i2));
    const __m128i e = _mm_and_si128(_mm_cmpeq_epi8(a, v1), _mm_cmpeq_epi8(b, v2));
    mascara |= uint64_t(uint32_t(_mm_movemask_epi8(e))) << (16 * q);
  }
  return mascara;
}

QUORVEX_AVX2 inline uint64_t mascara_avx2(const PlanoPar &p, std::size_t base, __m256i v1,
                                          __m256i v2) {
  const Byte *t = p.t + base;
  const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + p.i1));
  const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + p.i2));
  const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + 32 + p.i1));
  const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + 32 + p.i2));
  const __m256i e0 = _mm256_and_si256(_mm256_cmpeq_epi8(a0, v1), _mm256_cmpeq_epi8(b0, v2));
  const __m256i e1 = _mm256_and_si256(_mm256_cmpeq_epi8(a1, v1), _mm256_cmpeq_epi8(b1, v2));
  return uint64_t(uint32_t(_mm256_movemask_epi8(e0))) | uint64_t(uint32_t(_mm256_movemask_epi8(e1)))
                                                            << 32;
}

} // namespace

// Equal bytes are counted by subtracting the compare result (0 or -1) into
// byte-wide counters, widened by psadbw before they can wrap at 255.
int64_t conta_byte_sse2(std::string_view texto, unsigned char alvo) {
  const Byte *t = reinterpret_cast<const Byte *>(texto.data());
  const std::size_t n = texto.size();
  const __m128i v = _mm_set1_epi8(char(alvo));
  int64_t total = 0;
  std::size_t i = 0;
  while (n - i >= 16) {
    const std::size_t voltas = std::min<std::size_t>((n - i) / 16, 255);
    __m128i acc = _mm_setzero_si128();
    for (std::size_t k = 0; k < voltas; ++k, i += 16)
      acc = _mm_sub_epi8(
          acc, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t + i)), v));
    total += soma_sse2(_mm_sad_epu8(acc, _mm_setzero_si128()));
  }
  return total + conta_byte_escalar(texto.substr(i), alvo);
}

QUORVEX_AVX2 int64_t conta_byte_avx2(std::string_view texto, unsigned char alvo) {
  const Byte *t = reinterpret_cast<const Byte *>(texto.data());
  const std::size_t n = texto.size();
  const __m256i v = _mm256_set1_epi8(char(alvo));
  int64_t total = 0;
  std::size_t i = 0;
  // Two counters so that the loop is not one long chain of dependent adds.
  while (n - i >= 64) {
    const std::size_t voltas = std::min<std::size_t>((n - i) / 64, 255);
    __m256i acc0 = _mm256_setzero_si256(), acc1 = _mm256_setzero_si256();
    for (std::size_t k = 0; k < voltas; ++k, i += 64) {
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + i));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + i + 32));
      acc0 = _mm256_sub_epi8(acc0, _mm256_cmpeq_epi8(a, v));
      acc1 = _mm256_sub_epi8(acc1, _mm256_cmpeq_epi8(b, v));
    }
    const __m256i zero = _mm256_setzero_si256();
    total += soma_avx2(_mm256_add_epi64(_mm256_sad_epu8(acc0, zero), _mm256_sad_epu8(acc1, zero)));
  }
  return total + conta_byte_sse2(texto.substr(i), alvo);
}

int64_t conta_par_sse2(std::string_view texto, std::string_view palavra, uint64_t folga) {
  const PlanoPar p = planeja_par(texto, palavra);
  Corrida r;
  r.folga = folga;
  const __m128i v1 = _mm_set1_epi8(char(p.b1)), v2 = _mm_set1_epi8(char(p.b2));
  std::size_t base = 0;
  for (; bloco_cabe(p, base); base += 64) {
    const uint64_t mascara = mascara_sse2(p, base, v1, v2);
    if (mascara && !consome(p, r, mascara, base))
      return encerra_par(p, r);
  }
  return termina_par(p, r, base);
}

QUORVEX_AVX2 int64_t conta_par_avx2(std::string_view texto, std::string_view palavra,
                                    uint64_t folga) {
  const PlanoPar p = planeja_par(texto, palavra);
  Corrida r;
  r.folga = folga;
  const __m256i v1 = _mm256_set1_epi8(char(p.b1)), v2 = _mm256_set1_epi8(char(p.b2));
  std::size_t base = 0;
  for (; bloco_cabe(p, base); base += 64) {
    const uint64_t mascara = mascara_avx2(p, base, v1, v2);
    if (mascara && !consome(p, r, mascara, base))
      return encerra_par(p, r);
  }
  return termina_par(p, r, base);
}

#endif
