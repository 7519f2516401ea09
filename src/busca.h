// Occurrence counting: the hot loop of the tool.
#pragma once

#include <cstdint>
#include <string_view>

// Leftmost, non-overlapping, byte-exact occurrences of `palavra` in `texto`.
// The empty word counts the characters of `texto` plus one.
int64_t conta_ocorrencias(std::string_view texto, std::string_view palavra);
