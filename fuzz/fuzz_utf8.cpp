// UTF-8 decoding and character counting against an independent decoder.
#include <cstdlib>

#include "contador/caminhos.h"
#include "referencia_utf8.h"
#include "texto/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
  const std::string_view s(reinterpret_cast<const char *>(dados), tamanho);
  int64_t caracteres = 0;
  for (std::size_t i = 0; i < s.size(); ++caracteres) {
    const CaractereRef r = decodifica_referencia(s, i);
    const Caractere c = decodifica_utf8(s, i);
    if (c.codigo != r.codigo || c.comprimento != r.comprimento)
      std::abort();
    i += std::size_t(r.comprimento);
  }
  if (conta_caracteres(s) != caracteres)
    std::abort();
  return 0;
}
