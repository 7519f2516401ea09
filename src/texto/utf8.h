// The UTF-8 codec: one character decoded or encoded at a time. A leaf that
// the text facilities, the counter and the Windows layer all build on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A continuation byte (80..BF): never the first byte of a character.
inline bool continuacao(unsigned char b) { return (b & 0xC0) == 0x80; }

// One decoded character: its code point (U+FFFD for a stray byte) and how
// many bytes it took (1 to 4).
struct Caractere {
  char32_t codigo;
  int comprimento;
};
// Decodes the character that starts at `pos` (which must be < s.size()).
Caractere decodifica_utf8(std::string_view s, std::size_t pos);
// Appends the UTF-8 form of a code point.
void codifica_utf8(std::string &destino, char32_t codigo);
