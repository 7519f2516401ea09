// The character kernels for x86-64: the loop of nucleo_caracteres.inc over
// each level's 64-byte block operations, the byte classes computed by
// compares. The AVX2 and AVX-512 code is compiled under its target inside an
// anonymous namespace, so only the entry points are visible and the front
// calls them after checking the CPU.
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

// The signed values of the bytes the classes are made of: the compares of
// SSE2 and AVX2 are signed.
//   80..8F -128..-113   A0..BF -96..-65   C2..DF -62..-33
//   E0..EF  -32..-17    ED -19            F0..F4 -16..-12

namespace {

namespace sse2 {

struct Bloco {
  __m128i v[4];
};
inline Bloco le_bloco(const Byte *p) {
  Bloco b;
  for (int q = 0; q < 4; ++q)
    b.v[q] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * q));
  return b;
}
// The bytes of the block that satisfy a per-vector test, as a bitmask.
template <class Teste> inline uint64_t bits(const Bloco &b, Teste teste) {
  uint64_t m = 0;
  for (int q = 0; q < 4; ++q)
    m |= uint64_t(uint32_t(_mm_movemask_epi8(teste(b.v[q])))) << (16 * q);
  return m;
}
// Signed bytes in menor..maior; menor > -128, maior < 127.
inline __m128i entre(__m128i v, int menor, int maior) {
  return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(menor - 1))),
                       _mm_cmpgt_epi8(_mm_set1_epi8(char(maior + 1)), v));
}
inline __m128i abaixo(__m128i v, int limite) {
  return _mm_cmpgt_epi8(_mm_set1_epi8(char(limite)), v);
}
inline __m128i igual(__m128i v, int b) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(char(b))); }

inline uint64_t altos(const Bloco &b) {
  return bits(b, [](__m128i x) { return x; });
}
inline uint64_t continuacoes(const Bloco &b) {
  return bits(b, [](__m128i x) { return abaixo(x, -64); });
}
inline uint64_t lideres2(const Bloco &b) {
  return bits(b, [](__m128i x) { return entre(x, -62, -33); });
}
inline Classes classes(const Bloco &b) {
  Classes c{};
  for (int q = 0; q < 4; ++q) {
    const __m128i x = b.v[q];
    const auto poe = [&](uint64_t &classe, __m128i m) {
      classe |= uint64_t(uint32_t(_mm_movemask_epi8(m))) << (16 * q);
    };
    poe(c.altos, x);
    poe(c.cont, abaixo(x, -64));
    poe(c.cont_a0, entre(x, -96, -65));
    poe(c.cont_80, abaixo(x, -112));
    poe(c.lider2, entre(x, -62, -33));
    poe(c.lider3, entre(x, -32, -17));
    poe(c.lider4, entre(x, -16, -12));
    poe(c.e0, igual(x, -32));
    poe(c.ed, igual(x, -19));
    poe(c.f0, igual(x, -16));
    poe(c.f4, igual(x, -12));
  }
  return c;
}

#include "nucleo_caracteres.inc"

} // namespace sse2

} // namespace

int64_t conta_caracteres_sse2(std::string_view s) { return sse2::conta_caracteres(s); }

QUORVEX_INICIO_AVX2

namespace {

namespace avx2 {

struct Bloco {
  __m256i v[2];
};
inline Bloco le_bloco(const Byte *p) {
  return {{_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
           _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32))}};
}
// The top bits of the two halves' bytes. (No lambdas here: GCC does not
// carry the target over to them.)
inline uint64_t topos(__m256i a, __m256i b) {
  return uint32_t(_mm256_movemask_epi8(a)) | uint64_t(uint32_t(_mm256_movemask_epi8(b))) << 32;
}
// Signed bytes in menor..maior; menor > -128, maior < 127.
inline __m256i entre(__m256i v, int menor, int maior) {
  return _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(char(menor - 1))),
                          _mm256_cmpgt_epi8(_mm256_set1_epi8(char(maior + 1)), v));
}
inline __m256i abaixo(__m256i v, int limite) {
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(char(limite)), v);
}
inline __m256i igual(__m256i v, int b) { return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(char(b))); }

inline uint64_t altos(const Bloco &b) { return topos(b.v[0], b.v[1]); }
inline uint64_t continuacoes(const Bloco &b) {
  return topos(abaixo(b.v[0], -64), abaixo(b.v[1], -64));
}
// C2..DF minus 0x42 are the signed bytes -128..-99, and nothing else is:
// one compare instead of two, for the quick test.
inline __m256i lideres2(__m256i x) {
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(-98), _mm256_sub_epi8(x, _mm256_set1_epi8(0x42)));
}
inline uint64_t lideres2(const Bloco &b) { return topos(lideres2(b.v[0]), lideres2(b.v[1])); }
inline Classes classes(const Bloco &b) {
  const __m256i x = b.v[0], y = b.v[1];
  return {altos(b),
          continuacoes(b),
          topos(entre(x, -96, -65), entre(y, -96, -65)),
          topos(abaixo(x, -112), abaixo(y, -112)),
          lideres2(b),
          topos(entre(x, -32, -17), entre(y, -32, -17)),
          topos(entre(x, -16, -12), entre(y, -16, -12)),
          topos(igual(x, -32), igual(y, -32)),
          topos(igual(x, -19), igual(y, -19)),
          topos(igual(x, -16), igual(y, -16)),
          topos(igual(x, -12), igual(y, -12))};
}

#include "nucleo_caracteres.inc"

} // namespace avx2

} // namespace

int64_t conta_caracteres_avx2(std::string_view s) { return avx2::conta_caracteres(s); }

QUORVEX_FIM_AVX2

QUORVEX_INICIO_AVX512

namespace {

namespace avx512 {

struct Bloco {
  __m512i v;
};
inline Bloco le_bloco(const Byte *p) { return {_mm512_loadu_si512(p)}; }
// Unsigned bytes in de..ate.
inline uint64_t entre(__m512i v, int de, int ate) {
  return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(char(de))),
                                _mm512_set1_epi8(char(ate - de + 1)));
}
inline uint64_t igual(__m512i v, int b) {
  return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(char(b)));
}
inline uint64_t altos(const Bloco &b) { return _mm512_movepi8_mask(b.v); }
inline uint64_t continuacoes(const Bloco &b) { return entre(b.v, 0x80, 0xBF); }
inline uint64_t lideres2(const Bloco &b) { return entre(b.v, 0xC2, 0xDF); }
inline Classes classes(const Bloco &b) {
  const __m512i x = b.v;
  return {altos(b),       continuacoes(b),      entre(x, 0xA0, 0xBF), entre(x, 0x80, 0x8F),
          lideres2(b),    entre(x, 0xE0, 0xEF), entre(x, 0xF0, 0xF4), igual(x, 0xE0),
          igual(x, 0xED), igual(x, 0xF0),       igual(x, 0xF4)};
}

#include "nucleo_caracteres.inc"

} // namespace avx512

} // namespace

int64_t conta_caracteres_avx512(std::string_view s) { return avx512::conta_caracteres(s); }

QUORVEX_FIM_AVX512
