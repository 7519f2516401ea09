// Scaffolding until the real searcher lands: plain quadratic scan.
#include "busca.h"

#include "texto.h"

int64_t conta_ocorrencias(std::string_view texto, std::string_view palavra) {
  if (palavra.empty())
    return conta_caracteres(texto) + 1;
  int64_t n = 0;
  for (std::size_t i = texto.find(palavra); i != std::string_view::npos;
       i = texto.find(palavra, i + palavra.size()))
    ++n;
  return n;
}
