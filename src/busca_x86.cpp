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

// Candidate starts base..base+63 whose compared bytes De..Ate-1 all match,
// as a bitmask.
template <int De, int Ate>
inline uint64_t mascara_sse2(const PlanoPar &p, std::size_t base, const __m128i *alvos) {
  uint64_t mascara = 0;
  for (int q = 0; q < 4; ++q) {
    const Byte *bloco = p.t + base + 16 * q;
    __m128i e = _mm_set1_epi8(-1);
    for (int k = De; k < Ate; ++k)
      e = _mm_and_si128(
          e, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bloco + p.pos[k])),
                            alvos[k]));
    mascara |= uint64_t(uint32_t(_mm_movemask_epi8(e))) << (16 * q);
  }
  return mascara;
}

template <int De, int Ate>
QUORVEX_AVX2 inline uint64_t mascara_avx2(const PlanoPar &p, std::size_t base,
                                          const __m256i *alvos) {
  uint64_t mascara = 0;
  for (int q = 0; q < 2; ++q) {
    const Byte *bloco = p.t + base + 32 * q;
    __m256i e = _mm256_set1_epi8(-1);
    for (int k = De; k < Ate; ++k)
      e = _mm256_and_si256(
          e,
          _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(bloco + p.pos[k])),
                            alvos[k]));
    mascara |= uint64_t(uint32_t(_mm256_movemask_epi8(e))) << (32 * q);
  }
  return mascara;
}

// The rarest two bytes first: for most blocks they already rule out every
// start, and the rest of a short word is only compared where they did not.
// Where candidates are dense ("ção" in Portuguese) that branch mispredicts
// at every other block, so a dense stretch compares all bytes without it.
template <int NC>
inline uint64_t mascara_sse2(const PlanoPar &p, std::size_t base, const __m128i *alvos, bool denso,
                             std::size_t &ocupados) {
  const uint64_t par = mascara_sse2<0, 2>(p, base, alvos);
  ocupados += par != 0;
  if (NC == 2 || (!denso && par == 0))
    return par;
  return par & mascara_sse2<2, NC>(p, base, alvos);
}

template <int NC>
QUORVEX_AVX2 inline uint64_t mascara_avx2(const PlanoPar &p, std::size_t base, const __m256i *alvos,
                                          bool denso, std::size_t &ocupados) {
  const uint64_t par = mascara_avx2<0, 2>(p, base, alvos);
  ocupados += par != 0;
  if (NC == 2 || (!denso && par == 0))
    return par;
  return par & mascara_avx2<2, NC>(p, base, alvos);
}

// Blocks per stretch, and how many of them must hold candidates for the
// next stretch to be treated as dense.
constexpr std::size_t blocos_trecho = 256;
constexpr std::size_t ocupados_denso = blocos_trecho / 8;

// The block loop, one instance per number of compared bytes so that the
// compares unroll. Words whose every bit is a match (exact mask, no
// self-overlap) are counted with a popcount and no branch per match.
template <int NC> int64_t varre_sse2(const PlanoPar &p, Corrida &r) {
  __m128i alvos[NC];
  for (int k = 0; k < NC; ++k)
    alvos[k] = _mm_set1_epi8(char(p.byte[k]));
  const bool so_bits = so_conta_bits(p);
  bool denso = false;
  std::size_t base = 0;
  while (bloco_cabe(p, base)) {
    std::size_t ocupados = 0;
    for (std::size_t b = 0; b < blocos_trecho && bloco_cabe(p, base); ++b, base += 64) {
      _mm_prefetch(reinterpret_cast<const char *>(p.t + base + adiante), _MM_HINT_T0);
      const uint64_t mascara = mascara_sse2<NC>(p, base, alvos, denso, ocupados);
      if (so_bits)
        r.total += __builtin_popcountll(mascara);
      else if (mascara && !consome(p, r, mascara, base))
        return encerra_par(p, r);
    }
    denso = ocupados > ocupados_denso;
  }
  return termina_par(p, r, base);
}

template <int NC> QUORVEX_AVX2 int64_t varre_avx2(const PlanoPar &p, Corrida &r) {
  __m256i alvos[NC];
  for (int k = 0; k < NC; ++k)
    alvos[k] = _mm256_set1_epi8(char(p.byte[k]));
  const bool so_bits = so_conta_bits(p);
  bool denso = false;
  std::size_t base = 0;
  while (bloco_cabe(p, base)) {
    std::size_t ocupados = 0;
    for (std::size_t b = 0; b < blocos_trecho && bloco_cabe(p, base); ++b, base += 64) {
      _mm_prefetch(reinterpret_cast<const char *>(p.t + base + adiante), _MM_HINT_T0);
      const uint64_t mascara = mascara_avx2<NC>(p, base, alvos, denso, ocupados);
      if (so_bits)
        r.total += __builtin_popcountll(mascara);
      else if (mascara && !consome(p, r, mascara, base))
        return encerra_par(p, r);
    }
    denso = ocupados > ocupados_denso;
  }
  return termina_par(p, r, base);
}

// The block loop instance for the number of compared bytes.
using Varredura = int64_t (*)(const PlanoPar &, Corrida &);
int64_t despacha(const PlanoPar &p, Corrida &r, Varredura v2, Varredura v3, Varredura v4,
                 Varredura v5, Varredura v6, Varredura v7, Varredura v8) {
  const Varredura v[] = {v2, v3, v4, v5, v6, v7, v8};
  return v[p.nc - 2](p, r);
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
      _mm_prefetch(reinterpret_cast<const char *>(t + i + adiante), _MM_HINT_T0);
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
  return despacha(p, r, varre_sse2<2>, varre_sse2<3>, varre_sse2<4>, varre_sse2<5>, varre_sse2<6>,
                  varre_sse2<7>, varre_sse2<8>);
}

QUORVEX_AVX2 int64_t conta_par_avx2(std::string_view texto, std::string_view palavra,
                                    uint64_t folga) {
  const PlanoPar p = planeja_par(texto, palavra);
  Corrida r;
  r.folga = folga;
  return despacha(p, r, varre_avx2<2>, varre_avx2<3>, varre_avx2<4>, varre_avx2<5>, varre_avx2<6>,
                  varre_avx2<7>, varre_avx2<8>);
}

#endif
