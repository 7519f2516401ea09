// Scaffolding until the generated tables land: ASCII only.
#include "unicode_tabelas.h"

char32_t maiuscula_simples(char32_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
bool espaco_branco(char32_t c) { return c == ' ' || (c >= 9 && c <= 13); }
