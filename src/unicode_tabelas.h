// Lookups into the tables generated from the Unicode Character Database.
#pragma once

// Simple upper-case mapping (UnicodeData.txt field 12); itself where none.
char32_t maiuscula_simples(char32_t codigo);
// The White_Space property (PropList.txt).
bool espaco_branco(char32_t codigo);
