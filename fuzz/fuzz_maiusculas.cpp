// Upper-casing and trimming: one character in, one out; upper-casing twice
// changes nothing; trimming leaves no White_Space at either end and only
// removes characters from the ends.
#include <cstdlib>

#include "contador/caminhos.h"
#include "texto/texto.h"
#include "texto/unicode_tabelas.h"
#include "texto/utf8.h"

namespace {

void exige(bool condicao) {
  if (!condicao)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
  const std::string_view s(reinterpret_cast<const char *>(dados), tamanho);

  const Texto m = maiusculas(s);
  exige(conta_caracteres(m) == conta_caracteres(s));
  exige(maiusculas(m) == m);

  const Texto a = apara(s);
  exige(s.find(a) != std::string_view::npos);
  exige(apara(a) == a);
  if (!a.empty()) {
    exige(!espaco_branco(decodifica_utf8(a, 0).codigo));
    // The last character, found by walking forwards: a stray byte changes
    // how its neighbours decode, so no backwards walk.
    std::size_t i = 0, ultimo = 0;
    while (i < a.size()) {
      ultimo = i;
      i += std::size_t(decodifica_utf8(a, i).comprimento);
    }
    exige(!espaco_branco(decodifica_utf8(a, ultimo).codigo));
  }
  // The lookup path as the tool builds it is already in upper case.
  const Texto caminho = apara(m);
  exige(maiusculas(caminho) == caminho);
  return 0;
}
