// The occurrence counter's front, its portable paths and Two-Way. The front
// picks a strategy by word length and by what the CPU runs; the SIMD kernels
// live in busca_x86.cpp, the character count in caracteres.cpp.
#include "busca.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "busca_interno.h"
#include "busca_par.h"
#include "texto.h"

namespace {

Nivel &nivel_vigente() {
  static Nivel nivel = nivel_detectado();
  return nivel;
}

// How common each byte is in the text the tool is usually pointed at
// (Portuguese and English prose, code, logs): bytes listed first are the most
// common, unlisted ones count as rarest. The prefilter compares rare bytes of
// the word so that its candidates are few; the order only has to be roughly
// right, and the hand-over to Two-Way covers texts where it is wrong.
constexpr std::string_view comuns_primeiro =
    " eaosrtindmlcuph\n\xC3vgbfy,.\r\tq\xA3\xA7\xA9\xA1w0xk1ASETCPMDIRNLO"
    "2-_/:\xB3\xAD\xAA\xB5\xA2\xBAjz()\"'=3BFGHUV59487;6>"
    "<[]{}WJKQXYZ*#!?+&%$@|\\~^`\xE2\x80\x9C\x9D\x99\x94";

struct TabelaFrequencia {
  uint8_t posto[256] = {}; // higher = more common
  constexpr TabelaFrequencia() {
    const std::size_t total = comuns_primeiro.size();
    for (std::size_t i = 0; i < total; ++i) {
      uint8_t &p = posto[Byte(comuns_primeiro[i])];
      if (p == 0)
        p = uint8_t(total - i);
    }
  }
};
constexpr TabelaFrequencia frequencia;

// The position of the word's rarest byte (the first of equals).
std::size_t mais_rara(std::string_view palavra) {
  std::size_t melhor = 0;
  for (std::size_t i = 1; i < palavra.size(); ++i)
    if (frequencia.posto[Byte(palavra[i])] < frequencia.posto[Byte(palavra[melhor])])
      melhor = i;
  return melhor;
}

// The second byte of the pair: one whose value differs from the first if the
// word has any, the rarest of those, and of equals the farthest from the
// first. Another copy of the same byte filters little, and near neighbours
// are correlated: in "abab...abaa" against a text of "abab..." the pair
// (first 'b', last 'a') is never in place, where (first 'b', next 'b') is at
// every other start.
std::size_t segunda(std::string_view palavra, std::size_t primeira) {
  const auto distancia = [primeira](std::size_t i) {
    return i > primeira ? i - primeira : primeira - i;
  };
  const auto chave = [&](std::size_t i) {
    const Byte b = Byte(palavra[i]);
    return std::tuple(b == Byte(palavra[primeira]), frequencia.posto[b], SIZE_MAX - distancia(i));
  };
  std::size_t melhor = primeira == 0 ? 1 : 0;
  for (std::size_t i = 0; i < palavra.size(); ++i)
    if (i != primeira && chave(i) < chave(melhor))
      melhor = i;
  return melhor;
}

// Whether some proper prefix of the word is also its suffix, that is,
// whether two occurrences can overlap. Quadratic, so only for short words.
bool tem_borda(std::string_view palavra) {
  for (std::size_t k = 1; k < palavra.size(); ++k)
    if (palavra.substr(k) == palavra.substr(0, palavra.size() - k))
      return true;
  return false;
}

// Two-Way's critical factorisation: where the word splits into a left and a
// right part, and the period that drives its shifts.
struct Fatoracao {
  std::size_t l;       // length of the left part
  std::size_t periodo; // shift after a right-part match
  bool periodica;      // the left part recurs one period later: keep memory
};

// Start of the maximal suffix of w under the byte order (or its reverse when
// `inverso`), and that suffix's period.
std::size_t sufixo_maximo(const Byte *w, std::size_t m, bool inverso, std::size_t &periodo) {
  // Signed positions: the suffix start begins before the word (-1).
  std::ptrdiff_t ms = -1, j = 0, k = 1, p = 1;
  while (std::size_t(j + k) < m) {
    const Byte a = w[j + k];
    const Byte b = w[ms + k];
    if (inverso ? a > b : a < b) {
      j += k;
      k = 1;
      p = j - ms;
    } else if (a == b) {
      if (k != p) {
        ++k;
      } else {
        j += p;
        k = 1;
      }
    } else {
      ms = j++;
      k = p = 1;
    }
  }
  periodo = std::size_t(p);
  return std::size_t(ms + 1);
}

Fatoracao fatora(const Byte *w, std::size_t m) {
  std::size_t p1, p2;
  const std::size_t l1 = sufixo_maximo(w, m, false, p1);
  const std::size_t l2 = sufixo_maximo(w, m, true, p2);
  Fatoracao f{l1 >= l2 ? l1 : l2, l1 >= l2 ? p1 : p2, false};
  f.periodica = f.periodo < m && std::memcmp(w, w + f.periodo, f.l) == 0;
  if (!f.periodica)
    f.periodo = std::max(f.l, m - f.l) + 1;
  return f;
}

// Next alignment from `j` at which the right part's first byte lines up, or
// an alignment past the end when there is none: alignments skipped this way
// would have failed on that byte anyway.
std::size_t alinha(const Byte *t, std::size_t n, const Byte *w, std::size_t m, std::size_t l,
                   std::size_t j) {
  // A few alignments inline first: when the byte is common, a library call
  // per alignment would cost more than the search itself.
  for (const std::size_t fim = std::min(j + 8, n - m + 1); j < fim; ++j)
    if (t[j + l] == w[l])
      return j;
  if (j + m > n)
    return j;
  const void *achado = std::memchr(t + j + l, w[l], n - m + 1 - j);
  return achado ? std::size_t(static_cast<const Byte *>(achado) - t) - l : n;
}

// Eight bytes with byte k in bits 8k..8k+7, whatever the CPU's byte order.
uint64_t oito_bytes(const Byte *p) {
  uint64_t x = carrega<uint64_t>(p);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  x = __builtin_bswap64(x);
#endif
  return x;
}

// 0x80 in each byte of v that is zero, nothing elsewhere (no false hits from
// borrows, unlike the shorter test).
uint64_t bytes_nulos(uint64_t v) {
  constexpr uint64_t baixos = 0x7F7F7F7F7F7F7F7Fu;
  return ~(((v & baixos) + baixos) | v) & ~baixos;
}

// Alignments from `j` to `ate` (exclusive) for the right part's first two
// bytes, eight per step; `ate` if none.
std::size_t varre_par(const Byte *t, const Byte *w, std::size_t l, std::size_t j, std::size_t ate) {
  const uint64_t b1 = 0x0101010101010101u * w[l], b2 = 0x0101010101010101u * w[l + 1];
  // Alignment j+7 reads up to t[j+7+l+1], inside the text while j+7 is a
  // valid alignment, since l+2 <= m.
  for (; j + 8 <= ate; j += 8) {
    const uint64_t z =
        bytes_nulos(oito_bytes(t + j + l) ^ b1) & bytes_nulos(oito_bytes(t + j + l + 1) ^ b2);
    if (z != 0)
      return j + std::size_t(__builtin_ctzll(z)) / 8;
  }
  for (; j < ate; ++j)
    if (t[j + l] == w[l] && t[j + l + 1] == w[l + 1])
      return j;
  return ate;
}

// As alinha, but for the right part's first two bytes. Where Two-Way runs
// the text is full of the word's bytes, so one byte alone would stop it at
// nearly every alignment, while in a periodic text a pair that breaks the
// period does not occur at all. memchr still makes the long jumps over text
// without the first byte; each stop it makes is followed by a stretch of
// pair checks.
std::size_t alinha_par(const Byte *t, std::size_t n, const Byte *w, std::size_t m, std::size_t l,
                       std::size_t j) {
  const std::size_t fim = n - m + 1; // first alignment past the end
  while (true) {
    j = alinha(t, n, w, m, l, j);
    if (j >= fim || t[j + l + 1] == w[l + 1])
      return j;
    const std::size_t ate = std::min(j + 64, fim);
    j = varre_par(t, w, l, j + 1, ate);
    if (j < ate)
      return j;
  }
}

// First index from `i` (below m) where the word and the text differ, or m.
// Eight bytes at a time: on periodic texts the right part often matches for
// long stretches before it fails.
std::size_t primeira_diferenca(const Byte *w, const Byte *t, std::size_t i, std::size_t m) {
  for (; i + 8 <= m; i += 8) {
    const uint64_t x = carrega<uint64_t>(w + i) ^ carrega<uint64_t>(t + i);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (x != 0) // the lowest set bit is in the first differing byte
      return i + std::size_t(__builtin_ctzll(x)) / 8;
#else
    if (x != 0)
      break;
#endif
  }
  while (i < m && w[i] == t[i])
    ++i;
  return i;
}

} // namespace

Nivel nivel_detectado() {
#if QUORVEX_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
      __builtin_cpu_supports("bmi"))
    return Nivel::avx2;
  return Nivel::sse2;
#else
  return Nivel::escalar;
#endif
}

Nivel nivel_atual() { return nivel_vigente(); }

void forca_nivel(Nivel nivel) { nivel_vigente() = std::min(nivel, nivel_detectado()); }

int64_t conta_byte_escalar(std::string_view texto, unsigned char alvo) {
  int64_t total = 0;
  for (const char c : texto)
    total += Byte(c) == alvo;
  return total;
}

PlanoPar planeja_par(std::string_view texto, std::string_view palavra) {
  PlanoPar p{};
  p.t = reinterpret_cast<const Byte *>(texto.data());
  p.n = texto.size();
  p.w = reinterpret_cast<const Byte *>(palavra.data());
  p.m = palavra.size();
  p.exata = p.m <= maximo_exata;
  // The two rarest bytes first: the kernels (and memchr in the portable one)
  // look at those before the others.
  p.nc = p.exata ? int(p.m) : 2;
  p.pos[0] = mais_rara(palavra);
  p.pos[1] = segunda(palavra, p.pos[0]);
  for (std::size_t i = 0, k = 2; i < p.m && int(k) < p.nc; ++i)
    if (i != p.pos[0] && i != p.pos[1])
      p.pos[k++] = i;
  for (int k = 0; k < p.nc; ++k)
    p.byte[k] = p.w[p.pos[k]];
  p.sem_borda = p.exata && !tem_borda(palavra);
  for (std::size_t d = 0; p.exata && d < p.m; ++d)
    p.passos[d] = uint8_t((64 - d + p.m - 1) / p.m);
  return p;
}

int64_t encerra_par(const PlanoPar &p, const Corrida &r) {
  if (r.desistiu == SIZE_MAX)
    return r.total;
  const std::string_view resto(reinterpret_cast<const char *>(p.t) + r.desistiu, p.n - r.desistiu);
  return r.total + conta_duas_vias(resto, {reinterpret_cast<const char *>(p.w), p.m});
}

// The first start from `c` (up to `ultimo`) whose rarest byte is in place,
// or past `ultimo`. A few starts inline before memchr: where the byte is
// dense, a library call per candidate would dominate.
std::size_t proximo_do_byte(const PlanoPar &p, std::size_t c, std::size_t ultimo) {
  for (const std::size_t fim = std::min(c + 16, ultimo + 1); c < fim; ++c)
    if (p.t[c + p.pos[0]] == p.byte[0])
      return c;
  if (c > ultimo)
    return c;
  const void *achado = std::memchr(p.t + c + p.pos[0], p.byte[0], ultimo - c + 1);
  return achado ? std::size_t(static_cast<const Byte *>(achado) - p.t) - p.pos[0] : ultimo + 1;
}

// Portable prefilter: the C library's memchr (vectorised on every platform
// that matters) finds the rarest byte, the rest is the shared bookkeeping.
int64_t conta_par_escalar(std::string_view texto, std::string_view palavra, uint64_t folga) {
  const PlanoPar p = planeja_par(texto, palavra);
  Corrida r;
  r.folga = folga;
  if (p.n < p.m)
    return 0;
  const std::size_t ultimo = p.n - p.m; // last possible start
  for (std::size_t c = proximo_do_byte(p, 0, ultimo); c <= ultimo;
       c = proximo_do_byte(p, std::max(c + 1, r.proximo), ultimo))
    if (casa(p, c) && !consome(p, r, 1, c))
      break;
  return encerra_par(p, r);
}

// Two-Way, counting leftmost non-overlapping matches: after each match the
// search simply starts afresh at the match's end, so every byte is still
// examined a bounded number of times.
int64_t conta_duas_vias(std::string_view texto, std::string_view palavra) {
  const Byte *t = reinterpret_cast<const Byte *>(texto.data());
  const Byte *w = reinterpret_cast<const Byte *>(palavra.data());
  const std::size_t n = texto.size(), m = palavra.size();
  if (m == 0 || n < m)
    return 0;
  const Fatoracao f = fatora(w, m);
  const std::size_t l = f.l;
  int64_t total = 0;
  std::size_t j = 0;
  std::size_t memoria = 0; // bytes of the word known to match at j already
  while (j + m <= n) {
    if (memoria == 0)
      j = m - l >= 2 ? alinha_par(t, n, w, m, l, j) : alinha(t, n, w, m, l, j);
    if (j + m > n)
      break;
    std::size_t i = primeira_diferenca(w, t + j, std::max(l, memoria), m);
    if (i < m) {
      j += i - l + 1;
      memoria = 0;
      continue;
    }
    i = l;
    while (i > memoria && w[i - 1] == t[j + i - 1])
      --i;
    if (i <= memoria) {
      ++total;
      j += m;
      memoria = 0;
    } else {
      j += f.periodo;
      memoria = f.periodica ? m - f.periodo : 0;
    }
  }
  return total;
}

int64_t conta_ocorrencias(std::string_view texto, std::string_view palavra) {
  if (palavra.empty())
    return conta_caracteres(texto) + 1;
  if (palavra.size() > texto.size())
    return 0;
  const Nivel nivel = nivel_atual();
#if QUORVEX_X86
  if (palavra.size() == 1)
    return nivel == Nivel::avx2   ? conta_byte_avx2(texto, Byte(palavra[0]))
           : nivel == Nivel::sse2 ? conta_byte_sse2(texto, Byte(palavra[0]))
                                  : conta_byte_escalar(texto, Byte(palavra[0]));
  return nivel == Nivel::avx2   ? conta_par_avx2(texto, palavra)
         : nivel == Nivel::sse2 ? conta_par_sse2(texto, palavra)
                                : conta_par_escalar(texto, palavra);
#else
  (void)nivel;
  if (palavra.size() == 1)
    return conta_byte_escalar(texto, Byte(palavra[0]));
  return conta_par_escalar(texto, palavra);
#endif
}
