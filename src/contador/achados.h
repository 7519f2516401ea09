// What a count over one stretch of text found, the one result every count
// below the front gives (kernels, Two-Way, the front itself).
#pragma once

#include <cstddef>
#include <cstdint>

// How many leftmost, non-overlapping matches, and where the last one ends (0
// when none), which is where the greedy chain may start again. Only a word
// with a border needs `proximo` (no other can have a match overlapping the
// last one), and only for such words is it kept: elsewhere it may be less,
// down to 0.
struct Achados {
  int64_t total = 0;
  std::size_t proximo = 0;
};
