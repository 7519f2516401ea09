// Plain references for the counts, sharing no code with the counter: the
// greedy leftmost scan compared byte by byte, and characters by the
// fuzzers' independent UTF-8 decoder.
#pragma once

#include <cstdint>
#include <string_view>

#include "../fuzz/referencia_utf8.h"

inline int64_t caracteres_ingenuos(std::string_view texto) {
  int64_t n = 0;
  for (std::size_t i = 0; i < texto.size();
       i += std::size_t(decodifica_referencia(texto, i).comprimento))
    ++n;
  return n;
}

// Occurrences as the tool counts them: the empty word is characters plus one.
inline int64_t ocorrencias_ingenuas(std::string_view texto, std::string_view palavra) {
  if (palavra.empty())
    return caracteres_ingenuos(texto) + 1;
  int64_t n = 0;
  for (std::size_t i = 0; i + palavra.size() <= texto.size();)
    if (texto.compare(i, palavra.size(), palavra) == 0) {
      ++n;
      i += palavra.size();
    } else {
      ++i;
    }
  return n;
}
