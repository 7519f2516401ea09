// What the character kernels share: the byte classes of 64 bytes that each
// level computes its own way and nucleo_caracteres.inc counts from.
//
// A well-formed UTF-8 sequence is one character and every other byte is one
// character on its own. Since a lead byte never continues a sequence,
// well-formed sequences never overlap, and whether one starts at a byte
// depends only on that byte and the three after it, never on where the
// decoding came from. So the count is the number of bytes less the
// continuation bytes that well-formed sequences cover, and a block of 64
// bytes is counted exactly from its classes and the first three bytes of the
// next, whatever the bytes are.
#pragma once

#include <cstdint>

// Classes of 64 bytes, one bit per byte (bit k = byte k). The ranges are
// those of the table of well-formed byte sequences in the Unicode standard
// (chapter 3): the second byte of E0, ED, F0 and F4 is narrower than 80..BF.
struct Classes {
  uint64_t altos;   // 80..FF
  uint64_t cont;    // 80..BF, continuations
  uint64_t cont_a0; // A0..BF
  uint64_t cont_80; // 80..8F
  uint64_t lider2;  // C2..DF
  uint64_t lider3;  // E0..EF
  uint64_t lider4;  // F0..F4
  uint64_t e0, ed, f0, f4;
};
