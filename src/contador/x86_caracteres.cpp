// The character kernels for x86-64. SSE2 has no byte shuffle, so its kernel
// is the count by byte classes (caracteres.h) with the classes computed by
// compares; the AVX2 kernel validates with nibble lookups instead and keeps
// the scalar decoder for the blocks that fail. The AVX2 code is compiled
// under the AVX2 target inside an anonymous namespace, so only its entry
// point is visible and the front calls it after checking the CPU.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <immintrin.h>

#include "alvo_avx2.h"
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

inline __m256i tabela(char a0, char a1, char a2, char a3, char a4, char a5, char a6, char a7,
                      char a8, char a9, char a10, char a11, char a12, char a13, char a14,
                      char a15) {
  return _mm256_broadcastsi128_si256(
      _mm_setr_epi8(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15));
}

// The bytes of `v` moved N places later, the gap filled from the end of `ant`.
template <int N> inline __m256i recua(__m256i v, __m256i ant) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(ant, v, 0x21), 16 - N);
}

// Non-zero in the lanes where `v` (preceded by `ant`) breaks well-formedness.
inline __m256i erros_avx2(__m256i v, __m256i ant) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i ant1 = recua<1>(v, ant);
  const __m256i alto1 = _mm256_and_si256(_mm256_srli_epi16(ant1, 4), nibble);
  const __m256i baixo1 = _mm256_and_si256(ant1, nibble);
  const __m256i alto2 = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
  const __m256i t1 = _mm256_shuffle_epi8(
      tabela(longo, longo, longo, longo, longo, longo, longo, longo, duas_cont, duas_cont,
             duas_cont, duas_cont, curto | sobrelongo2, curto, curto | sobrelongo3 | surrogato,
             curto | grande | grande1000 | sobrelongo4),
      alto1);
  const char g = vai_um | grande | grande1000;
  const __m256i t2 = _mm256_shuffle_epi8(
      tabela(vai_um | sobrelongo3 | sobrelongo2 | sobrelongo4, vai_um | sobrelongo2, vai_um, vai_um,
             vai_um | grande, g, g, g, g, g, g, g, g, g | surrogato, g, g),
      baixo1);
  const char c8 = longo | sobrelongo2 | duas_cont | sobrelongo3 | grande1000 | sobrelongo4;
  const char c9 = longo | sobrelongo2 | duas_cont | sobrelongo3 | grande;
  const char cab = longo | sobrelongo2 | duas_cont | surrogato | grande;
  const __m256i t3 =
      _mm256_shuffle_epi8(tabela(curto, curto, curto, curto, curto, curto, curto, curto, c8, c9,
                                 cab, cab, curto, curto, curto, curto),
                          alto2);
  const __m256i especiais = _mm256_and_si256(_mm256_and_si256(t1, t2), t3);
  // Second and third continuations are the only legal continuation pairs.
  const __m256i terceiro = _mm256_subs_epu8(recua<2>(v, ant), _mm256_set1_epi8(0x60));
  const __m256i quarto = _mm256_subs_epu8(recua<3>(v, ant), _mm256_set1_epi8(0x70));
  const __m256i devida =
      _mm256_and_si256(_mm256_or_si256(terceiro, quarto), _mm256_set1_epi8(char(0x80)));
  return _mm256_xor_si256(especiais, devida);
}

// Continuation bytes (0x80..0xBF, below -64 as signed) of 32 bytes.
inline uint32_t continuacoes(__m256i v) {
  return uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v)));
}

} // namespace

int64_t conta_caracteres_avx2(std::string_view s) {
  const Byte *t = reinterpret_cast<const Byte *>(s.data());
  const std::size_t n = s.size();
  int64_t total = 0;
  std::size_t i = 0;
  std::size_t recomeco = 0;             // where the vector pass last started afresh
  __m256i ant = _mm256_setzero_si256(); // the 32 bytes before i
  uint32_t altos_ant = 0;               // their bytes >= 0x80
  // Few data-dependent branches: a mispredicted one stalls the loads of the
  // next blocks, and this loop is otherwise limited by memory alone.
  while (n - i >= 64) {
    _mm_prefetch(reinterpret_cast<const char *>(t + i + adiante), _MM_HINT_T0);
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(t + i + 32));
    const uint32_t altos_a = uint32_t(_mm256_movemask_epi8(a));
    const uint32_t altos_b = uint32_t(_mm256_movemask_epi8(b));
    // ASCII, and nothing before it that could still want continuations.
    if ((altos_a | altos_b | altos_ant >> 29) == 0) {
      total += 64;
    } else {
      const __m256i erro = _mm256_or_si256(erros_avx2(a, ant), erros_avx2(b, a));
      if (!_mm256_testz_si256(erro, erro)) {
        // Something here is not well-formed: the scalar decoder, from the
        // last boundary before the block to the first one after it, then a
        // fresh start as if the text began there.
        const bool pendente = i > recomeco && incompleta(t + i);
        const std::size_t fim = i + 64;
        i = decodifica_ate(s, volta_ao_inicio(t, i, pendente, total), fim, total);
        recomeco = i;
        ant = _mm256_setzero_si256();
        altos_ant = 0;
        continue;
      }
      const uint64_t cont = continuacoes(a) | uint64_t(continuacoes(b)) << 32;
      total += 64 - __builtin_popcountll(cont);
    }
    ant = b;
    altos_ant = altos_b;
    i += 64;
  }
  const bool pendente = i > recomeco && incompleta(t + i);
  i = volta_ao_inicio(t, i, pendente, total);
  return total + conta_decodificando(s.substr(i));
}

QUORVEX_FIM_AVX2
