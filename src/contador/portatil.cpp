// The portable kernels: a plain byte count, and the pair prefilter for any
// processor. Where candidates are sparse (prose and a word with a rare
// byte) the C library's memchr, vectorised on every platform that matters,
// finds the rarest byte and each candidate is verified on its own. Where
// they are dense ("ab" in runs, "aba" in "aabaab...", blank lines of CRLF
// line ends, "e " in prose) a branch and a library call per candidate would cost
// far more than the bytes: there, for a word short enough to be compared
// whole, the kernel builds the same exact 64-start candidate masks as the
// vector kernels, eight bytes at a time in a 64-bit register (SWAR), and
// hands them to the same consumers (par.h). A longer word's candidates
// must each be verified anyway, so it keeps to memchr.
#include <algorithm>
#include <cstring>

#include "nucleos.h"
#include "par.h"
#include "rastro.h"

int64_t conta_byte_escalar(std::string_view texto, Byte alvo) {
  int64_t total = 0;
  for (const char c : texto)
    total += Byte(c) == alvo;
  return total;
}

namespace {

constexpr uint64_t baixos_sete = 0x7F7F7F7F7F7F7F7Fu;
constexpr uint64_t cada_byte = 0x0101010101010101u;

// Eight bytes in the machine's own order: the masks below are read off by
// bits_altos, which knows that order, so no byte swap is needed.
inline uint64_t oito(const Byte *p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}

// 0x80 in each byte of `d` that is zero, 0 in the others. Exact: the low
// seven bits are tested by an addition that cannot carry out of its byte,
// where the classic (d - 0x01..) & ~d test can flag a 01 byte after a borrow.
inline uint64_t zeros_em(uint64_t d) {
  return ~(((d & baixos_sete) + baixos_sete) | d | baixos_sete);
}

// The top bits of the eight bytes of `z` (the others clear), gathered into
// eight bits with bit j for the byte at address j, whichever the byte order:
// each byte's bit is moved by a multiply to the top byte, where no two of
// them meet and no carry reaches.
inline uint64_t bits_altos(uint64_t z) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return ((z >> 7) * 0x8040201008040201u) >> 56; // address j holds bits 56-8j..63-8j
#else
  return ((z >> 7) * 0x0102040810204080u) >> 56; // address j holds bits 8j..8j+7
#endif
}

// Bit i set where p[i] == the byte repeated in `padrao`, for i < 64.
inline uint64_t iguais_64(const Byte *p, uint64_t padrao) {
  uint64_t m = 0;
  for (std::size_t q = 0; q < 8; ++q)
    m |= bits_altos(zeros_em(oito(p + 8 * q) ^ padrao)) << (8 * q);
  return m;
}

// What the dense blocks need of an exact word, prepared once per call. Its
// distinct bytes are compared once per block each, however often they
// occur in it (one for "    ", two for "aba"), and the masks shifted into
// place: qual[k] is the distinct byte at w[k].
struct Swar {
  std::size_t distintos;
  uint64_t padrao[maximo_exata]; // each distinct byte repeated eight times
  uint8_t qual[maximo_exata];
};

Swar prepara(const PlanoPar &p) {
  Swar s{};
  for (std::size_t k = 0; k < p.m; ++k) {
    std::size_t j = 0;
    while (j < s.distintos && Byte(s.padrao[j]) != p.w[k])
      ++j;
    if (j == s.distintos)
      s.padrao[s.distintos++] = p.w[k] * cada_byte;
    s.qual[k] = uint8_t(j);
  }
  return s;
}

// Whether the block from `base` can be read: its 64 starts and the m - 1
// bytes after them, read as nine words, must lie in the text.
inline bool cabe(const PlanoPar &p, std::size_t base) {
  return bloco_cabe(p, base) && 72 <= p.n - base;
}

// The exact candidate mask of the 64 starts from `base` (bit k: start
// base + k): the mask of each distinct byte over 72 bytes, and the word's
// k-th byte's mask shifted down by k, all ANDed.
inline uint64_t mascara_swar(const PlanoPar &p, const Swar &s, std::size_t base) {
  const Byte *b = p.t + base;
  uint64_t lo[maximo_exata], hi[maximo_exata];
  for (std::size_t j = 0; j < s.distintos; ++j) {
    lo[j] = iguais_64(b, s.padrao[j]);
    hi[j] = bits_altos(zeros_em(oito(b + 64) ^ s.padrao[j]));
  }
  uint64_t m = lo[s.qual[0]];
  for (std::size_t k = 1; k < p.m; ++k)
    m &= lo[s.qual[k]] >> k | hi[s.qual[k]] << (64 - k);
  return m;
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

// A block costs about what one candidate costs alone, and a little more per
// distinct byte of the word: the blocks take over where a window of 256
// bytes holds at least (1 + distinct bytes) / 2 matches per 64 bytes one at
// a time, and a stretch of 16 blocks hands back below half that, so that
// a text near the line does not switch at every stretch. (Measured on
// x86-64 only; the other ports run the same figures.)
constexpr std::size_t janela_densa = 256;
constexpr std::size_t blocos_trecho = 16;

// Whether the stretch just counted, `blocos` blocks that found `achados`
// matches, was a whole one and dense enough for the next to go by blocks.
inline bool segue_em_blocos(std::size_t blocos, int64_t achados, const Swar &s) {
  return blocos == blocos_trecho && 4 * std::size_t(achados) >= (1 + s.distintos) * blocos;
}

// The first x from `desde` where the text stops repeating with g (t[x] !=
// t[x - g]), compared eight bytes at a time: 64 bytes of the text XORed
// with themselves g bytes back, and one test per 64 while they hold. Stops
// without one where a further 64 bytes would pass `limite`. The first byte
// that differs is the lowest of the XOR in memory order, whichever end of
// the word that is.
std::size_t fim_da_repeticao(const PlanoPar &p, std::size_t desde, std::size_t g,
                             std::size_t limite) {
  const Byte *t = p.t;
  std::size_t x = desde;
  for (; x + 64 <= limite; x += 64) {
    uint64_t d = 0;
    for (std::size_t q = 0; q < 64; q += 8)
      d |= oito(t + x + q) ^ oito(t + x - g + q);
    if (d == 0)
      continue;
    for (std::size_t q = 0;; q += 8)
      if (const uint64_t e = oito(t + x + q) ^ oito(t + x - g + q)) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return x + q + std::size_t(__builtin_clzll(e)) / 8;
#else
        return x + q + std::size_t(__builtin_ctzll(e)) / 8;
#endif
      }
  }
  return x;
}

// em_blocos for a word of a longer period whose chains never meet
// (por_cadeias, par.h): each block by bloco_cadeias, which is told the
// candidates among the P starts before `c`. Where the last two matches of a
// block say the text may repeat their gap, the stretch that does is counted
// by arithmetic (salta_repeticao, par.h), as at the vector levels.
template <unsigned P, unsigned S>
std::size_t em_blocos_cadeias(const PlanoPar &p, const Swar &s, Corrida &r, std::size_t c) {
  uint64_t anterior = 0;
  for (std::size_t k = 1; k <= P && k <= c; ++k)
    if (casa(p, c - k))
      anterior |= uint64_t(1) << (64 - k);
  Cadeias e = entra_cadeias(p, r, anterior, c);
  Espera espera;
  // (The block it goes on from is read whole, 72 bytes, and the compare
  // looks 64 bytes at a time: the stretch ends 128 bytes before the text.)
  const std::size_t limite = p.n >= 256 ? p.n - 128 : 0;
  for (;;) {
    const int64_t antes = e.total;
    std::size_t blocos = 0;
    for (; blocos < blocos_trecho && cabe(p, c); ++blocos, c += 64) {
      bloco_cadeias<P, S>(p, e, mascara_swar(p, s, c), c);
      if (!espera.acabou())
        continue;
      const std::size_t k = salta_repeticao<P, S>(
          p, e, c, limite,
          [&](std::size_t desde, std::size_t g, std::size_t fim) {
            return fim_da_repeticao(p, desde, g, fim);
          },
          [&](std::size_t segue) { return mascara_swar(p, s, segue); });
      espera.olhou(k);
      blocos += k;
      c += 64 * k;
    }
    // (A stretch that passed repeating text holds more blocks than most.)
    if (!segue_em_blocos(std::min(blocos, blocos_trecho), e.total - antes, s))
      break;
  }
  sai_cadeias(p, r, e);
  return c;
}

// Counts dense blocks of 64 starts from `c`, a stretch at a time, while
// they pay; returns where it stopped. (Out of line: the sparse loop, which
// prose spends its time in, keeps its registers to itself.)
[[gnu::noinline]] std::size_t em_blocos(const PlanoPar &p, const Swar &s, Corrida &r,
                                        std::size_t c) {
  [[maybe_unused]] const std::size_t desde = c;
  // (The period and stride made constants, from par.h's list.)
  if (por_cadeias(p) && por_periodo_e_passo(p, [&]<unsigned P, unsigned S>() {
        c = em_blocos_cadeias<P, S>(p, s, r, c);
      })) {
    QUORVEX_PASSOU(Atalho::cadeias_em_fase, c - desde);
    QUORVEX_PASSOU(Atalho::swar_portatil, c - desde);
    return c;
  }
  for (;;) {
    // The matches a stretch finds measure its density: with no popcount
    // instruction in the baseline of most ports, counting the mask's bits
    // again would be a library call per block.
    const int64_t antes = r.total;
    std::size_t blocos = 0;
    for (; blocos < blocos_trecho && cabe(p, c); ++blocos, c += 64)
      if (const uint64_t m = mascara_swar(p, s, c))
        consome(p, r, m, c); // (an exact mask has no false candidate to hand over on)
    if (!segue_em_blocos(blocos, r.total - antes, s))
      break;
  }
  QUORVEX_PASSOU(Atalho::swar_portatil, c - desde);
  return c;
}

} // namespace

// No vectors here to slide: a dense stretch is compared word by word.
extern const bool par_desliza_escalar = false;

Parcial conta_par_escalar(std::string_view texto, const PlanoPar &plano, uint64_t folga) {
  const PlanoPar p = sobre(plano, texto);
  Corrida r;
  r.folga = folga;
  if (p.n < p.m)
    return parcial(r);
  const std::size_t ultimo = p.n - p.m; // last possible start
  // Only an exact word's mask spares the candidates their one-at-a-time
  // cost: a longer word's would still verify each one.
  const Swar s = p.exata ? prepara(p) : Swar{};
  // Candidates per window that make the blocks pay (never, for a long word).
  const std::size_t vistos_denso = p.exata ? 2 * (1 + s.distintos) : SIZE_MAX / 4;
  std::size_t c = 0; // every start before c has been looked at
  for (;;) {
    // Sparse: one candidate at a time, memchr between them.
    std::size_t janela = c, vistos = 0;
    for (c = proximo_do_byte(p, std::max(c, r.proximo), ultimo);;
         c = proximo_do_byte(p, std::max(c + 1, r.proximo), ultimo)) {
      if (c > ultimo)
        return parcial(r);
      if (c - janela > janela_densa) {
        janela = c;
        vistos = 0;
      }
      // A byte the rarest byte stops at in vain counts a third of a match
      // towards the blocks, a match two thirds: " a " in prose stops at
      // every `a` and matches at few, and one at a time cost three times
      // what the blocks do. (Random letters, where the byte is one in 40,
      // stay one at a time.)
      if (!casa(p, c)) {
        vistos += 1;
      } else {
        if (!consome(p, r, 1, c))
          return parcial(r);
        vistos += 2;
      }
      if (vistos >= 3 * vistos_denso && cabe(p, c + 1))
        break;
    }
    c = em_blocos(p, s, r, c + 1);
  }
}
