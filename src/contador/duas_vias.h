// Two-Way string matching (Crochemore and Perrin): linear time and constant
// extra space on every input. See duas_vias.cpp.
#pragma once

#include <cstdint>
#include <string_view>

// Leftmost, non-overlapping occurrences of `palavra` (any length >= 1; the
// empty word counts 0) in `texto`.
int64_t conta_duas_vias(std::string_view texto, std::string_view palavra);
