// Counting in parts against a plain one-pass reference: random texts over
// small alphabets (so that overlapping matches and multi-byte characters
// straddling a join or a buffer's end abound), a word from the same alphabet,
// random cut points, random buffer sizes down to one byte, pieces of random
// sizes (short reads), and heads of random lengths so that every kind of
// join, a part counted again included, is reached with short texts. The
// text is read through the tool's own reading loop and join, from a host
// in memory (tests/leitura_em_memoria.h).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/leitura_em_memoria.h"
#include "../tests/referencia.h"

namespace {

void exige(bool condicao) {
  if (!condicao)
    std::abort();
}

// The alphabets, one symbol per input byte: two letters; letters with two-,
// three- and four-byte characters and a stray continuation byte; the pieces
// of a two-byte character as separate bytes; raw bytes.
std::string simbolo(unsigned alfabeto, uint8_t b) {
  static const char *const misto[] = {
      "a", "a", "b", "b", "\xC3\xA7", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80"};
  static const char pedacos[] = {'a', 'b', '\xC3', '\xA7', '\x80', 'a', 'b', '\xE2'};
  switch (alfabeto) {
  case 0:
    return std::string(1, "ab"[b & 1]);
  case 1:
    return misto[b & 7];
  case 2:
    return std::string(1, pedacos[b & 7]);
  default:
    return std::string(1, char(b));
  }
}

} // namespace

// Input: alphabet (bits 0-1 of byte 0), word length in symbols, number of
// cuts, buffer size, head length, number of piece sizes; then two bytes per
// cut, one per piece size; the rest are symbols, the first ones making the
// word and the others the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
  if (tamanho < 6)
    return 0;
  const unsigned alfabeto = dados[0] & 3;
  const std::size_t simbolos_palavra = dados[1] % 9;
  std::size_t resta = tamanho - 6;
  const std::size_t n_cortes = std::min<std::size_t>(dados[2] % 16, resta / 2);
  resta -= 2 * n_cortes;
  const std::size_t buffer = 1 + dados[3] % 64;
  const std::size_t alem = dados[4] % 32;
  const std::size_t n_pedacos = std::min<std::size_t>(dados[5] % 8, resta);
  resta -= n_pedacos;
  const uint8_t *cortes = dados + 6;
  const uint8_t *pedacos_brutos = cortes + 2 * n_cortes;
  const uint8_t *resto = pedacos_brutos + n_pedacos;

  std::string palavra, texto;
  for (std::size_t i = 0; i < resta; ++i)
    (i < simbolos_palavra ? palavra : texto) += simbolo(alfabeto, resto[i]);

  std::vector<std::size_t> pontos;
  for (std::size_t i = 0; i < n_cortes; ++i)
    pontos.push_back((std::size_t(cortes[2 * i]) << 8 | cortes[2 * i + 1]) % (texto.size() + 1));
  std::sort(pontos.begin(), pontos.end());
  pontos.erase(std::unique(pontos.begin(), pontos.end()), pontos.end());
  std::vector<std::size_t> pedacos(pedacos_brutos, pedacos_brutos + n_pedacos);

  const PalavraPreparada preparada(palavra, hospedeiro_nativo());
  const Simulacao s = conta_em_memoria(preparada, texto, pontos, buffer, alem, pedacos);
  exige(s.total == ocorrencias_ingenuas(texto, palavra));
  return 0;
}
