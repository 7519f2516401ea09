// The periodic words' portable kernel (periodico.h): the glitches of eight
// bytes at a time from a 64-bit XOR of the text with itself p bytes on,
// whose nonzero bytes are found exactly (no carry from one byte into the
// next), and the 64 bytes' glitches handed to the same run bookkeeping as
// the vector kernels'. A word of one repeated byte goes by block masks of
// where its byte is (periodico.h, bloco_repetido).
#include <cstring>
#include <utility>

#include "nucleos.h"
#include "periodico.h"

namespace {

// Eight bytes from p, byte k in bits 8k..8k+7 on any byte order.
inline uint64_t le_oito(const Byte *p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  x = __builtin_bswap64(x);
#endif
  return x;
}

// A bit per byte of x that is not zero, byte k in bit k. Adding 0x7F to the
// low seven bits sets the top one exactly where they are not all zero, and
// cannot carry past it; the byte's own top bit is ORed in.
inline uint64_t nao_zeros(uint64_t x) {
  constexpr uint64_t baixos = 0x7F7F7F7F7F7F7F7Fu;
  const uint64_t altos = (((x & baixos) + baixos) | x) & ~baixos;
  return ((altos >> 7) * 0x0102040810204080u) >> 56;
}

// A word of one repeated byte: a block mask of where its byte is, from one
// compare per byte, counted as the vector kernels count it (periodico.h,
// bloco_repetido).
template <unsigned M>
Achados conta_repetido(const Byte *t, std::size_t n, const PlanoPeriodico &q, std::size_t proximo) {
  const Byte w0 = q.w[0];
  const uint64_t b = 0x0101010101010101u * w0;
  const auto iguais_em = [&](std::size_t base) {
    uint64_t diferente = 0;
    for (std::size_t k = 0; k < 8; ++k)
      diferente |= nao_zeros(le_oito(t + base + 8 * k) ^ b) << (8 * k);
    return ~diferente;
  };
  Repeticoes s;
  // One block, marked as the last with a match if it has one.
  const auto um = [&](uint64_t igual, std::size_t base) {
    const int64_t antes = s.total;
    const std::size_t g = s.corrida;
    bloco_repetido<M>(q, s, igual);
    marca_ultimo(s, antes, base, base + 64, g);
  };
  // The blocks before the one `proximo` is in hold no start; in that one,
  // the bytes before it are no part of a run.
  std::size_t base = proximo / 64 * 64;
  if (base + 64 <= n) {
    um(a_partir(iguais_em(base), base, proximo), base);
    base += 64;
  }
  // Eight blocks at a time, marked together as the last stretch with a
  // match if they have one (Repeticoes), until a block without the byte.
  constexpr std::size_t grupo = 8;
  while (base + 64 <= n) {
    const int64_t antes = s.total;
    const std::size_t de = base, g = s.corrida;
    bool sem_byte = false;
    for (std::size_t k = 0; k < grupo && base + 64 <= n; ++k, base += 64) {
      const uint64_t igual = iguais_em(base);
      if (igual == 0) {
        sem_byte = true;
        break;
      }
      // Lone bytes, with no run coming in (prose, for a run of spaces): no
      // match, and a run of one at most goes on.
      if ((igual & ((igual << 1) | (s.corrida != 0))) == 0) {
        s.corrida = igual >> 63;
        continue;
      }
      bloco_repetido<M>(q, s, igual);
    }
    marca_ultimo(s, antes, de, base, g);
    if (!sem_byte)
      continue;
    // No run reaches past the block at `base`: go on from the byte's next
    // place, found by the C library's memchr (vector code on most
    // machines). Without it, prose without the word cost this loop 13 times
    // the instructions (16 MiB: 28.5M against 2.2M with memchr).
    s.corrida = 0;
    const void *proximo_byte = std::memchr(t + base + 64, w0, n - base - 64);
    base = proximo_byte ? std::size_t(static_cast<const Byte *>(proximo_byte) - t) : n;
  }
  return termina_repetido<M>(q, s, t, n, base, proximo);
}

ContaRepetido conta_repetido_de(const PlanoPeriodico &q) {
  return repetido_por_m(q.m, conta_repetido<0>,
                        []<unsigned M>() -> ContaRepetido { return conta_repetido<M>; });
}

} // namespace

Achados conta_periodico_escalar(std::string_view texto, const PlanoPeriodico &plano,
                                std::size_t proximo) {
  Periodos c{reinterpret_cast<const Byte *>(texto.data()), texto.size(), plano, {0, proximo}};
  if (c.n < plano.m)
    return c.a;
  const std::size_t p = plano.p;
  std::size_t base = 0;
  if (p == 1)
    return conta_repetido_de(plano)(c.t, c.n, plano, proximo);
  for (; base + 64 + p <= c.n; base += 64) {
    uint64_t g = 0;
    for (std::size_t k = 0; k < 8; ++k)
      g |= nao_zeros(le_oito(c.t + base + 8 * k) ^ le_oito(c.t + base + p + 8 * k)) << (8 * k);
    consome_falhas(c, g, base);
  }
  return termina_periodos(c, base);
}
