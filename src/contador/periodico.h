// Counting a strongly periodic word (its smallest period p at most half its
// length m) by the runs of its period in the text. An occurrence at s makes
// the text repeat itself with period p over [s, s+m): t[i] == t[i+p] for
// every i in [s, s+m-p). So the kernels mark the "glitches" g[i] = (t[i] !=
// t[i+p]) with a compare of the text with itself shifted by p, 64 bytes at a
// time, and only a run of at least m-p bytes without a glitch can hold an
// occurrence. Random text and near misses (whose glitches come every few
// bytes) cost the compare and a few scalar operations per block, and no
// candidate is ever verified. For a word of one repeated byte (p = 1) the
// kernels compare the text with that byte instead, and mark a glitch
// wherever it or the next byte is another: runs of other bytes hold no
// occurrence, and text without the byte passes a block at a time.
//
// Inside a long enough run the text is p-periodic, and since the word's first
// p bytes (u) are primitive, u occurs there at one residue mod p only, if at
// all: where the least rotation of the run's first p bytes lines up with the
// least rotation of u (both found in time linear in p with no memory). From
// the first such start the greedy matches lie `passo` apart (the least
// multiple of p not under m), so a run is counted by arithmetic. Each byte is
// compared once whatever the text, so this kernel never hands over.
//
// The run bookkeeping is plain C++ shared by every level (the vector loops
// are in nucleo_periodico.inc, the portable one in periodico.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "achados.h"
#include "rastro.h"

using Byte = unsigned char;

// The word as the periodic kernels see it, planned once per word.
struct PlanoPeriodico {
  const Byte *w = nullptr;
  std::size_t m = 0;
  std::size_t p = 0;       // the word's smallest period (2p <= m)
  std::size_t passo = 0;   // the stride of greedy matches in a run
  std::size_t rotacao = 0; // where u's least rotation starts in u
  std::size_t minimo = 0;  // m - p: the shortest run that holds the word
};

// Whether the word (of smallest period `p`) is one these kernels count.
inline bool periodica(std::size_t m, std::size_t p) { return m >= 2 && 2 * p <= m; }

// Where the least rotation of the p bytes from `s` starts, reading up to
// 2p - 1 bytes from s (which must repeat with period p over them): the
// two-candidate scan of least rotations, linear in p, no memory. Two runs
// whose first p bytes are rotations of each other give the same rotation,
// shifted by where they start.
inline std::size_t rotacao_minima(const Byte *s, std::size_t p) {
  std::size_t i = 0, j = 1, k = 0;
  while (i < p && j < p && k < p) {
    const Byte a = s[i + k], b = s[j + k];
    if (a == b) {
      ++k;
      continue;
    }
    if (a > b)
      i += k + 1;
    else
      j += k + 1;
    if (i == j)
      ++j;
    k = 0;
  }
  return i < j ? i : j;
}

// The plan for a word whose smallest period is `p` (periodica(m, p) must
// hold); `palavra` must outlive it.
inline PlanoPeriodico planeja_periodico(std::string_view palavra, std::size_t p) {
  PlanoPeriodico r;
  r.w = reinterpret_cast<const Byte *>(palavra.data());
  r.m = palavra.size();
  r.p = p;
  r.passo = (r.m + p - 1) / p * p;
  r.rotacao = rotacao_minima(r.w, p); // (the word holds 2p bytes of u's repetition)
  r.minimo = r.m - p;
  return r;
}

// A count over one text: the plan, the text, what is found so far, and where
// the current run without a glitch began.
struct Periodos {
  const Byte *t;
  std::size_t n;
  PlanoPeriodico q;
  Achados a;
  std::size_t inicio = 0; // first byte of the current run of t[i] == t[i+p]
};

// x / d, where x is most often under 2d: where a word matches densely
// (indentation, separator lines) each run holds one or two matches, and a
// division per run was most of the kernel's time there (12 spaces in
// indented text: three divisions per run, about 80% of the count).
inline std::size_t divide_pouco(std::size_t x, std::size_t d) {
  return x < d ? 0 : x < 2 * d ? 1 : x / d;
}

// Counts the occurrences in the stretch [a, e) of the text, which repeats
// with period p and holds at least m bytes, none starting before a.proximo.
[[gnu::noinline]] inline void conta_trecho(Periodos &c, std::size_t a, std::size_t e) {
  const PlanoPeriodico &q = c.q;
  const std::size_t desde = c.a.proximo > a ? c.a.proximo : a;
  if (desde + q.m > e)
    return;
  // The one residue where u can start in this stretch: where the stretch's
  // least rotation lines up with u's.
  const std::size_t r = rotacao_minima(c.t + a, q.p);
  const std::size_t alinha = r + q.p - q.rotacao;                      // (below 2p)
  const std::size_t fase = a + (alinha < q.p ? alinha : alinha - q.p); // first such start from a
  for (std::size_t k = 0; k < q.p; ++k)
    if (c.t[fase + k] != q.w[k])
      return; // the stretch repeats something else: no occurrence in it
  // The first start from desde at fase's residue. (fase < a + p <= desde + p;
  // desde is past a only by where the last match ended, most often less
  // than p on.)
  const std::size_t d = desde + q.p - fase;
  const std::size_t s = desde + (q.p - 1 - (d - 1 - divide_pouco(d - 1, q.p) * q.p));
  if (s + q.m > e)
    return;
  const std::size_t quantos = divide_pouco(e - q.m - s, q.passo) + 1;
  c.a.total += int64_t(quantos);
  c.a.proximo = s + (quantos - 1) * q.passo + q.m;
  QUORVEX_PASSOU(Atalho::corrida_do_periodo, e - q.p - a);
}

// The same for a word of one repeated byte (p = 1: spaces, dashes, zeros),
// inline: its stretch is a run of one byte, which either is the word's or
// not, and its matches start from the run's first allowed byte. Where such
// words match densely (indentation, zero-padded numbers) a run is closed
// every few dozen bytes, and the call and the general case's rotation were
// a third of the count's instructions.
[[gnu::always_inline]] inline void conta_corrida_de_byte(Periodos &c, std::size_t a,
                                                         std::size_t e) {
  const PlanoPeriodico &q = c.q;
  const std::size_t s = c.a.proximo > a ? c.a.proximo : a;
  if (c.t[a] != q.w[0] || s + q.m > e)
    return;
  const std::size_t quantos = divide_pouco(e - q.m - s, q.m) + 1; // (passo = m)
  c.a.total += int64_t(quantos);
  c.a.proximo = s + quantos * q.m;
  QUORVEX_PASSOU(Atalho::corrida_do_periodo, e - 1 - a);
}

// The run that ends at the glitch at `fim` (t[fim] != t[fim+p]), if it is long
// enough: its stretch reaches p bytes past its last unglitched byte.
[[gnu::always_inline]] inline void fecha(Periodos &c, std::size_t fim) {
  if (fim - c.inicio < c.q.minimo)
    return;
  if (c.q.p == 1)
    conta_corrida_de_byte(c, c.inicio, fim + 1);
  else
    conta_trecho(c, c.inicio, fim + c.q.p);
}

// Whether the glitches `g` may leave a run of `minimo` clear bits between
// them: a run of 2L-1 or more covers an aligned lane of L bits, so for such
// lengths a mask with no clear lane (random text: nearly every one) has none,
// with one test instead of the shift-and. (x - 1) & ~x has the top bit of a
// lane set only at or above a clear one: exact for whether there is one.
inline bool talvez_corrida(uint64_t g, std::size_t minimo) {
  if (minimo >= 31)
    return ((g - 0x0001000100010001u) & ~g & 0x8000800080008000u) != 0;
  if (minimo >= 15)
    return ((g - 0x0101010101010101u) & ~g & 0x8080808080808080u) != 0;
  if (minimo >= 7)
    return ((g - 0x1111111111111111u) & ~g & 0x8888888888888888u) != 0;
  return ~g != 0;
}

// Takes the glitches of the 64 bytes from `base` (bit k: t[base+k] !=
// t[base+k+p]). A block without glitches extends the run; otherwise the run
// from before ends at its first glitch, a new one starts after its last, and
// the runs wholly inside it are looked at only when one is long enough: the
// shift-and below leaves a bit at every start of `minimo` unglitched bytes in
// log2(minimo) steps, so a block of short runs (random text) costs a few
// operations whatever the number of its glitches.
[[gnu::always_inline]] inline void consome_falhas(Periodos &c, uint64_t g, std::size_t base) {
  if (g == 0)
    return;
  const unsigned primeira = unsigned(__builtin_ctzll(g));
  const unsigned ultima = 63u - unsigned(__builtin_clzll(g));
  fecha(c, base + primeira);
  if (c.q.minimo < 63 && ultima > primeira + c.q.minimo && talvez_corrida(g, c.q.minimo)) {
    // Runs between the first and the last glitch.
    uint64_t livre = ~g;
    for (std::size_t tem = 1; tem < c.q.minimo;) {
      const std::size_t d = tem < c.q.minimo - tem ? tem : c.q.minimo - tem;
      livre &= livre >> d;
      tem += d;
    }
    // Only starts after the first glitch whose window ends before the last.
    livre &= (~uint64_t(0) << primeira) & (~uint64_t(0) >> (63 - ultima));
    while (livre) {
      const unsigned de = unsigned(__builtin_ctzll(livre));
      const unsigned ate = unsigned(__builtin_ctzll(g & (~uint64_t(0) << de)));
      c.inicio = base + de;
      fecha(c, base + ate);
      livre &= ate >= 63 ? 0 : ~uint64_t(0) << (ate + 1);
    }
  }
  c.inicio = base + ultima + 1;
}

// The glitches of the starts from `base` to the last one (n - p - 1), one at
// a time, and the run left open at the text's end.
inline Achados termina_periodos(Periodos &c, std::size_t base) {
  const std::size_t fim = c.n - c.q.p; // starts with a byte p on
  for (; base < fim; base += 64) {
    uint64_t g = 0;
    for (std::size_t k = 0; k < 64 && base + k < fim; ++k)
      g |= uint64_t(c.t[base + k] != c.t[base + k + c.q.p]) << k;
    consome_falhas(c, g, base);
  }
  // The run still open reaches the text's end. (The bits past the last
  // start were left clear: they only lengthen that run, which ends here.)
  fecha(c, fim);
  return c.a;
}
