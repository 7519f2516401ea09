// Two-Way (Crochemore and Perrin, "Two-way string-matching", 1991), the
// counter's guaranteed-linear method: the pair prefilter hands it the rest of
// the text when false candidates start to cost more than a scan.
//
// The word w is split at a critical factorisation w = u v (u is the left
// part, of length l): v is compared left to right from each alignment, and
// only when all of v matches is u compared right to left. A mismatch in v at
// i shifts by i - l + 1; a full match of v with a mismatch in u shifts by the
// word's period p. When u recurs p bytes later the bytes known to match after
// such a shift are remembered, so no byte of the text is compared more than a
// bounded number of times (the memory rule); otherwise the shift is
// max(|u|, |v|) + 1 and nothing needs remembering.
// The factorisation comes from the maximal suffixes under the byte order and
// its reverse, whichever starts later.
#include "duas_vias.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

using Byte = unsigned char;

uint64_t carrega_64(const Byte *p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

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
  uint64_t x = carrega_64(p);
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
    const uint64_t x = carrega_64(w + i) ^ carrega_64(t + i);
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

Fatoracao fatora(std::string_view palavra) {
  const Byte *w = reinterpret_cast<const Byte *>(palavra.data());
  const std::size_t m = palavra.size();
  if (m == 0)
    return {};
  std::size_t p1, p2;
  const std::size_t l1 = sufixo_maximo(w, m, false, p1);
  const std::size_t l2 = sufixo_maximo(w, m, true, p2);
  Fatoracao f{l1 >= l2 ? l1 : l2, l1 >= l2 ? p1 : p2, false};
  f.periodica = f.periodo < m && std::memcmp(w, w + f.periodo, f.l) == 0;
  if (!f.periodica)
    f.periodo = std::max(f.l, m - f.l) + 1;
  return f;
}

int64_t conta_duas_vias(std::string_view texto, std::string_view palavra) {
  return conta_duas_vias(texto, palavra, fatora(palavra)).total;
}

// Two-Way, counting leftmost non-overlapping matches: after each match the
// search simply starts afresh at the match's end, so every byte is still
// examined a bounded number of times.
Achados conta_duas_vias(std::string_view texto, std::string_view palavra, const Fatoracao &f) {
  const Byte *t = reinterpret_cast<const Byte *>(texto.data());
  const Byte *w = reinterpret_cast<const Byte *>(palavra.data());
  const std::size_t n = texto.size(), m = palavra.size();
  Achados r;
  if (m == 0 || n < m)
    return r;
  const std::size_t l = f.l;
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
      ++r.total;
      j += m;
      r.proximo = j;
      memoria = 0;
    } else {
      j += f.periodo;
      memoria = f.periodica ? m - f.periodo : 0;
    }
  }
  return r;
}
