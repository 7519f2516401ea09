// What the character kernels share: the scalar decoding they fall back on,
// and the count by byte classes that the portable and the SSE2 kernels
// instantiate with their own way of classifying 64 bytes.
//
// A well-formed UTF-8 sequence is one character and every other byte is one
// character on its own. Well-formed text is counted by its non-continuation
// bytes; any region that does not validate goes to the scalar decoder, so
// exactness never depends on the vector code guessing right about bad input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "nucleos.h"
#include "texto/utf8.h"

// Decodes from the character boundary `i` until the first boundary at or
// past `fim`, adding the characters to `total`; returns that boundary.
inline std::size_t decodifica_ate(std::string_view s, std::size_t i, std::size_t fim,
                                  int64_t &total) {
  while (i < fim) {
    i += std::size_t(decodifica_utf8(s, i).comprimento);
    ++total;
  }
  return i;
}

// Before handing a region to the scalar decoder, backs up from `i` to the
// lead byte of a sequence that straddles `i` (already counted once, so it is
// uncounted here).
inline std::size_t volta_ao_inicio(const Byte *t, std::size_t i, bool pendente, int64_t &total) {
  if (!pendente)
    return i;
  for (std::size_t j = 1; j <= 3; ++j) {
    const Byte b = t[i - j];
    if (b < 0xC0)
      continue;
    const std::size_t comprimento = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (comprimento > j) {
      --total;
      return i - j;
    }
  }
  return i;
}

// Decoding with a shortcut for runs of ASCII: the tail after the vector
// blocks, and the whole count where nothing better is available.
inline int64_t conta_decodificando(std::string_view s) {
  const Byte *t = reinterpret_cast<const Byte *>(s.data());
  int64_t total = 0;
  std::size_t i = 0;
  while (i < s.size()) {
    uint64_t oito;
    if (s.size() - i >= 8 && (std::memcpy(&oito, t + i, 8), (oito & 0x8080808080808080u) == 0)) {
      total += 8; // eight ASCII bytes
      i += 8;
    } else {
      i = decodifica_ate(s, i, i + 1, total);
    }
  }
  return total;
}

// Classes of 64 bytes, one bit per byte (bit k = byte k).
struct Classes {
  uint64_t altos;  // 80..FF
  uint64_t cont;   // 80..BF
  uint64_t lider2; // C2..DF
  uint64_t lider3; // E1..EC, EE..EF: three-byte leads whose continuations are any 80..BF
};

// Counts by byte classes, which need no byte shuffle: ASCII, two-byte
// sequences and three-byte ones led by E1..EC or EE..EF are validated with
// bitmask arithmetic, and a block with any other lead (E0, ED, four-byte,
// stray C0/C1/F5..) goes to the scalar decoder, which stays exact on
// everything. `Classificador` computes the classes from 64 bytes.
template <class Classificador> int64_t conta_por_classes(std::string_view s) {
  const Byte *t = reinterpret_cast<const Byte *>(s.data());
  const std::size_t n = s.size();
  int64_t total = 0;
  std::size_t i = 0;
  uint64_t devidas = 0; // continuations owed at the start of the block
  while (n - i >= 64) {
    __builtin_prefetch(t + i + adiante);
    if ((Classificador::altos(t + i) | devidas) == 0) {
      total += 64;
      i += 64;
      continue;
    }
    const Classes c = Classificador::classes(t + i);
    const uint64_t esperadas = devidas | c.lider2 << 1 | c.lider3 << 1 | c.lider3 << 2;
    if (c.altos != (c.cont | c.lider2 | c.lider3) || c.cont != esperadas) {
      const std::size_t fim = i + 64;
      i = decodifica_ate(s, volta_ao_inicio(t, i, devidas != 0, total), fim, total);
      devidas = 0;
      continue;
    }
    total += 64 - __builtin_popcountll(c.cont);
    devidas = (c.lider2 | c.lider3) >> 63 | (c.lider3 >> 62 & 1) | (c.lider3 >> 63) << 1;
    i += 64;
  }
  i = volta_ao_inicio(t, i, devidas != 0, total);
  return total + conta_decodificando(s.substr(i));
}

// Whether the validated bytes just before `fim` end inside a sequence that
// the next bytes must finish.
inline bool incompleta(const Byte *fim) {
  return fim[-1] >= 0xC0 || fim[-2] >= 0xE0 || fim[-3] >= 0xF0;
}
