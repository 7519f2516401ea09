// The tests' and the benchmarks' ways in (caminhos.h). Each prepares the word
// as the run does and counts through it, so a level reaches the kernels by
// the same table the run uses; the program links none of this. The memory a
// preparation needs comes from the native host: these are whole-text
// conveniences, and a test that needs a host of its own prepares the word
// itself.
#include "caminhos.h"

#include <string_view>

#include "hospedeiro/hospedeiro.h"

namespace {

Achados conta_preparada(std::string_view texto, std::string_view palavra, Nivel nivel,
                        uint64_t folga = folga_padrao) {
  return PalavraPreparada(palavra, hospedeiro_nativo(), nivel, folga).conta(texto);
}

} // namespace

std::size_t periodo_de(std::string_view w) {
  return PalavraPreparada(w, hospedeiro_nativo()).periodo();
}

bool tem_borda(std::string_view w) { return periodo_de(w) < w.size(); }

int64_t conta_byte(std::string_view texto, unsigned char alvo, Nivel nivel) {
  const char palavra = char(alvo);
  return conta_preparada(texto, std::string_view(&palavra, 1), nivel).total;
}

int64_t conta_par(std::string_view texto, std::string_view palavra, Nivel nivel, uint64_t folga) {
  return conta_preparada(texto, palavra, nivel, folga).total;
}

int64_t conta_caracteres(std::string_view texto, Nivel nivel) {
  return conta_preparada(texto, "", nivel).total;
}

int64_t conta_caracteres(std::string_view texto) {
  return conta_caracteres(texto, nivel_detectado());
}

int64_t conta_ocorrencias(std::string_view texto, std::string_view palavra, Nivel nivel) {
  const Achados a = conta_preparada(texto, palavra, nivel);
  return palavra.empty() ? a.total + 1 : a.total;
}

int64_t conta_ocorrencias(std::string_view texto, std::string_view palavra) {
  return conta_ocorrencias(texto, palavra, nivel_detectado());
}
