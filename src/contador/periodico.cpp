// The periodic words' portable kernel (periodico.h): the glitches of eight
// bytes at a time from a 64-bit XOR of the text with itself p bytes on,
// whose nonzero bytes are found exactly (no carry from one byte into the
// next), and the 64 bytes' glitches handed to the same run bookkeeping as
// the vector kernels'.
#include <cstring>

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

} // namespace

Achados conta_periodico_escalar(std::string_view texto, const PlanoPeriodico &plano,
                                std::size_t proximo) {
  Periodos c{reinterpret_cast<const Byte *>(texto.data()), texto.size(), plano, {0, proximo}};
  if (c.n < plano.m)
    return c.a;
  const std::size_t p = plano.p;
  std::size_t base = 0;
  if (p == 1) {
    // A word of one repeated byte: a glitch wherever the byte or the next is
    // another, from one compare per byte, blocks without the byte passed
    // with two tests (as in the vector kernels, nucleo_periodico.inc).
    const Byte w0 = plano.w[0];
    const uint64_t b = 0x0101010101010101u * w0;
    for (; base + 64 + 1 <= c.n; base += 64) {
      uint64_t diferente = 0;
      for (std::size_t k = 0; k < 8; ++k)
        diferente |= nao_zeros(le_oito(c.t + base + 8 * k) ^ b) << (8 * k);
      const uint64_t igual = ~diferente;
      if (igual == 0 && c.inicio == base) {
        // No run is open and none starts here: go on from the byte's next
        // place, found by the C library's memchr (vector code on most
        // machines), as the pair does. Without it, prose without the word
        // cost this loop 13 times the instructions (16 MiB: 28.5M against
        // 2.2M with the pair's memchr skip).
        const void *q = std::memchr(c.t + base + 64, w0, c.n - base - 64);
        if (q == nullptr)
          return c.a; // no run of the byte after here
        const std::size_t proximo_byte = std::size_t(static_cast<const Byte *>(q) - c.t);
        c.inicio = proximo_byte;
        base = proximo_byte - 64; // (the loop adds 64)
        continue;
      }
      const uint64_t seguinte = (igual >> 1) | uint64_t(c.t[base + 64] == w0) << 63;
      consome_falhas(c, ~(igual & seguinte), base);
    }
    return termina_periodos(c, base);
  }
  for (; base + 64 + p <= c.n; base += 64) {
    uint64_t g = 0;
    for (std::size_t k = 0; k < 8; ++k)
      g |= nao_zeros(le_oito(c.t + base + 8 * k) ^ le_oito(c.t + base + p + 8 * k)) << (8 * k);
    consome_falhas(c, g, base);
  }
  return termina_periodos(c, base);
}
