// Fast character counts with exactly conta_caracteres' meaning: a
// well-formed UTF-8 sequence is one character, every other byte is one
// character on its own. Well-formed text is counted by its non-continuation
// bytes; any region that does not validate goes to the scalar decoder, so
// exactness never depends on the SIMD code guessing right about bad input.
#include <cstring>

#include "busca_interno.h"
#include "texto.h"

#if QUORVEX_X86
#include <immintrin.h>
#define QUORVEX_AVX2 __attribute__((target("avx2,popcnt,bmi")))
#endif

namespace {

using Byte = unsigned char;

// Decodes from the character boundary `i` until the first boundary at or
// past `fim`, adding the characters to `total`; returns that boundary.
std::size_t decodifica_ate(std::string_view s, std::size_t i, std::size_t fim, int64_t &total) {
  while (i < fim) {
    i += std::size_t(decodifica_utf8(s, i).comprimento);
    ++total;
  }
  return i;
}

// Before handing a region to the scalar decoder, backs up from `i` to the
// lead byte of a sequence that straddles `i` (already counted once, so it is
// uncounted here).
std::size_t volta_ao_inicio(const Byte *t, std::size_t i, bool pendente, int64_t &total) {
  if (!pendente)
    return i;
  for (std::size_t j = 1; j <= 3; ++j) {
    const Byte b = t[i - j];
    if (b < 0xC0)
      continue;
    const std::size_t comprimento = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (comprimento > j) {
      --total;
      return i - j;
    }
  }
  return i;
}

// Decoding with a shortcut for runs of ASCII: the tail after the vector
// blocks, and the whole count where nothing better is available.
int64_t conta_decodificando(std::string_view s) {
  const Byte *t = reinterpret_cast<const Byte *>(s.data());
  int64_t total = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    uint64_t oito;
    if (s.size() - i >= 8 && (std::memcpy(&oito, t + i, 8), (oito & 0x8080808080808080u) == 0)) {
      total += 8; // eight ASCII bytes
      i += 8;
    } else {
      i = decodifica_ate(s, i, i + 1, total);
    }
  }
  return total;
}

// Classes of 64 bytes, one bit per byte (bit k = byte k).
struct Classes {
  uint64_t altos;  // 80..FF
  uint64_t cont;   // 80..BF
  uint64_t lider2; // C2..DF
  uint64_t lider3; // E1..EC, EE..EF: three-byte leads whose continuations are any 80..BF
};

// Counts by byte classes, which need no byte shuffle: ASCII, two-byte
// sequences and three-byte ones led by E1..EC or EE..EF are validated with
// bitmask arithmetic, and a block with any other lead (E0, ED, four-byte,
// stray C0/C1/F5..) goes to the scalar decoder, which stays exact on
// everything. `Classificador` computes the classes from 64 bytes.
template <class Classificador> int64_t conta_por_classes(std::string_view s) {
  const Byte *t = reinterpret_cast<const Byte *>(s.data());
  const std::size_t n = s.size();
  int64_t total = 0;
  std::size_t i = 0;
  uint64_t devidas = 0; // continuations owed at the start of the block
  while (n - i >= 64) {
    __builtin_prefetch(t + i + adiante);
    if ((Classificador::altos(t + i) | devidas) == 0) {
      total += 64;
      i += 64;
      continue;
    }
    const Classes c = Classificador::classes(t + i);
    const uint64_t esperadas = devidas | c.lider2 << 1 | c.lider3 << 1 | c.lider3 << 2;
    if (c.altos != (c.cont | c.lider2 | c.lider3) || c.cont != esperadas) {
      const std::size_t fim = i + 64;
      i = decodifica_ate(s, volta_ao_inicio(t, i, devidas != 0, total), fim, total);
      devidas = 0;
      continue;
    }
    total += 64 - __builtin_popcountll(c.cont);
    devidas = (c.lider2 | c.lider3) >> 63 | (c.lider3 >> 62 & 1) | (c.lider3 >> 63) << 1;
    i += 64;
  }
  i = volta_ao_inicio(t, i, devidas != 0, total);
  return total + conta_decodificando(s.substr(i));
}

// The classes eight bytes at a time in a 64-bit register, for any CPU.
struct ClassesPortateis {
  static constexpr uint64_t alto = 0x8080808080808080u;

  static uint64_t palavra(const Byte *p) {
    uint64_t x;
    std::memcpy(&x, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    x = __builtin_bswap64(x); // byte k must be the k-th lowest
#endif
    return x;
  }
  // The top bit of each byte of `v` (others clear), gathered into 8 bits.
  static uint64_t junta(uint64_t v) { return ((v >> 7) * 0x0102040810204080u) >> 56; }
  // Top bit set in each byte of `v` (bytes at most 0x1E) that is not zero.
  static uint64_t nao_zero(uint64_t v, uint64_t soma) { return (v + soma) & alto; }

  static uint64_t altos(const Byte *p) {
    uint64_t m = 0;
    for (int q = 0; q < 8; ++q)
      m |= junta(palavra(p + 8 * q) & alto) << (8 * q);
    return m;
  }
  static Classes classes(const Byte *p) {
    Classes c{};
    for (int q = 0; q < 8; ++q) {
      // Bit 7 of each byte of x << k is bit 7-k of the same byte.
      const uint64_t x = palavra(p + 8 * q), b6 = x << 1, b5 = x << 2, b4 = x << 3;
      const uint64_t baixo = x & 0x0F0F0F0F0F0F0F0Fu;
      const uint64_t lider2 = x & b6 & ~b5 & nao_zero(x & 0x1E1E1E1E1E1E1E1Eu, 0x7E7E7E7E7E7E7E7Eu);
      const uint64_t lider3 = x & b6 & b5 & ~b4 & nao_zero(baixo, 0x7F7F7F7F7F7F7F7Fu) &
                              nao_zero(baixo ^ 0x0D0D0D0D0D0D0D0Du, 0x7F7F7F7F7F7F7F7Fu);
      c.altos |= junta(x & alto) << (8 * q);
      c.cont |= junta(x & ~b6 & alto) << (8 * q);
      c.lider2 |= junta(lider2 & alto) << (8 * q);
      c.lider3 |= junta(lider3 & alto) << (8 * q);
    }
    return c;
  }
};

} // namespace

int64_t conta_caracteres_escalar(std::string_view s) {
  return conta_por_classes<ClassesPortateis>(s);
}

#if QUORVEX_X86

namespace {

// Whether the validated bytes just before `fim` end inside a sequence that
// the next bytes must finish.
bool incompleta(const Byte *fim) { return fim[-1] >= 0xC0 || fim[-2] >= 0xE0 || fim[-3] >= 0xF0; }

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

} // namespace

namespace {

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

QUORVEX_AVX2 inline __m256i tabela(char a0, char a1, char a2, char a3, char a4, char a5, char a6,
                                   char a7, char a8, char a9, char a10, char a11, char a12,
                                   char a13, char a14, char a15) {
  return _mm256_broadcastsi128_si256(
      _mm_setr_epi8(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15));
}

// The bytes of `v` moved N places later, the gap filled from the end of `ant`.
template <int N> QUORVEX_AVX2 inline __m256i recua(__m256i v, __m256i ant) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(ant, v, 0x21), 16 - N);
}

// Non-zero in the lanes where `v` (preceded by `ant`) breaks well-formedness.
QUORVEX_AVX2 inline __m256i erros_avx2(__m256i v, __m256i ant) {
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
QUORVEX_AVX2 inline uint32_t continuacoes(__m256i v) {
  return uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v)));
}

} // namespace

int64_t conta_caracteres_sse2(std::string_view s) { return conta_por_classes<ClassesSse2>(s); }

QUORVEX_AVX2 int64_t conta_caracteres_avx2(std::string_view s) {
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

#endif

// The front: the fastest version this CPU runs.
int64_t conta_caracteres(std::string_view s) {
#if QUORVEX_X86
  switch (nivel_atual()) {
  case Nivel::avx2:
    return conta_caracteres_avx2(s);
  case Nivel::sse2:
    return conta_caracteres_sse2(s);
  default:
    break;
  }
#endif
  return conta_caracteres_escalar(s);
}
