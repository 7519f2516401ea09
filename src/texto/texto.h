// Text facilities: the byte-string type and the Unicode-aware operations the
// run needs. Every routine reads its input as UTF-8 in which each byte that is
// not part of a well-formed sequence stands for one U+FFFD.
#pragma once

#include <string>
#include <string_view>

// A sequence of bytes with a length; any byte value, zero included.
using Texto = std::string;

// Each character replaced by its simple upper-case mapping; stray bytes
// become U+FFFD.
Texto maiusculas(std::string_view s);
// Removes leading and trailing characters with the White_Space property.
Texto apara(std::string_view s);
