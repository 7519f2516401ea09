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

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "achados.h"
#include "rastro.h"

using Byte = unsigned char;

// A word of one repeated byte c^m, m >= 2 (spaces, dashes, zeros, tabs) is
// counted from one compare of each 64-byte block with c: its greedy matches
// are, in every maximal run of c, the ends of the run's first, second, ...
// m bytes, floor(length / m) of them. The run that crosses into a block
// from the ones before is counted by arithmetic on its length; in the rest
// of the block, the bytes with m or more of the run up to them are found by
// log2(m) shift-ands, and of those the ones m, 2m, ... past the first by a
// few shifts of a doubling span (or, for m = 2, 4, 8, by the carry of adding
// each run's start bit). No loop per run and no branch on the text: in
// indented code and padded numbers whether a block holds a match is a coin
// toss, and a mispredicted branch per block cost more than the arithmetic.
struct Repetido {
  // For lengths the kernels are not built for, up to 64: x / m and x % m
  // for x < 128 (a run that came in shorter than m, with up to a whole
  // block of it).
  uint8_t quociente[128];
  uint8_t resto[128];
};

// The word as the periodic kernels see it, planned once per word.
struct PlanoPeriodico {
  const Byte *w = nullptr;
  std::size_t m = 0;
  std::size_t p = 0;       // the word's smallest period (2p <= m)
  std::size_t passo = 0;   // the stride of greedy matches in a run
  std::size_t rotacao = 0; // where u's least rotation starts in u
  std::size_t minimo = 0;  // m - p: the shortest run that holds the word
  // For a word of one repeated byte (p = 1), counted a 64-byte block at a
  // time by bit arithmetic on where the byte is (bloco_repetido, below).
  Repetido repetido{};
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
  if (p == 1) {
    Repetido &e = r.repetido;
    for (std::size_t x = 0; x < 128 && r.m <= 64; ++x) {
      e.quociente[x] = uint8_t(x / r.m);
      e.resto[x] = uint8_t(x % r.m);
    }
  }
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

// The run that ends at the glitch at `fim` (t[fim] != t[fim+p]), if it is long
// enough: its stretch reaches p bytes past its last unglitched byte.
[[gnu::always_inline]] inline void fecha(Periodos &c, std::size_t fim) {
  if (fim - c.inicio < c.q.minimo)
    return;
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

// A count of a word of one repeated byte (Repetido, above): the matches so
// far; the length of the run of the byte that reaches the next block's
// start (0 if none), counted from where matches may start in it; and the
// last stretch of blocks [ultimo, ultimo_ate) that held a match, with the
// length that came into it, in which termina_repetido finds where the last
// match ends. The kernels built for one length carry the run's length
// whole, so that from block to block it costs an add and a mask; the one
// for any length carries it modulo m. (Kept by the kernels in locals, so
// that they stay in registers.)
struct Repeticoes {
  int64_t total = 0;
  std::size_t corrida = 0;
  std::size_t ultimo = SIZE_MAX; // none yet
  std::size_t ultimo_ate = 0;
  std::size_t corrida_ultimo = 0;
};

// Marks [de, ate) as the last stretch with a match if the count grew in it
// from `antes`, `g` being the run that came into it. By masks rather than
// selects, which the compilers make branches; the vector kernels mark a
// stretch of eight blocks at a time, which took a fifth of the time of
// two-byte words when done for each block.
inline void marca_ultimo(Repeticoes &s, int64_t antes, std::size_t de, std::size_t ate,
                         std::size_t g) {
  const std::size_t achou = 0 - std::size_t(s.total != antes);
  s.ultimo = (de & achou) | (s.ultimo & ~achou);
  s.ultimo_ate = (ate & achou) | (s.ultimo_ate & ~achou);
  s.corrida_ultimo = (g & achou) | (s.corrida_ultimo & ~achou);
}

// The shifts that leave a bit only at the bytes with M of their run up to
// them: each ANDs in the run as far again back, up to M in all.
template <unsigned M> struct Deslocamentos {
  unsigned char de[8] = {};
  std::size_t quantos = 0;
  constexpr Deslocamentos() {
    for (std::size_t tem = 1; tem < M;) {
      const std::size_t d = tem < M - tem ? tem : M - tem;
      de[quantos++] = static_cast<unsigned char>(d);
      tem += d;
    }
  }
};

// The bytes of b's run of ones at bit 63, less one if b is all ones (then
// 63), without a branch where the target lacks LZCNT (BSR leaves a zero
// input undefined, and the compilers test for it).
inline std::size_t uns_acima_quase(uint64_t b) { return std::size_t(std::countl_zero(~b | 1)); }

// The run at a block's start, L bytes of it there (64 if it fills the
// block), joins the g bytes that came in: its matches so far were counted
// when they were g, so it adds floor((g + L) / m) - floor(g / m) (`novas`),
// and the last of them, if any, ends `sobra` = (g + L) % m bytes before the
// run's L-th. M as in bloco_repetido.
struct Primeira {
  std::size_t novas, sobra;
};
template <unsigned M>
[[gnu::always_inline]] inline Primeira primeira_corrida(const PlanoPeriodico &q, std::size_t g,
                                                        std::size_t L) {
  const std::size_t m = M ? M : q.m;
  const std::size_t x = g + L;
  if (M)
    return {x / M - g / M, x % M};
  if (m <= 64) // (g < m <= 64 here, so x < 128.)
    return {q.repetido.quociente[x], q.repetido.resto[x]};
  const std::size_t novas = x >= m; // (g < m and L <= 64 < m: x < 2m)
  return {novas, x - novas * m};
}

// The matches of the runs that begin in block `b` past its first run: a bit
// at every byte with m of its run up to it, and of those, every m-th from
// the first of each run. (No such run holds m bytes when m >= 64.)
template <unsigned M>
[[gnu::always_inline]] inline uint64_t achados_dentro(const PlanoPeriodico &q, uint64_t b) {
  const std::size_t m = M ? M : q.m;
  if (m >= 64)
    return 0;
  uint64_t cheios = b & (b + 1); // (the first run cleared)
  if (M) {
    // (The shifts as constants: the compilers do not fold the loop below.)
    constexpr Deslocamentos<M> d{};
    for (std::size_t k = 0; k < d.quantos; ++k)
      cheios &= cheios << d.de[k];
  } else {
    for (std::size_t tem = 1; tem < m;) {
      const std::size_t d = tem < m - tem ? tem : m - tem;
      cheios &= cheios << d;
      tem += d;
    }
  }
  if (M == 2 || M == 4 || M == 8) {
    // m = 2^k: a run's matches are the bits whose k low bits are its
    // first's. Adding the first bits that have bit j set carries through
    // their runs alone, marking them; a bit whose bit j differs from its
    // run's is out.
    constexpr uint64_t com_bit[] = {0xAAAAAAAAAAAAAAAA, 0xCCCCCCCCCCCCCCCC, 0xF0F0F0F0F0F0F0F0};
    const uint64_t inicios = cheios & ~(cheios << 1);
    uint64_t fora = 0;
    for (unsigned j = 0; (std::size_t(1) << j) < m; ++j) {
      const uint64_t com = ((cheios + (inicios & com_bit[j])) ^ cheios) & cheios;
      fora |= com ^ com_bit[j];
    }
    return cheios & ~fora;
  }
  // Each step reaches as many matches again: a bit `passo` past one found
  // is the next ones if the run holds every byte up to it.
  uint64_t achados = cheios & ~(cheios << 1);
  uint64_t inteiros = cheios; // bits with the `passo` bytes before them in the run
  for (std::size_t passo = m; passo < 64; passo *= 2) {
    achados |= (achados << passo) & inteiros;
    inteiros &= inteiros << passo;
  }
  return achados;
}

// Counts the block of 64 bytes from `base` whose bytes equal to the word's
// are the bits of `b` (bit k: byte base + k), all bytes before it counted.
// M is the word's length where the kernel was built for it, so that the
// divisions by it are multiplies and the shifts constants; 0 for any other
// length, which the plan's tables divide. Branch-free: every block costs the
// same whatever its runs, and the blocks depend on each other only through
// the carried length (an add and a mask).
template <unsigned M>
[[gnu::always_inline]] inline void bloco_repetido(const PlanoPeriodico &q, Repeticoes &s,
                                                  uint64_t b) {
  const std::size_t m = M ? M : q.m;
  const std::size_t g = s.corrida;
  const std::size_t L = std::size_t(std::countr_one(b));
  const Primeira p = primeira_corrida<M>(q, g, L);
  const std::size_t achados = std::size_t(std::popcount(achados_dentro<M>(q, b))) + p.novas;
  s.total += int64_t(achados);
  // The run that reaches the next block: the whole of the first one, with
  // what it carried, if it fills the block (then the block's last run is
  // all of its 64 bytes); else the block's last run.
  const std::size_t cheia = L >> 6;
  const std::size_t junta = 0 - cheia;
  const std::size_t ultima = uns_acima_quase(b) + cheia;
  if (M)
    s.corrida = ultima + (g & junta);
  else if (m <= 64)
    s.corrida = q.repetido.resto[ultima + (g & junta)];
  else
    s.corrida = ultima + ((g - p.novas * m) & junta);
}

// The block at `base`, restricted to the starts from `desde` on: bytes
// before it are no part of any run a match can start in.
inline uint64_t a_partir(uint64_t b, std::size_t base, std::size_t desde) {
  if (desde <= base)
    return b;
  return desde - base >= 64 ? 0 : b & (~uint64_t(0) << (desde - base));
}

// The bits of the bytes equal to c of the up to 64 from `base` (the text
// ends at n), restricted to the starts from `desde` on, one at a time.
inline uint64_t bloco_lento(const Byte *t, std::size_t n, Byte c, std::size_t base,
                            std::size_t desde) {
  uint64_t b = 0;
  for (std::size_t k = 0; k < 64 && base + k < n; ++k)
    b |= uint64_t(t[base + k] == c) << k;
  return a_partir(b, base, desde);
}

// Where the last match ends in the stretch [de, ate) of the text, a run of
// g bytes of the word's coming into it and no match starting before
// `desde`, by the rule itself, a byte at a time (once per count, over a few
// blocks): SIZE_MAX if none.
inline std::size_t fim_da_ultima_repetida(const PlanoPeriodico &q, const Byte *t, std::size_t de,
                                          std::size_t ate, std::size_t g, std::size_t desde) {
  std::size_t r = g % q.m, fim = SIZE_MAX;
  for (std::size_t i = de; i < ate; ++i) {
    r = t[i] == q.w[0] && i >= desde ? r + 1 : 0;
    if (r == q.m) {
      r = 0;
      fim = i + 1;
    }
  }
  return fim;
}

// The bytes from `base` to the text's end (fewer than 64), one at a time;
// then where the last match ends, in the last stretch that held one
// (`desde` if none).
template <unsigned M>
inline Achados termina_repetido(const PlanoPeriodico &q, Repeticoes &s, const Byte *t,
                                std::size_t n, std::size_t base, std::size_t desde) {
  const int64_t antes = s.total;
  const std::size_t g = s.corrida;
  bloco_repetido<M>(q, s, bloco_lento(t, n, q.w[0], base, desde));
  marca_ultimo(s, antes, base, n, g);
  QUORVEX_PASSOU(Atalho::byte_repetido, s.total);
  if (s.ultimo == SIZE_MAX)
    return {s.total, desde};
  return {s.total, fim_da_ultima_repetida(q, t, s.ultimo, s.ultimo_ate, s.corrida_ultimo, desde)};
}

// The lengths the kernels are built for one by one (the rest share one
// built for any length): 2 to 16 bytes, indentation, tabs, zero padding,
// short separators.
constexpr unsigned repetido_medido = 16;

// A kernel for a word of one repeated byte: the matches from `proximo` on.
using ContaRepetido = Achados (*)(const Byte *, std::size_t, const PlanoPeriodico &, std::size_t);

// The one choice among a kernel's builds: the one built for the word's
// length where it is one of the measured ones (`feita`, a template lambda,
// gives the build for M), else `outras`, the shared build or none.
template <class Feita, unsigned... K>
ContaRepetido repetido_por_m(std::size_t m, ContaRepetido outras, Feita feita,
                             std::integer_sequence<unsigned, K...>) {
  ((outras = m == K + 2 ? feita.template operator()<K + 2>() : outras), ...);
  return outras;
}
template <class Feita>
ContaRepetido repetido_por_m(std::size_t m, ContaRepetido outras, Feita feita) {
  return repetido_por_m(m, outras, feita,
                        std::make_integer_sequence<unsigned, repetido_medido - 1>());
}
