// The byte rank: a guess at how common each byte value is, which the pair
// plan uses to pick the word's rarest bytes. Only the order matters, and it
// only has to be roughly right: where it is wrong for a text, the prefilter
// finds more false candidates and hands over to Two-Way sooner.
#pragma once

#include <cstdint>
#include <string_view>

// How common each byte is in the text the tool is usually pointed at
// (Portuguese and English prose, code, logs): bytes listed first are the most
// common, unlisted ones count as rarest. The prefilter compares rare bytes of
// the word so that its candidates are few; the order only has to be roughly
// right, and the hand-over to Two-Way covers texts where it is wrong.
constexpr std::string_view comuns_primeiro =
    " eaosrtindmlcuph\n\xC3vgbfy,.\r\tq\xA3\xA7\xA9\xA1w0xk1ASETCPMDIRNLO"
    "2-_/:\xB3\xAD\xAA\xB5\xA2\xBAjz()\"'=3BFGHUV59487;6>"
    "<[]{}WJKQXYZ*#!?+&%$@|\\~^`\xE2\x80\x9C\x9D\x99\x94";

struct TabelaFrequencia {
  uint8_t posto[256] = {}; // higher = more common
  constexpr TabelaFrequencia() {
    const std::size_t total = comuns_primeiro.size();
    for (std::size_t i = 0; i < total; ++i) {
      uint8_t &p = posto[static_cast<unsigned char>(comuns_primeiro[i])];
      if (p == 0)
        p = uint8_t(total - i);
    }
  }
};
constexpr TabelaFrequencia frequencia;
