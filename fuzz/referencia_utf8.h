// An independent UTF-8 decoder for the fuzzers: decodes the generic bit
// pattern first, then rejects by value (overlong, surrogate, too large), so it
// shares no structure with the tool's table-by-lead-byte decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct CaractereRef {
  char32_t codigo;
  int comprimento;
};

inline CaractereRef decodifica_referencia(std::string_view s, std::size_t pos) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  int n;
  char32_t c;
  if (b(0) < 0x80)
    return {b(0), 1};
  else if ((b(0) & 0xE0) == 0xC0)
    n = 2, c = b(0) & 0x1F;
  else if ((b(0) & 0xF0) == 0xE0)
    n = 3, c = b(0) & 0x0F;
  else if ((b(0) & 0xF8) == 0xF0)
    n = 4, c = b(0) & 0x07;
  else
    return {0xFFFD, 1};
  if (pos + n > s.size())
    return {0xFFFD, 1};
  for (int i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80)
      return {0xFFFD, 1};
    c = c << 6 | (b(i) & 0x3F);
  }
  static constexpr char32_t menor[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < menor[n] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
    return {0xFFFD, 1};
  return {c, n};
}
