// The packed-pair prefilter, shared by its kernels at every instruction-set
// level. The word is planned once (par.cpp): a few of its bytes, by offset.
// A kernel loads the text at those offsets for 64 starts at a time and
// compares each load with its byte, so the AND of the compares has a bit set
// for every start where all the planned bytes are in place. What follows
// here turns such a mask into counted, non-overlapping matches, verifying
// candidates when the mask is not exact and keeping the cost of false ones
// under a budget (the folga); past it the kernel stops and the front hands
// the rest on: a long word's pair to its wide plan (amplo, below), that plan
// to Two-Way. Everything is plain C++ so that it inlines into the
// vector kernels whatever their target.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "nucleos.h"
#include "rastro.h"

// Words up to this length are compared whole in the vector registers: the
// mask is then exact, so frequent short words need no verification and, when
// they cannot overlap themselves, not even a branch per match.
constexpr std::size_t maximo_exata = 8;
// How many bytes a long word's wide plan compares (amplo, below): a word of
// up to this length is compared whole there, a longer one on this many of
// its bytes. 32 compared whole would leave no word under 33 bytes a false
// candidate, but the compares cost twice as much on every byte of random
// two-letter text, more than the false candidates 16 of them let through.
constexpr std::size_t maximo_amplo = 16;

// The word as the pair kernels see it. Planned once per word (planeja_par);
// a kernel takes a copy and fills in the text it scans (t, n).
struct PlanoPar {
  const Byte *t;
  std::size_t n;
  const Byte *w;
  std::size_t m;
  // The bytes the prefilter compares, by offset in the word: the whole word
  // when it is short, otherwise its two rarest bytes (nc = 2). A long word
  // keeps more in the rest of the arrays, for its wide plan (amplo): its
  // number is `nc_amplo`.
  int nc;
  int nc_amplo;
  std::size_t pos[maximo_amplo];
  Byte byte[maximo_amplo];
  bool exata; // the compared bytes are the whole word: no verify needed
  // The plan compares every byte of the word (exact words, those up to
  // maximo_amplo bytes planned whole, and their wide plan): each candidate
  // is a match.
  bool completa;
  bool sem_borda; // the word cannot overlap itself
  // The first byte alone is rare enough in the text to skip blocks by (its
  // own counts say so): one compare per start instead of two.
  bool um_basta;
  // What the kernel may spend per byte of text on false candidates before it
  // hands over (see custo_falso): the pair's allowance, or the wide plan's.
  uint64_t permitido;
  // For an exact word with a border, what its overlaps allow. Two of its
  // occurrences may lie d < m apart only where d is a period of the word
  // (bit d of `sobreposicoes`). In a chain of candidates `periodo` (p, the
  // smallest period) apart, as in a run of "ababab", the greedy
  // matches are every `passo`-th byte, the smallest multiple of p not under
  // m; `cadeia` has a bit at every multiple of p, to read such a chain off a
  // mask. `inverso_passo` divides by the stride with a multiply.
  uint8_t periodo;
  uint8_t sobreposicoes;
  uint8_t passo;
  uint32_t inverso_passo;
  uint64_t cadeia;
  // Whether every overlap is a multiple of p ("aba", "abab"; not "aabaa",
  // whose occurrences may lie 3 or 4 apart). Then two chains never come
  // within m of each other, and `marcos` (a bit at every multiple of passo)
  // picks the matches of every chain in a block without a branch.
  bool cadeias_soltas;
  uint64_t marcos;
};

// Progress of one count: what it has found so far, and what the prefilter
// has spent.
struct Corrida : Achados {
  uint64_t gasto = 0; // cost of the candidates that were not matches
  uint64_t folga = folga_padrao;
  std::size_t desistiu = SIZE_MAX; // where the prefilter handed over, if it did
};

// Where a prefix of the word stops repeating with its period: text that
// repeats with `periodo` matches the word's first `onde` bytes at one start
// in `periodo`, so a count that verifies such near misses left to right
// compares onde / periodo bytes for each byte of text. The costliest such
// break of a word, of those at least two periods in (periodo 0: none), is
// found with the word's failure function, which this fills in (`falha`:
// room for one entry per byte of the word).
struct Quebra {
  std::size_t periodo = 0;
  std::size_t onde = 0;
};
Quebra quebra_mais_cara(std::string_view palavra, uint32_t *falha);

// The plan for a word of two or more bytes (`periodo`: its smallest period,
// its length when two of its occurrences cannot overlap, which the front
// has from the failure function; `quebra`: its costliest break, if known,
// which a long word's wide plan then compares); `palavra` must outlive it.
// `inteira`: whether a word of 9 to 16 bytes starts on its wide plan, which
// compares it whole. That pays where the kernel slides over dense stretches
// and a popcount then counts the matches; a level that cannot slide would
// load the text at every byte of the word, more than verifying a match
// costs, so there (inteira false) such a word is planned as a longer one:
// its pair first, verifying each candidate, and its wide plan (whole, as
// amplo makes it) only where the front hands over to it.
PlanoPar planeja_par(std::string_view palavra, std::size_t periodo, const Quebra &quebra = {},
                     bool inteira = true);
// The same, with the bytes ranked by how often they occur in `amostra` (a
// piece of the text about to be counted), the byte rank breaking ties: where
// the text is not the prose the rank assumes, its own counts pick bytes that
// are rare in it. Any plan counts the same; only the number of false
// candidates differs.
PlanoPar planeja_par_no_texto(std::string_view palavra, std::size_t periodo,
                              std::string_view amostra, const Quebra &quebra = {},
                              bool inteira = true);
// (A bool, whether the word has a border, would otherwise pass for a period
// of 0 or 1 and plan the word wrong without a word from the compiler.)
PlanoPar planeja_par(std::string_view, bool, const Quebra & = {}) = delete;
PlanoPar planeja_par_no_texto(std::string_view, bool, std::string_view,
                              const Quebra & = {}) = delete;

// The plan, pointed at the text a kernel is about to scan.
inline PlanoPar sobre(const PlanoPar &plano, std::string_view texto) {
  PlanoPar p = plano;
  p.t = reinterpret_cast<const Byte *>(texto.data());
  p.n = texto.size();
  return p;
}

// What the kernel hands back to the front.
inline Parcial parcial(const Corrida &r) { return {{r.total, r.proximo}, r.desistiu}; }

template <class T> inline T carrega(const Byte *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The charge for false candidates, in sixteenths of a nanosecond as measured
// on x86-64 at a few GHz (bench/bench_busca.cpp, the quase_* rows): a false
// candidate costs the vector kernels about 1.6 ns where they fall in a
// pattern (periodic text), but about 6 ns where they fall at random, since
// then the branches on the mask and on the compare miss; the charge is the
// latter, as nothing tells the two apart. One more byte of a long compare is
// about a sixteenth. Any allowance per byte keeps the count linear: the
// prefilter's work is bounded by it before the next method takes over.
constexpr uint64_t custo_falso = 96;
// The pair's allowance: the wide plan scans about 0.1 ns a byte slower than
// the pair where neither finds candidates, so the pair hands over to it once
// false candidates cost more than that, about one every fifty bytes.
constexpr uint64_t permitido_par = 2;
// The wide plan's allowance. Two-Way costs from 0.3 ns a byte on periodic
// text to 1.5-3 on text of two letters at random, where its shifts are short
// and its branches unpredictable. The wide plan's false candidates cost it
// 3-4 ns each at random (charged 6) and cannot lie closer than the periods
// it breaks (par.cpp), so near misses planted in random text, one in 16
// bytes at most for a 21-byte word, are charged about 6 a byte and stay
// with it. Past 12 a byte the candidates are denser than planting allows,
// or their compares long: the text repeats with a period the plan does not
// break, where Two-Way is fast. (At 48, a 600-byte word in text of period
// 20 kept the wide plan at 1 ns a byte, four times Two-Way's.)
constexpr uint64_t permitido_amplo = 12;

// A long word's wide plan: the same pair and more of its bytes, the whole
// word up to 16 bytes, otherwise 16 that text repeating with a short period
// cannot all hold (par.cpp). Where the pair alone lets through too
// many false candidates, near misses on periodic text above all, the front
// goes on with this plan before it resorts to Two-Way: a compare per byte
// of the plan and start costs more than two where candidates are rare, far
// less than a branch and a verification per false candidate.
inline bool tem_amplo(const PlanoPar &p) { return !p.exata && p.nc < p.nc_amplo; }
inline PlanoPar amplo(const PlanoPar &p) {
  PlanoPar a = p;
  a.nc = p.nc_amplo;
  a.completa = p.m <= maximo_amplo;
  a.permitido = permitido_amplo;
  return a;
}

// The bits that differ between the 16 bytes at t + o and at w + o.
[[gnu::always_inline]] inline uint64_t difere16(const Byte *t, const Byte *w, std::size_t o) {
  return (carrega<uint64_t>(t + o) ^ carrega<uint64_t>(w + o)) |
         (carrega<uint64_t>(t + o + 8) ^ carrega<uint64_t>(w + o + 8));
}

// Whether the word is at `t`. Short words are compared with two overlapping
// loads each way. Longer ones compare up to 32 bytes in one go, with
// overlapping loads and no branch until the end: where near misses are
// planted, the first bytes match or not at random, and a branch per eight
// bytes would miss every other time. Only past 32 bytes equal does a long
// word compare the rest. A miss adds its cost to `gasto`, and the bytes of
// the long compare when it ran.
[[gnu::always_inline]] inline bool confere(const Byte *t, const Byte *w, std::size_t m,
                                           uint64_t &gasto) {
  bool igual;
  if (m >= 16) {
    const std::size_t a = m < 32 ? m - 16 : 16; // the two loads that end the first 32 or m
    const uint64_t x = difere16(t, w, 0) | difere16(t, w, a);
    if (x != 0) {
      gasto += custo_falso;
      return false;
    }
    if (m <= 32)
      return true;
    if (m <= 64) {
      // The rest the same way, ending at m: a log line counted whole is
      // found by its first bytes on every line, where a library call per
      // line to compare the rest cost a tenth of the run.
      const std::size_t b = m - 32;
      igual = (difere16(t, w, b) | difere16(t, w, b + 16)) == 0;
    } else {
      igual = std::memcmp(t + 32, w + 32, m - 32) == 0;
    }
    if (!igual)
      gasto += custo_falso + m - 32;
    return igual;
  }
  if (m >= 8)
    igual = ((carrega<uint64_t>(t) ^ carrega<uint64_t>(w)) |
             (carrega<uint64_t>(t + m - 8) ^ carrega<uint64_t>(w + m - 8))) == 0;
  else if (m >= 4)
    igual = carrega<uint32_t>(t) == carrega<uint32_t>(w) &&
            carrega<uint32_t>(t + m - 4) == carrega<uint32_t>(w + m - 4);
  else
    igual = carrega<uint16_t>(t) == carrega<uint16_t>(w) && t[m - 1] == w[m - 1];
  if (!igual)
    gasto += custo_falso;
  return igual;
}

// Clears the mask bits of starts already covered by the last match.
[[gnu::always_inline]] inline uint64_t apos_proximo(uint64_t mascara, std::size_t base,
                                                    std::size_t proximo) {
  if (proximo <= base)
    return mascara;
  const std::size_t salto = proximo - base;
  return salto >= 64 ? 0 : mascara & (~uint64_t(0) << salto);
}

// The greedy matches of an exact word with a border among the 64 starts from
// `base` whose candidates are `mascara`, none before r.proximo. Where no two
// candidates are close enough to overlap (most text, and "aba" in "aab..."),
// every one is a match. Otherwise the candidates are taken a chain at a
// time: from the first one, the candidates p apart that follow it without a
// gap hold the word at one phase (any candidate between two of them would
// make a period smaller than p), and greedy keeps every passo-th byte of the
// chain, so the chain is counted by arithmetic. A run of "abab..." or of
// "aabaa"'s extension costs a few operations per chain, not per match.
[[gnu::always_inline]] inline void consome_cadeias(const PlanoPar &p, Corrida &r, uint64_t mascara,
                                                   std::size_t base) {
  mascara = apos_proximo(mascara, base, r.proximo);
  if (mascara == 0)
    return;
  uint64_t perto = 0;
  for (unsigned d = p.sobreposicoes; d; d &= d - 1)
    perto |= mascara & (mascara >> __builtin_ctz(d));
  if (perto == 0) {
    r.total += __builtin_popcountll(mascara);
    r.proximo = base + std::size_t(63 - __builtin_clzll(mascara)) + p.m;
    return;
  }
  do {
    const std::size_t a = std::size_t(__builtin_ctzll(mascara));
    // The first multiple of p past a that is not a candidate bounds the
    // chain; when every one up to the block's end is, the chain runs on
    // into the next block, which goes on from r.proximo.
    const uint64_t falta = ~(mascara >> a) & p.cadeia;
    const std::size_t z =
        falta ? std::size_t(__builtin_ctzll(falta)) : (63 / p.periodo + 1) * p.periodo;
    const std::size_t n = (z + p.passo - 1) * p.inverso_passo >> 16; // ceil(z / passo)
    r.total += int64_t(n);
    r.proximo = base + a + (n - 1) * p.passo + p.m;
    mascara = apos_proximo(mascara, base, r.proximo);
  } while (mascara);
}

// The same count without a branch per chain, for a word whose chains never
// meet (cadeias_soltas). Two occurrences kp apart (kp < m) make the stretch
// between them p-periodic, so the starts p apart in between are candidates
// too: a chain is a run of candidates p apart with no gap, and two chains lie
// at least m apart. Filling the p - 1 bytes between neighbours of a chain
// makes each chain a run of set bits; a run that starts on a multiple of
// passo plus t has its matches exactly on the bits of marcos << t within it,
// and adding its start bit to the mask carries through the run alone, which
// marks the run. (Starts before r.proximo are cleared first, so a chain
// that comes on from the block before begins at its next match.)
[[gnu::always_inline]] inline void consome_soltas(const PlanoPar &p, Corrida &r, uint64_t mascara,
                                                  std::size_t base) {
  mascara = apos_proximo(mascara, base, r.proximo);
  uint64_t cheio = mascara;
  const uint64_t vizinhos = mascara & (mascara >> p.periodo);
  for (std::size_t q = 1; q < p.periodo; ++q)
    cheio |= vizinhos << q;
  const uint64_t inicios = cheio & ~(cheio << 1);
  uint64_t escolhidos = 0;
  for (std::size_t t = 0; t < p.passo; ++t) {
    const uint64_t marcos = p.marcos << t;
    const uint64_t corridas = ((cheio + (inicios & marcos)) ^ cheio) & cheio;
    escolhidos |= corridas & marcos;
  }
  r.total += __builtin_popcountll(escolhidos);
  if (escolhidos)
    r.proximo = base + std::size_t(63 - __builtin_clzll(escolhidos)) + p.m;
}

// The same count, block after block over a dense stretch, for a word whose
// chains never meet ("aba", "abab", "\r\n\r\n", "-=-="), with a stride of
// at most eight. A chain is a run of candidates p apart, so the block's own
// mask is first filled between neighbours (the one before the block's first
// p starts lies in the block before, whose mask is kept), making every chain
// a run of set bits whose matches are every passo-th bit from its start. A
// chain that began in an earlier block is the block's first run, and `fase`
// says where in it the next match falls; the runs that begin in the block
// are marked by carries, as consome_soltas does. What one block waits for
// from the one before is only that phase, and the period and stride are
// constants (P, S), so a block costs a few dozen plain operations with no
// branch but one: consome_soltas, with both read from the plan, spent about
// three times that. A fill bit is never p-aligned with its run's start, so
// it is never chosen.
struct Cadeias {
  std::size_t fase = 0;  // where the crossing chain's next match is, from the block's start
  uint64_t anterior = 0; // the candidates of the block before
  int64_t total = 0;
  std::size_t proximo = 0; // where the last match counted here ends (0: none)
  uint64_t escolhidos = 0; // the matches of the last block, by start
  // The last block with no chain of two that had a match, and its matches,
  // when it came after the match `proximo` tells of (ultima 0: none did):
  // such a block leaves its last match's end to be worked out at the end.
  uint64_t ultima = 0;
  std::size_t base_ultima = 0;
};

// `fase` after a block with no chain of two: the phase is then worked out
// from that block's candidates, by the next block, if a chain crosses.
inline constexpr std::size_t fase_do_anterior = SIZE_MAX;

// Where the last match counted into `c` ends (0: none).
inline std::size_t proximo_de(const PlanoPar &p, const Cadeias &c) {
  return c.ultima ? c.base_ultima + std::size_t(63 - __builtin_clzll(c.ultima)) + p.m : c.proximo;
}

// The stride of a word of NC bytes and period P: the least multiple of P
// not under NC.
constexpr unsigned passo_de(int nc, unsigned periodo) {
  return (unsigned(nc) + periodo - 1) / periodo * periodo;
}

// Whether a word's dense blocks go by bloco_cadeias.
inline bool por_cadeias(const PlanoPar &p) {
  return p.exata && p.cadeias_soltas && p.periodo > 1 && p.passo <= maximo_exata;
}

// The periods and strides bloco_cadeias is built for, every kernel from this
// one list (por_periodo_e_passo): each a word of up to maximo_exata bytes
// and a period past 1 can have.
struct PeriodoPasso {
  unsigned periodo, passo;
};
inline constexpr PeriodoPasso cadeias_em_fase[] = {{2, 4}, {2, 6}, {2, 8}, {3, 6}, {4, 8}};

// Whether the list holds the period and stride of every word por_cadeias
// takes (m bytes, period p below m, stride at most maximo_exata): one missing
// would send that word's dense blocks down the slower road with no other sign.
constexpr bool cadeias_completas() {
  for (unsigned m = 3; m <= maximo_exata; ++m)
    for (unsigned p = 2; p < m; ++p) {
      const unsigned s = passo_de(int(m), p);
      bool achou = s > maximo_exata;
      for (const PeriodoPasso &e : cadeias_em_fase)
        achou = achou || (e.periodo == p && e.passo == s);
      if (!achou)
        return false;
    }
  return true;
}
static_assert(cadeias_completas());

// Calls f.template operator()<P, S>() with the plan's period and stride,
// made constants, when the list holds them; returns whether it did. Forced
// inline, so that the call lands in the kernel that asks, at its target.
template <class F, std::size_t... I>
[[gnu::always_inline]] inline bool por_periodo_e_passo(const PlanoPar &p, F &&f,
                                                       std::index_sequence<I...>) {
  return ((p.periodo == cadeias_em_fase[I].periodo && p.passo == cadeias_em_fase[I].passo &&
           (f.template operator()<cadeias_em_fase[I].periodo, cadeias_em_fase[I].passo>(), true)) ||
          ...);
}
template <class F>
[[gnu::always_inline]] inline bool por_periodo_e_passo(const PlanoPar &p, F &&f) {
  return por_periodo_e_passo(p, f, std::make_index_sequence<std::size(cadeias_em_fase)>());
}

// The state to go on from block `base` with, after every start before it
// was counted into `r`; `anterior` is the mask of the block before `base`
// (0 if none). A chain that crosses into the block had its last match
// counted, and the next lies passo on.
inline Cadeias entra_cadeias(const PlanoPar &p, const Corrida &r, uint64_t anterior,
                             std::size_t base) {
  Cadeias c;
  c.anterior = anterior;
  const std::size_t seguinte = r.proximo - p.m + p.passo;
  if (r.proximo >= p.m && seguinte >= base && seguinte < base + p.passo)
    c.fase = seguinte - base;
  return c;
}

template <unsigned P, unsigned S>
[[gnu::always_inline]] inline void bloco_cadeias(const PlanoPar &p, Cadeias &c, uint64_t mascara,
                                                 std::size_t base) {
  static_assert(P >= 2 && S <= maximo_exata && S % P == 0);
  // Candidates with one P before them (in the block before, for the first
  // P starts).
  const uint64_t ligados = mascara & ((mascara << P) | (c.anterior >> (64 - P)));
  if (ligados == 0) [[likely]] {
    // No chain of two (the usual case in prose, and "aba" in "aabaab..."):
    // every candidate is a match, each a chain of its own. Nothing here
    // depends on whether the block has one, which in prose is a coin that
    // comes up one time in five: a branch on it missed about as often. The
    // phase and the last match's end are left for a block that needs them.
    QUORVEX_PASSOU(Atalho::cadeias_sem_elo, 64);
    c.anterior = mascara;
    c.total += __builtin_popcountll(mascara);
    c.escolhidos = mascara;
    c.fase = fase_do_anterior;
    c.ultima = mascara ? mascara : c.ultima;
    c.base_ultima = mascara ? base : c.base_ultima;
    return;
  }
  // A chain that crosses from a block with no chain of two starts at that
  // block's last candidate, within P of its end, and its next match lies S on.
  QUORVEX_PASSOU(Atalho::cadeias_com_elo, 64);
  if (c.fase == fase_do_anterior)
    c.fase = std::size_t(63 - __builtin_clzll(c.anterior | 1)) + S - 64;
  c.anterior = mascara;
  constexpr uint64_t marcos = [] {
    uint64_t m = 0;
    for (unsigned k = 0; k < 64; k += S)
      m |= uint64_t(1) << k;
    return m;
  }();
  std::size_t fase = 0;
  uint64_t escolhidos, inicios;
  if (ligados == mascara) {
    // One chain through the block from the one before ("abab..."): its
    // matches are the marks at its phase.
    fase = c.fase;
    escolhidos = mascara & (marcos << fase);
    inicios = 0;
  } else {
    uint64_t cheio = mascara;
    for (unsigned q = 1; q < P; ++q)
      cheio |= ligados >> q;
    // The run at bit 0 is the crossing chain when one crosses; otherwise a
    // chain that starts there, at phase 0.
    if (ligados & ((uint64_t(1) << P) - 1))
      fase = c.fase;
    const uint64_t primeira = cheio & ~(cheio + 1);
    const uint64_t resto = cheio ^ primeira;
    inicios = resto & ~(resto << 1);
    if constexpr ((S & (S - 1)) == 0) {
      // S = 2^k: a run's matches are its bits whose k low bits are its
      // start's (or, in the first run, the phase's), so k additions sort
      // the runs by those bits instead of one per phase.
      constexpr uint64_t com_bit[] = {0xAAAAAAAAAAAAAAAA, 0xCCCCCCCCCCCCCCCC, 0xF0F0F0F0F0F0F0F0};
      uint64_t fora = 0;
      for (unsigned j = 0; (1u << j) < S; ++j) {
        const uint64_t com = ((resto + (inicios & com_bit[j])) ^ resto) & resto;
        fora |= (com | (primeira & -uint64_t(fase >> j & 1))) ^ com_bit[j];
      }
      escolhidos = mascara & ~fora;
    } else {
      uint64_t novas = 0;
      for (unsigned t = 0; t < S; ++t)
        novas |= ((resto + (inicios & (marcos << t))) ^ resto) & (marcos << t);
      escolhidos = (primeira & (marcos << fase)) | (novas & resto);
    }
  }
  c.total += __builtin_popcountll(escolhidos);
  c.escolhidos = escolhidos;
  if (escolhidos) {
    c.proximo = base + std::size_t(63 - __builtin_clzll(escolhidos)) + p.m;
    c.ultima = 0;
  }
  // The phase of the next block's crossing chain, if one crosses: that of
  // the block's last run, which is the run at bit 0 moved on by 64 when no
  // other starts after it, else the last one to start, from its length.
  constexpr std::size_t resto_64 = (S - 64 % S) % S;
  const std::size_t seguindo = (fase + resto_64) % S;
  const std::size_t comprimento = std::size_t(__builtin_clzll(inicios | 1)) + 1;
  c.fase = inicios ? (S - comprimento % S) % S : seguindo;
}

// Text that repeats itself. Let two consecutive greedy matches start at a
// and b = a + g. If the text from b on repeats the text g bytes before it
// (t[x] = t[x - g] for b <= x < fim), the scan that found b after a finds
// b + g after b, and so on: it reads the same bytes g further on. So the
// matches go on every g bytes for as long as one lies wholly before fim,
// and they are counted by arithmetic, with no mask at all. ("aba" in
// "abab..." has g = 4; in "aabaab..." g = 3; a run of the text's own period
// with a glitch every few KiB is a few such stretches.) The scan then goes
// on from the last of them, which ends before the glitch at fim.
//
// The last two matches of the block at `base` that bloco_cadeias has just
// counted: false when it had fewer than two.
inline bool ultimas_duas(const Cadeias &c, std::size_t base, std::size_t &b, std::size_t &g) {
  const uint64_t e = c.escolhidos;
  if ((e & (e - 1)) == 0)
    return false;
  const unsigned ultima = 63 - unsigned(__builtin_clzll(e));
  const unsigned penultima = 63 - unsigned(__builtin_clzll(e ^ (uint64_t(1) << ultima)));
  b = base + ultima;
  g = ultima - penultima;
  return true;
}

// Counts into `c` the matches that follow the one at `b` every g bytes and
// end by `fim`, where the text from b stops repeating with g (or stops being
// checked); returns how many it counted.
inline std::size_t conta_repeticao(const PlanoPar &p, Cadeias &c, std::size_t b, std::size_t g,
                                   std::size_t fim) {
  if (fim < b + g + p.m)
    return 0;
  const std::size_t k = (fim - b - p.m) / g;
  c.total += int64_t(k);
  c.proximo = b + k * g + p.m;
  c.ultima = 0;
  return k;
}

// After the block at `base` (bloco_cadeias), where its last two matches say
// the text may repeat (ultimas_duas): counts the matches of the stretch that
// repeats by arithmetic, then the block where the scan goes on from the last
// of them, whose starts before that match's end were counted (so it begins a
// chain of its own, with no block before). Returns how many blocks after
// `base` that covered (0: the text did not repeat far enough to pass one).
// Each level brings its own compare of the text with itself
// (fim(desde, g, limite): the first x from `desde` where t[x] != t[x - g],
// or where it stopped looking, by `limite`) and its own candidate mask
// (mascara(base)); `limite` leaves room for both past the stretch.
template <unsigned P, unsigned S, class Fim, class Mascara>
[[gnu::always_inline]] inline std::size_t salta_repeticao(const PlanoPar &p, Cadeias &c,
                                                          std::size_t base, std::size_t limite,
                                                          Fim &&fim, Mascara &&mascara) {
  std::size_t b, g;
  if (!ultimas_duas(c, base, b, g) || b >= limite)
    return 0;
  // (The stretch counted ends by `limite`, and so does the block after it.)
  const Cadeias antes = c;
  const std::size_t blocos =
      conta_repeticao(p, c, b, g, fim(b, g, limite)) ? (c.proximo - base) / 64 : 0;
  if (blocos == 0) {
    c = antes;
    return 0;
  }
  const std::size_t segue = base + 64 * blocos;
  QUORVEX_PASSOU(Atalho::texto_repetido, segue - base);
  c.anterior = 0;
  c.fase = 0;
  bloco_cadeias<P, S>(p, c, apos_proximo(mascara(segue), segue, c.proximo), segue);
  return blocos;
}

// When a dense stretch looks for repeating text: after the first block, then
// after waits that double at each look that found none (up to 64 blocks),
// so that dense matches in text that does not repeat cost a look now and
// then.
struct Espera {
  std::size_t blocos = 1, recuo = 1;
  // Whether the block just counted is one to look after.
  bool acabou() { return --blocos == 0; }
  // The look found `saltou` blocks to pass (0: none).
  void olhou(std::size_t saltou) {
    recuo = saltou ? 1 : std::min<std::size_t>(2 * recuo, 64);
    blocos = recuo;
  }
};

// What a stretch counted with bloco_cadeias adds to the count.
inline void sai_cadeias(const PlanoPar &p, Corrida &r, const Cadeias &c) {
  r.total += c.total;
  if (const std::size_t proximo = proximo_de(p, c))
    r.proximo = proximo;
}

// Consumes the candidates of the 64 starts from `base` (bit k = start
// base+k), leftmost first. (Forced inline, with the helpers above: a copy
// out of line would be the one built for the baseline target, with no
// popcount instruction, and a call per block.) Returns false when
// verification has cost more than the prefilter is allowed; r.desistiu then
// says where the next method must resume.
[[gnu::always_inline]] inline bool consome(const PlanoPar &p, Corrida &r, uint64_t mascara,
                                           std::size_t base) {
  if (p.exata) {
    if (p.cadeias_soltas)
      consome_soltas(p, r, mascara, base);
    else
      consome_cadeias(p, r, mascara, base);
    return true;
  }
  for (mascara = apos_proximo(mascara, base, r.proximo); mascara;) {
    const std::size_t c = base + std::size_t(__builtin_ctzll(mascara));
    mascara &= mascara - 1;
    if (p.completa || confere(p.t + c, p.w, p.m, r.gasto)) {
      QUORVEX_PASSOU(Atalho::palavra_completa, p.completa);
      ++r.total;
      r.proximo = c + p.m;
      mascara = apos_proximo(mascara, base, r.proximo);
    } else if (r.gasto > r.folga + p.permitido * uint64_t(c)) {
      // False candidates now cost more than the next method would: from
      // here on the wide plan, or Two-Way, which no input can slow down.
      r.desistiu = c;
      return false;
    }
  }
  return true;
}

// Whether the compared bytes are in place for a start at `c`.
inline bool casa(const PlanoPar &p, std::size_t c) {
  for (int k = 0; k < p.nc; ++k)
    if (p.t[c + p.pos[k]] != p.byte[k])
      return false;
  return true;
}

// The whole count when no two matches can overlap and the mask is exact:
// every bit is a match, so no bookkeeping at all.
inline bool so_conta_bits(const PlanoPar &p) { return p.completa && p.sem_borda; }

// Candidate mask for the last, partial block, where a vector load could read
// past the text: starts base .. n-m only.
inline uint64_t mascara_cauda(const PlanoPar &p, std::size_t base) {
  uint64_t mascara = 0;
  for (std::size_t k = 0; k < 64 && base + k + p.m <= p.n; ++k)
    if (casa(p, base + k))
      mascara |= uint64_t(1) << k;
  return mascara;
}

// Where the full 64-start blocks end: a block from `base` reads up to
// base + 63 + m - 1.
inline bool bloco_cabe(const PlanoPar &p, std::size_t base) {
  return p.n >= p.m && base + 64 <= p.n - p.m + 1;
}

// The tail after the vector blocks.
inline Parcial termina_par(const PlanoPar &p, Corrida &r, std::size_t base) {
  if (r.desistiu == SIZE_MAX && base + p.m <= p.n) {
    const uint64_t mascara = mascara_cauda(p, base);
    if (so_conta_bits(p))
      r.total += __builtin_popcountll(mascara);
    else
      consome(p, r, mascara, base);
  }
  return parcial(r);
}
