// Two-Way string matching (Crochemore and Perrin): linear time and constant
// extra space on every input. See duas_vias.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "achados.h"

// Two-Way's critical factorisation: where the word splits into a left and a
// right part, and the period that drives its shifts. Computed once per word.
struct Fatoracao {
  std::size_t l = 0;       // length of the left part
  std::size_t periodo = 1; // shift after a right-part match
  bool periodica = false;  // the left part recurs one period later: keep memory
};
Fatoracao fatora(std::string_view palavra);

// Leftmost, non-overlapping occurrences of `palavra` (factorised as `f`; any
// length >= 1, the empty word counts 0) in `texto`, and where the last one
// ends (0 when there is none).
Achados conta_duas_vias(std::string_view texto, std::string_view palavra, const Fatoracao &f);
// The same, factorising the word first.
int64_t conta_duas_vias(std::string_view texto, std::string_view palavra);
