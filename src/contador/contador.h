// The counter: the two counts the run needs. Both go through one front
// (frente.cpp), which picks the method by the word and the instruction-set
// level by what this CPU runs.
#pragma once

#include <cstdint>
#include <string_view>

// Leftmost, non-overlapping, byte-exact occurrences of `palavra` in `texto`.
// The empty word counts the characters of `texto` plus one.
int64_t conta_ocorrencias(std::string_view texto, std::string_view palavra);
// Number of characters: a well-formed UTF-8 sequence is one, and so is each
// byte that is not part of one.
int64_t conta_caracteres(std::string_view texto);
// A text that arrives in parts, each counted as soon as it is read and the
// joins resolved at the end, is counted by ContagemEmPartes (partes.h).
