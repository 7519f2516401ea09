// The portable character kernel: the loop of nucleo_caracteres.inc with the
// byte classes computed eight bytes at a time in a 64-bit register, and the
// sequences' openings looked up one lead at a time.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "caracteres.h"
#include "nucleos.h"
#include "rastro.h"

namespace {

namespace portatil {

constexpr uint64_t alto = 0x8080808080808080u;
constexpr uint64_t um = 0x0101010101010101u;

inline uint64_t le_oito(const Byte *p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  x = __builtin_bswap64(x); // byte k must be the k-th lowest
#endif
  return x;
}
// The top bit of each byte of `v` (others clear), gathered into 8 bits.
inline uint64_t bits_altos(uint64_t v) { return ((v >> 7) * 0x0102040810204080u) >> 56; }

// Range tests on the low seven bits of each byte, answered in its top bit.
// `y` has each byte's top bit set, so subtracting a value under 0x80 from a
// byte never borrows from the next.
struct Baixos {
  uint64_t y;
  explicit Baixos(uint64_t x) : y(x | alto) {}
  uint64_t ao_menos(unsigned a) const { return (y - a * um) & alto; } // low bits >= a
  uint64_t abaixo(unsigned b) const { return ~(y - b * um) & alto; }  // low bits < b
  uint64_t entre(unsigned a, unsigned b) const { return ao_menos(a) & abaixo(b + 1); }
};

// The 64 bytes at p; the classes are computed where they are asked for.
struct Bloco {
  const Byte *p;
};
inline Bloco le_bloco(const Byte *p) { return {p}; }

// A class of the bytes 80..FF, as the range of their low seven bits.
template <unsigned de, unsigned ate> inline uint64_t alta(const Bloco &b) {
  uint64_t m = 0;
  for (int q = 0; q < 8; ++q) {
    const uint64_t x = le_oito(b.p + 8 * q);
    m |= bits_altos(x & Baixos(x).entre(de, ate)) << (8 * q);
  }
  return m;
}
inline uint64_t altos(const Bloco &b) { return alta<0x00, 0x7F>(b); }
inline uint64_t continuacoes(const Bloco &b) { return alta<0x00, 0x3F>(b); }
inline uint64_t lideres2(const Bloco &b) { return alta<0x42, 0x5F>(b); }
inline uint64_t lideres3(const Bloco &b) { return alta<0x61, 0x6F>(b) & ~alta<0x6D, 0x6D>(b); }

// Whether the 256 bytes at p are all ASCII: their OR, one test.
inline bool so_ascii(const Byte *p) {
  uint64_t m = 0;
  for (int q = 0; q < 32; ++q)
    m |= le_oito(p + 8 * q);
  return (m & alto) == 0;
}

inline int64_t cobertas(const Byte *p, uint64_t lideres) { return cobertas_por_lider(p, lideres); }

// No quick test of every sequence here: eight bytes at a time, the pairs'
// checks would cost what the careful path costs.
constexpr bool tem_completa = false;
constexpr bool completa_antes_de_tres = false;
struct Completa;

#include "nucleo_caracteres.inc"

} // namespace portatil

} // namespace

int64_t conta_caracteres_escalar(std::string_view s) { return portatil::conta_caracteres(s); }
