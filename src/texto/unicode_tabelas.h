// Lookups into the tables generated from the Unicode Character Database.
#pragma once

// Simple upper-case mapping (UnicodeData.txt field 12); itself where none.
char32_t maiuscula_simples(char32_t codigo);
// The White_Space property (PropList.txt).
bool espaco_branco(char32_t codigo);
// The Unicode version the tables were generated from, such as "15.0.0".
extern const char versao_unicode_tabelas[];
