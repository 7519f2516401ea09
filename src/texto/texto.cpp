#include "texto/texto.h"

#include "texto/unicode_tabelas.h"
#include "texto/utf8.h"

Texto maiusculas(std::string_view s) {
  Texto resultado;
  resultado.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Caractere c = decodifica_utf8(s, i);
    codifica_utf8(resultado, maiuscula_simples(c.codigo));
    i += c.comprimento;
  }
  return resultado;
}

Texto apara(std::string_view s) {
  // Trailing white space cannot be found by decoding backwards (a stray byte
  // changes how its neighbours decode), so walk forwards and remember where
  // the last non-white character ended.
  std::size_t inicio = s.size();
  std::size_t fim = 0;
  for (std::size_t i = 0; i < s.size();) {
    const Caractere c = decodifica_utf8(s, i);
    if (!espaco_branco(c.codigo)) {
      if (inicio == s.size())
        inicio = i;
      fim = i + c.comprimento;
    }
    i += c.comprimento;
  }
  if (inicio == s.size())
    return {};
  return Texto(s.substr(inicio, fim - inicio));
}
