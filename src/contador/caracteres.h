// What the character kernels share: the rule they count by, and the three
// lookup tables that tell, from a lead byte and the byte after it, whether a
// well-formed sequence can start there.
//
// A well-formed UTF-8 sequence is one character and every other byte is one
// character on its own. Since a lead byte never continues a sequence,
// well-formed sequences never overlap, and whether one starts at a byte
// depends only on that byte and the three after it. So the count is the
// number of bytes less, for every lead that starts a well-formed sequence,
// the continuation bytes it covers (1, 2 or 3). Charging those to the lead's
// own block, the count of 64 bytes needs the three bytes after them and
// nothing from before: blocks are counted one by one, with no state carried
// between them, and the parts of a file join by adding.
#pragma once

#include <cstdint>

#include "nucleos.h"

// Whether a lead and the byte after it open a well-formed sequence is the
// AND of three lookups by nibble, as in Keiser & Lemire, "Validating UTF-8 in
// less than one instruction per byte" (2021), with the bits below standing
// for the kinds of well-formed openings of the Unicode standard's table of
// well-formed byte sequences (chapter 3, table 3-7) instead of kinds of
// error. At most one bit survives the AND, so the kind also tells how many
// continuations the sequence has.
namespace abertura {
constexpr uint8_t c2_cf = 1 << 0; // C2..CF, then 80..BF         (two bytes)
constexpr uint8_t d0_df = 1 << 1; // D0..DF, then 80..BF         (two bytes)
constexpr uint8_t e0 = 1 << 2;    // E0, then A0..BF             (three bytes)
constexpr uint8_t ed = 1 << 3;    // ED, then 80..9F             (three bytes)
constexpr uint8_t e1_ef = 1 << 4; // E1..EC and EE..EF, 80..BF   (three bytes)
constexpr uint8_t f0 = 1 << 5;    // F0, then 90..BF             (four bytes)
constexpr uint8_t f1_f3 = 1 << 6; // F1..F3, then 80..BF         (four bytes)
constexpr uint8_t f4 = 1 << 7;    // F4, then 80..8F             (four bytes)
// The kinds that need a third byte, 80..BF; and a fourth.
constexpr uint8_t de_tres = e0 | ed | e1_ef | f0 | f1_f3 | f4;
constexpr uint8_t de_quatro = f0 | f1_f3 | f4;
} // namespace abertura

// By the lead's high nibble: which kinds the lead may open.
// clang-format off
alignas(16) inline constexpr uint8_t pelo_alto_do_lider[16] = {
    0, 0, 0, 0, 0, 0, 0, 0,                        // 0xxx: ASCII
    0, 0, 0, 0,                                    // 10xx: continuations
    abertura::c2_cf,                               // 1100
    abertura::d0_df,                               // 1101
    abertura::e0 | abertura::ed | abertura::e1_ef, // 1110
    abertura::f0 | abertura::f1_f3 | abertura::f4, // 1111
};
// clang-format on
// By the lead's low nibble: which leads of each high nibble are the kind's.
// (C0 and C1, overlong, and F5..FF, past U+10FFFF, are no kind.)
alignas(16) inline constexpr uint8_t pelo_baixo_do_lider[16] = {
    abertura::d0_df | abertura::e0 | abertura::f0,                         // xxxx0000
    abertura::d0_df | abertura::e1_ef | abertura::f1_f3,                   // xxxx0001
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef | abertura::f1_f3, // xxxx0010
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef | abertura::f1_f3, // xxxx0011
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef | abertura::f4,    // xxxx0100
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef,                   // xxxx0101
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef,                   // xxxx0110
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef,                   // xxxx0111
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef,                   // xxxx1000
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef,                   // xxxx1001
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef,                   // xxxx1010
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef,                   // xxxx1011
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef,                   // xxxx1100
    abertura::c2_cf | abertura::d0_df | abertura::ed,                      // xxxx1101
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef,                   // xxxx1110
    abertura::c2_cf | abertura::d0_df | abertura::e1_ef,                   // xxxx1111
};
// By the high nibble of the byte after the lead: which kinds accept it.
alignas(16) inline constexpr uint8_t pelo_alto_do_segundo[16] = {
    0, 0, 0, 0, 0, 0, 0, 0, // 0xxx: ASCII ends every lead
    // 1000: 80..8F, too low after E0 and F0
    abertura::c2_cf | abertura::d0_df | abertura::ed | abertura::e1_ef | abertura::f1_f3 |
        abertura::f4,
    // 1001: 90..9F, too low after E0, too high after F4
    abertura::c2_cf | abertura::d0_df | abertura::ed | abertura::e1_ef | abertura::f0 |
        abertura::f1_f3,
    // 1010, 1011: A0..BF, surrogates after ED, too high after F4
    abertura::c2_cf | abertura::d0_df | abertura::e0 | abertura::e1_ef | abertura::f0 |
        abertura::f1_f3,
    abertura::c2_cf | abertura::d0_df | abertura::e0 | abertura::e1_ef | abertura::f0 |
        abertura::f1_f3,
    0, 0, 0, 0, // 11xx: a lead ends every lead
};
// How many continuations a sequence of each kind covers, looked up by the
// low and the high nibble of the kind's single bit and added.
alignas(16) inline constexpr uint8_t cobre_pelo_baixo[16] = {
    0, 1, 1, 0,             // 0000 none; 0001 c2_cf and 0010 d0_df: one
    2, 0, 0, 0,             // 0100 e0: two
    2, 0, 0, 0, 0, 0, 0, 0, // 1000 ed: two
};
alignas(16) inline constexpr uint8_t cobre_pelo_alto[16] = {
    0, 2, 3, 0,             // 0001 e1_ef: two; 0010 f0: three
    3, 0, 0, 0,             // 0100 f1_f3: three
    3, 0, 0, 0, 0, 0, 0, 0, // 1000 f4: three
};

inline bool continuacao(Byte b) { return (b & 0xC0) == 0x80; }

// The continuations covered by the well-formed sequences whose leads are the
// bits of `lideres` (bytes of p[0..63]), reading up to p[66]: the lookups
// above one lead at a time, for the portable level and for the few leads a
// block may hold where the vector levels need not look at every byte.
inline int64_t cobertas_por_lider(const Byte *p, uint64_t lideres) {
  int64_t cobertas = 0;
  for (; lideres != 0; lideres &= lideres - 1) {
    const Byte *q = p + __builtin_ctzll(lideres);
    uint8_t tipo = pelo_alto_do_lider[q[0] >> 4] & pelo_baixo_do_lider[q[0] & 15] &
                   pelo_alto_do_segundo[q[1] >> 4];
    tipo &= continuacao(q[2]) ? 0xFF : uint8_t(~abertura::de_tres);
    tipo &= continuacao(q[3]) ? 0xFF : uint8_t(~abertura::de_quatro);
    cobertas += cobre_pelo_baixo[tipo & 15] + cobre_pelo_alto[tipo >> 4];
  }
  return cobertas;
}

// The quick test of every sequence (nucleo_caracteres.inc) asks the other
// question of each pair of bytes, as Keiser & Lemire do: not which opening
// it is, but which way it breaks the table of well-formed sequences. Each bit
// below is one way a byte can follow the byte before it wrongly, and each is
// a product of a set of the first byte's high nibbles, a set of its low
// nibbles and a set of the second byte's high nibbles, so that the AND of
// the three lookups is nonzero exactly where some way applies. Two ways share
// a bit only where their product stays exact (same high nibbles, same second
// byte nibbles). Whether a continuation is wanted as the third or fourth
// byte of a sequence is not a pair's matter: the test compares it with the
// bit `duas_continuacoes`, which a continuation after a continuation sets.
namespace quebra {
constexpr uint8_t curta = 1 << 0;             // C0..FF, then no continuation
constexpr uint8_t longa = 1 << 1;             // 00..7F, then a continuation
constexpr uint8_t longa_e0 = 1 << 2;          // E0, then 80..9F (overlong)
constexpr uint8_t grande = 1 << 3;            // F4..FF, then 90..BF (past U+10FFFF)
constexpr uint8_t substituto = 1 << 4;        // ED, then A0..BF (a surrogate)
constexpr uint8_t longa_c0 = 1 << 5;          // C0, C1, then a continuation (overlong)
constexpr uint8_t f0_ou_grande_80 = 1 << 6;   // F0 (overlong) or F5..FF, then 80..8F
constexpr uint8_t duas_continuacoes = 1 << 7; // 80..BF, then a continuation
} // namespace quebra

// clang-format off
// By the first byte's high nibble.
alignas(16) inline constexpr uint8_t quebra_pelo_alto_do_primeiro[16] = {
    quebra::longa, quebra::longa, quebra::longa, quebra::longa,         // 0xxx: ASCII
    quebra::longa, quebra::longa, quebra::longa, quebra::longa,
    quebra::duas_continuacoes, quebra::duas_continuacoes,               // 10xx: continuations
    quebra::duas_continuacoes, quebra::duas_continuacoes,
    quebra::curta | quebra::longa_c0,                                   // 1100
    quebra::curta,                                                      // 1101
    quebra::curta | quebra::longa_e0 | quebra::substituto,              // 1110
    quebra::curta | quebra::grande | quebra::f0_ou_grande_80,           // 1111
};
// By the first byte's low nibble (every way holds for some high nibble, so
// every row keeps the ways that do not depend on it).
constexpr uint8_t quebra_qualquer = quebra::curta | quebra::longa | quebra::duas_continuacoes;
alignas(16) inline constexpr uint8_t quebra_pelo_baixo_do_primeiro[16] = {
    quebra_qualquer | quebra::longa_c0 | quebra::longa_e0 | quebra::f0_ou_grande_80, // xxxx0000
    quebra_qualquer | quebra::longa_c0,                                             // xxxx0001
    quebra_qualquer, quebra_qualquer,                                               // xxxx0010, 0011
    quebra_qualquer | quebra::grande,                                               // xxxx0100: F4
    quebra_qualquer | quebra::grande | quebra::f0_ou_grande_80,                     // xxxx0101..
    quebra_qualquer | quebra::grande | quebra::f0_ou_grande_80,
    quebra_qualquer | quebra::grande | quebra::f0_ou_grande_80,
    quebra_qualquer | quebra::grande | quebra::f0_ou_grande_80,
    quebra_qualquer | quebra::grande | quebra::f0_ou_grande_80,
    quebra_qualquer | quebra::grande | quebra::f0_ou_grande_80,
    quebra_qualquer | quebra::grande | quebra::f0_ou_grande_80,
    quebra_qualquer | quebra::grande | quebra::f0_ou_grande_80,
    quebra_qualquer | quebra::grande | quebra::f0_ou_grande_80 | quebra::substituto, // xxxx1101: ED
    quebra_qualquer | quebra::grande | quebra::f0_ou_grande_80,
    quebra_qualquer | quebra::grande | quebra::f0_ou_grande_80,                     // ..xxxx1111
};
// By the second byte's high nibble.
alignas(16) inline constexpr uint8_t quebra_pelo_alto_do_segundo[16] = {
    quebra::curta, quebra::curta, quebra::curta, quebra::curta,         // 0xxx: ASCII
    quebra::curta, quebra::curta, quebra::curta, quebra::curta,
    // 1000: 80..8F
    quebra::longa | quebra::longa_e0 | quebra::longa_c0 | quebra::f0_ou_grande_80 |
        quebra::duas_continuacoes,
    // 1001: 90..9F
    quebra::longa | quebra::longa_e0 | quebra::longa_c0 | quebra::grande |
        quebra::duas_continuacoes,
    // 1010, 1011: A0..BF
    quebra::longa | quebra::longa_c0 | quebra::grande | quebra::substituto |
        quebra::duas_continuacoes,
    quebra::longa | quebra::longa_c0 | quebra::grande | quebra::substituto |
        quebra::duas_continuacoes,
    quebra::curta, quebra::curta, quebra::curta, quebra::curta,         // 11xx: leads
};
// clang-format on
