// Text facilities: the byte-string type and the Unicode-aware operations the
// run needs. Every routine reads its input as UTF-8 in which each byte that is
// not part of a well-formed sequence stands for one U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A sequence of bytes with a length; any byte value, zero included.
using Texto = std::string;

// One decoded character: its code point (U+FFFD for a stray byte) and how
// many bytes it took (1 to 4).
struct Caractere {
  char32_t codigo;
  int comprimento;
};
// Decodes the character that starts at `pos` (which must be < s.size()).
Caractere decodifica_utf8(std::string_view s, std::size_t pos);
// Appends the UTF-8 form of a code point.
void codifica_utf8(Texto &destino, char32_t codigo);

// Each character replaced by its simple upper-case mapping; stray bytes
// become U+FFFD.
Texto maiusculas(std::string_view s);
// Removes leading and trailing characters with the White_Space property.
Texto apara(std::string_view s);
// Number of characters, a stray byte counting as one.
int64_t conta_caracteres(std::string_view s);
