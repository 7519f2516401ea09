// The character kernels for x86-64. SSE2 has no byte shuffle, so its kernel
// is the count by byte classes (caracteres.h) with the classes computed by
// compares. The AVX2 and AVX-512 kernels are the loop of
// nucleo_caracteres.inc over each level's 64-byte block operations: class
// masks for the quick test, and the nibble lookups of validacao_utf8.inc to
// validate what fails it, both written once over a few operations per level.
// The AVX2 and AVX-512 code is compiled under its target inside an anonymous
// namespace, so only the entry points are visible and the front calls them
// after checking the CPU.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <immintrin.h>

#include "alvo_avx2.h"
#include "alvo_avx512.h"
#include "caracteres.h"
#include "nucleos.h"

namespace {

// The bytes of 64 bytes that satisfy a per-vector test, as a bitmask.
template <class Teste> inline uint64_t bits_sse2(const Byte *p, Teste teste) {
  uint64_t m = 0;
  for (int q = 0; q < 4; ++q)
    m |= uint64_t(uint32_t(_mm_movemask_epi8(
             teste(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * q))))))
         << (16 * q);
  return m;
}

// Signed bytes in menor..maior; menor > -128, maior < 127.
inline __m128i entre(__m128i v, char menor, char maior) {
  return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(menor - 1))),
                       _mm_cmpgt_epi8(_mm_set1_epi8(char(maior + 1)), v));
}

// The classes with SSE2 compares, 16 bytes at a time.
struct ClassesSse2 {
  static uint64_t altos(const Byte *p) {
    return bits_sse2(p, [](__m128i x) { return x; });
  }
  static Classes classes(const Byte *p) {
    // As signed bytes: continuations -128..-65, C2..DF -62..-33, E1..EF
    // -31..-17 (ED is -19).
    return {altos(p), bits_sse2(p, [](__m128i x) { return _mm_cmpgt_epi8(_mm_set1_epi8(-64), x); }),
            bits_sse2(p, [](__m128i x) { return entre(x, -62, -33); }), bits_sse2(p, [](__m128i x) {
              return _mm_andnot_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8(-19)), entre(x, -31, -17));
            })};
  }
};

} // namespace

int64_t conta_caracteres_sse2(std::string_view s) { return conta_por_classes<ClassesSse2>(s); }

QUORVEX_INICIO_AVX2

namespace {

// Error classes of a byte pair (previous, current): each table below sets
// the classes its nibble could belong to, so a pair is bad exactly when the
// three lookups share a bit.
constexpr char curto = 0x01;           // lead not followed by a continuation
constexpr char longo = 0x02;           // continuation after ASCII
constexpr char sobrelongo3 = 0x04;     // E0 80..9F
constexpr char grande = 0x08;          // F4 90..BF, F5.. 90..BF
constexpr char surrogato = 0x10;       // ED A0..BF
constexpr char sobrelongo2 = 0x20;     // C0, C1
constexpr char grande1000 = 0x40;      // F5.. 80..8F
constexpr char sobrelongo4 = 0x40;     // F0 80..8F (never with grande1000: F0 vs F5..)
constexpr char duas_cont = char(0x80); // continuation after continuation
constexpr char vai_um = curto | longo | duas_cont;

// The three nibble tables of the validation (validacao_utf8.inc): alto1 is the high
// nibble of the previous byte, baixo1 its low nibble, alto2 the high nibble
// of the current byte.
constexpr char g_ = vai_um | grande | grande1000;
constexpr char c8_ = longo | sobrelongo2 | duas_cont | sobrelongo3 | grande1000 | sobrelongo4;
constexpr char c9_ = longo | sobrelongo2 | duas_cont | sobrelongo3 | grande;
constexpr char cab_ = longo | sobrelongo2 | duas_cont | surrogato | grande;
// clang-format off
constexpr char tabela_alto1[16] = {
    longo, longo, longo, longo, longo, longo, longo, longo,
    duas_cont, duas_cont, duas_cont, duas_cont,
    curto | sobrelongo2, curto, curto | sobrelongo3 | surrogato,
    curto | grande | grande1000 | sobrelongo4};
constexpr char tabela_baixo1[16] = {
    vai_um | sobrelongo3 | sobrelongo2 | sobrelongo4, vai_um | sobrelongo2, vai_um, vai_um,
    vai_um | grande, g_, g_, g_, g_, g_, g_, g_, g_, g_ | surrogato, g_, g_};
constexpr char tabela_alto2[16] = {
    curto, curto, curto, curto, curto, curto, curto, curto,
    c8_, c9_, cab_, cab_, curto, curto, curto, curto};
// clang-format on

namespace avx2 {

// The operations validacao_utf8.inc is written over, on 32 bytes.
using V = __m256i;
inline V espalha8(char b) { return _mm256_set1_epi8(b); }
inline V tabela(const char (&t)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t)));
}
// The bytes of `v` moved N places later, the gap filled from the end of `ant`.
template <int N> inline V recua(V v, V ant) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(ant, v, 0x21), 16 - N);
}
inline V consulta(V t, V indices) { return _mm256_shuffle_epi8(t, indices); }
inline V desloca4(V v) { return _mm256_srli_epi16(v, 4); }
inline V e(V a, V b) { return _mm256_and_si256(a, b); }
inline V e3(V a, V b, V c) { return e(e(a, b), c); }
inline V ou(V a, V b) { return _mm256_or_si256(a, b); }
inline V ou_exclusivo(V a, V b) { return _mm256_xor_si256(a, b); }
inline V menos_saturado(V a, V b) { return _mm256_subs_epu8(a, b); }

#include "validacao_utf8.inc"

// The bitmask of the bytes of `v` whose top bit is set.
inline uint32_t topos(__m256i v) { return uint32_t(_mm256_movemask_epi8(v)); }

struct Bloco {
  __m256i a, b;
};
inline Bloco le_bloco(const Byte *p) {
  return {_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
          _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32))};
}
inline Bloco bloco_zerado() { return {_mm256_setzero_si256(), _mm256_setzero_si256()}; }
inline uint64_t altos(const Bloco &b) { return topos(b.a) | uint64_t(topos(b.b)) << 32; }
// Continuations: 0x80..0xBF, below -64 as signed.
inline uint32_t continuacoes(__m256i v) {
  return topos(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v));
}
inline uint64_t continuacoes(const Bloco &b) {
  return continuacoes(b.a) | uint64_t(continuacoes(b.b)) << 32;
}
// C2..DF minus 0x42 are the signed bytes -128..-99, and nothing else is.
inline uint32_t lideres2(__m256i v) {
  return topos(
      _mm256_cmpgt_epi8(_mm256_set1_epi8(-98), _mm256_sub_epi8(v, _mm256_set1_epi8(0x42))));
}
inline uint64_t lideres2(const Bloco &b) { return lideres2(b.a) | uint64_t(lideres2(b.b)) << 32; }
inline bool mal_formado(const Bloco &b, const Bloco &ant) {
  const __m256i erro = _mm256_or_si256(erros(b.a, ant.b), erros(b.b, b.a));
  return !_mm256_testz_si256(erro, erro);
}

#include "nucleo_caracteres.inc"
} // namespace avx2

} // namespace

int64_t conta_caracteres_avx2(std::string_view s) { return avx2::conta_caracteres(s); }

QUORVEX_FIM_AVX2

QUORVEX_INICIO_AVX512

namespace {

namespace avx512 {

// The operations validacao_utf8.inc is written over, on 64 bytes.
using V = __m512i;
inline V espalha8(char b) { return _mm512_set1_epi8(b); }
// (The masked form of the broadcast: GCC 12's unmasked one starts from an
// undefined register, which -Wmaybe-uninitialized reports.)
inline V tabela(const char (&t)[16]) {
  return _mm512_maskz_broadcast_i32x4(0xFFFF,
                                      _mm_loadu_si128(reinterpret_cast<const __m128i *>(t)));
}
// The bytes of `v` moved N places later, the gap filled from the end of
// `ant`: the 16-byte lanes before each of v's are v's own, shifted one lane,
// with the last lane of `ant` in front.
template <int N> inline V recua(V v, V ant) {
  const V lanes = _mm512_set_epi64(5, 4, 3, 2, 1, 0, 15, 14);
  return _mm512_alignr_epi8(v, _mm512_permutex2var_epi64(v, lanes, ant), 16 - N);
}
inline V consulta(V t, V indices) { return _mm512_shuffle_epi8(t, indices); }
inline V desloca4(V v) { return _mm512_srli_epi16(v, 4); }
inline V e(V a, V b) { return _mm512_and_si512(a, b); }
inline V e3(V a, V b, V c) { return _mm512_ternarylogic_epi32(a, b, c, 0x80); }
inline V ou(V a, V b) { return _mm512_or_si512(a, b); }
inline V ou_exclusivo(V a, V b) { return _mm512_xor_si512(a, b); }
inline V menos_saturado(V a, V b) { return _mm512_subs_epu8(a, b); }

#include "validacao_utf8.inc"

struct Bloco {
  __m512i v;
};
inline Bloco le_bloco(const Byte *p) { return {_mm512_loadu_si512(p)}; }
inline Bloco bloco_zerado() { return {_mm512_setzero_si512()}; }
inline uint64_t altos(const Bloco &b) { return _mm512_movepi8_mask(b.v); }
// Continuations: 0x80..0xBF, below -64 as signed.
inline uint64_t continuacoes(const Bloco &b) {
  return _mm512_cmplt_epi8_mask(b.v, _mm512_set1_epi8(-64));
}
inline uint64_t lideres2(const Bloco &b) {
  return _mm512_cmplt_epu8_mask(_mm512_sub_epi8(b.v, _mm512_set1_epi8(char(0xC2))),
                                _mm512_set1_epi8(0x1E));
}
inline bool mal_formado(const Bloco &b, const Bloco &ant) {
  const __m512i erro = erros(b.v, ant.v);
  return _mm512_test_epi8_mask(erro, erro) != 0;
}

#include "nucleo_caracteres.inc"
} // namespace avx512

} // namespace

int64_t conta_caracteres_avx512(std::string_view s) { return avx512::conta_caracteres(s); }

QUORVEX_FIM_AVX512
