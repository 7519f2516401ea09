#include "texto/utf8.h"

namespace {

constexpr char32_t substituto = 0xFFFD;

} // namespace

// Well-formed sequences only (no overlongs, no surrogates, nothing past
// U+10FFFF). Anything else consumes exactly one byte, so every stray byte is
// its own U+FFFD rather than one per "maximal subpart".
Caractere decodifica_utf8(std::string_view s, std::size_t pos) {
  const auto *p = reinterpret_cast<const unsigned char *>(s.data()) + pos;
  const std::size_t resta = s.size() - pos;
  const unsigned char b0 = p[0];
  if (b0 < 0x80)
    return {b0, 1};
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (resta >= 2 && continuacao(p[1]))
      return {char32_t((b0 & 0x1F) << 6 | (p[1] & 0x3F)), 2};
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    // The second byte's range rules out overlongs (E0) and surrogates (ED).
    const unsigned char min = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char max = b0 == 0xED ? 0x9F : 0xBF;
    if (resta >= 3 && p[1] >= min && p[1] <= max && continuacao(p[2]))
      return {char32_t((b0 & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)), 3};
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned char min = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char max = b0 == 0xF4 ? 0x8F : 0xBF;
    if (resta >= 4 && p[1] >= min && p[1] <= max && continuacao(p[2]) && continuacao(p[3]))
      return {
          char32_t((b0 & 0x07) << 18 | (p[1] & 0x3F) << 12 | (p[2] & 0x3F) << 6 | (p[3] & 0x3F)),
          4};
  }
  return {substituto, 1};
}

void codifica_utf8(std::string &destino, char32_t c) {
  if (c < 0x80) {
    destino += char(c);
  } else if (c < 0x800) {
    destino += char(0xC0 | c >> 6);
    destino += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    destino += char(0xE0 | c >> 12);
    destino += char(0x80 | (c >> 6 & 0x3F));
    destino += char(0x80 | (c & 0x3F));
  } else {
    destino += char(0xF0 | c >> 18);
    destino += char(0x80 | (c >> 12 & 0x3F));
    destino += char(0x80 | (c >> 6 & 0x3F));
    destino += char(0x80 | (c & 0x3F));
  }
}
