// UTF-8 decoding and character counting against an independent decoder, and
// every instruction-set level of the character count against the portable
// one. Besides the input itself, the input is also placed inside a longer
// text (its first bytes choose the background, whether a three-byte
// character opens it, and where the rest lands), so that short inputs reach
// the boundaries the vector kernels have: blocks, runs of the quick tests
// (the background chooses which) and the stretch after a failed run, up to
// 10 KiB in, or a few such places up to 192 KiB in.
#include <cstdlib>
#include <string>

#include "contador/caminhos.h"
#include "referencia_utf8.h"
#include "texto/utf8.h"

namespace {

int64_t caracteres_da_referencia(std::string_view s) {
  int64_t caracteres = 0;
  for (std::size_t i = 0; i < s.size(); ++caracteres) {
    const CaractereRef r = decodifica_referencia(s, i);
    const Caractere c = decodifica_utf8(s, i);
    if (c.codigo != r.codigo || c.comprimento != r.comprimento)
      std::abort();
    i += std::size_t(r.comprimento);
  }
  return caracteres;
}

void confere_niveis(std::string_view s) {
  const int64_t esperado = caracteres_da_referencia(s);
  const int64_t portatil = conta_caracteres(s, Nivel::escalar);
  if (portatil != esperado)
    std::abort();
  for (const Nivel nivel : {Nivel::sse2, Nivel::avx2, Nivel::avx512})
    if (nivel <= nivel_detectado() && conta_caracteres(s, nivel) != portatil)
      std::abort();
  if (conta_caracteres(s) != esperado)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
  const std::string_view s(reinterpret_cast<const char *>(dados), tamanho);
  confere_niveis(s);
  if (tamanho < 3)
    return 0;
  // ASCII, two- and three-byte text; the texts the quick test of every
  // sequence exists for: emoji (F0), Devanagari (E0), Hangul past U+D000
  // (ED); and Windows-1252 last.
  static const std::string_view fundos[] = {
      "a",    "\xC3\xA7", "\xE4\xB8\xAD", "a \xF0\x9F\x98\x80", "\xE0\xA4\xB9", "\xED\x95\x9C",
      "a\xE9"};
  const std::string_view fundo = fundos[dados[0] % std::size(fundos)];
  const bool abre = dados[0] & 0x80;
  // With the 0x40 bit of the first byte, far further in (up to 192 KiB):
  // text that keeps failing the quick test (the last background) is counted
  // in ever longer stretches, and the test resumes at 24, 56, 120 and 184 KiB.
  const std::size_t onde = dados[0] & 0x40 ? (std::size_t(dados[1]) << 8 | dados[2]) * 3
                                           : (std::size_t(dados[1]) << 8 | dados[2]) % (10 * 1024);
  std::string texto = abre ? "\xE2\x82\xAC" : "";
  while (texto.size() < onde)
    texto += fundo;
  texto.resize(onde);
  texto += s.substr(3);
  while (texto.size() < onde + 1100)
    texto += fundo;
  confere_niveis(texto);
  return 0;
}
