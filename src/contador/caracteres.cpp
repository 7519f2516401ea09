// The portable character kernel: the count by byte classes, with the
// classes computed eight bytes at a time in a 64-bit register.
#include <cstdint>
#include <cstring>

#include "caracteres.h"
#include "nucleos.h"

namespace {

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
