// Counting in parts against the one-pass count: random texts over small
// alphabets (so that overlapping matches and multi-byte characters straddling
// a join abound), a word from the same alphabet, random cut points, some
// parts left unreported, some reported twice or overlapping, and sometimes a
// text that shrank after its parts were read.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "contador/contador.h"
#include "contador/partes.h"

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

// Input: flags (alphabet in bits 0-1, shrink in bit 2), word length in
// symbols, number of cuts, shrink amount; then per cut two bytes of position
// and one control byte (bit 0: leave the part unreported, bit 1: report it
// again, bit 2: also report a part overlapping the next one); the rest are
// symbols, the first ones making the word and the others the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
  if (tamanho < 4)
    return 0;
  const unsigned alfabeto = dados[0] & 3;
  const bool encolhe = dados[0] & 4;
  const std::size_t simbolos_palavra = dados[1] % 9;
  const std::size_t n_cortes = std::min<std::size_t>(dados[2] % 32, (tamanho - 4) / 3);
  const std::size_t encolhimento = dados[3];
  const uint8_t *cortes = dados + 4;
  const uint8_t *resto = cortes + 3 * n_cortes;
  const std::size_t n_resto = tamanho - 4 - 3 * n_cortes;

  std::string palavra, lido;
  for (std::size_t i = 0; i < n_resto; ++i)
    (i < simbolos_palavra ? palavra : lido) += simbolo(alfabeto, resto[i]);
  const std::size_t n = lido.size();

  struct Corte {
    std::size_t posicao;
    uint8_t controle;
  };
  std::vector<Corte> pontos{{0, 0}};
  for (std::size_t i = 0; i < n_cortes; ++i)
    pontos.push_back(
        {(std::size_t(cortes[3 * i]) << 8 | cortes[3 * i + 1]) % (n + 1), cortes[3 * i + 2]});
  std::sort(pontos.begin() + 1, pontos.end(),
            [](const Corte &a, const Corte &b) { return a.posicao < b.posicao; });
  pontos.push_back({n, 0});

  ContagemEmPartes contagem(palavra);
  const std::string_view texto(lido);
  for (std::size_t i = 0; i + 1 < pontos.size(); ++i) {
    const std::size_t de = pontos[i].posicao, ate = pontos[i + 1].posicao;
    const uint8_t controle = pontos[i].controle;
    if (!(controle & 1))
      contagem.conta_parte(texto.substr(de, ate - de), de);
    if (controle & 2)
      contagem.conta_parte(texto.substr(de, ate - de), de);
    if (controle & 4) {
      const std::size_t fim = std::min(n, ate + 1 + (controle >> 3));
      contagem.conta_parte(texto.substr(de + (ate - de) / 2, fim - de - (ate - de) / 2),
                           de + (ate - de) / 2);
    }
  }
  const std::string_view final = texto.substr(0, encolhe ? n - std::min(n, encolhimento) : n);
  exige(contagem.total(final) == conta_ocorrencias(final, palavra));
  return 0;
}
