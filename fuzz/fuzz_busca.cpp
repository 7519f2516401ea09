// Every counting path, at every instruction-set level this CPU runs, against
// a plain reference: leftmost, non-overlapping, byte-exact occurrences, and
// characters plus one for the empty word.
#include <cstdlib>
#include <string>

#include "../tests/referencia.h"
#include "contador/caminhos.h"

namespace {

void exige(bool condicao) {
  if (!condicao)
    std::abort();
}

// Each entry point clamps the level to what the CPU runs, so on a CPU
// without AVX2 its row repeats the SSE2 one.
constexpr Nivel niveis[] = {Nivel::escalar, Nivel::sse2, Nivel::avx2, Nivel::avx512_denso,
                            Nivel::avx512};

} // namespace

// Input: one byte of flags, one byte of word length, then the bytes from
// which the word (a prefix) and the text (the rest) are taken. With the
// alphabet flag, bytes fold onto "ab" so matches and near-matches abound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
  if (tamanho < 2)
    return 0;
  const uint8_t bandeiras = dados[0];
  std::string resto(reinterpret_cast<const char *>(dados + 2), tamanho - 2);
  if (bandeiras & 1)
    for (char &c : resto)
      c = "ab"[c & 1];
  const std::size_t m = std::min<std::size_t>(dados[1], resto.size());
  const std::string_view palavra(resto.data(), m);
  const std::string_view texto(resto.data() + m, resto.size() - m);

  if (palavra.empty()) {
    const int64_t esperado = caracteres_ingenuos(texto);
    for (Nivel n : niveis)
      exige(conta_caracteres(texto, n) == esperado);
  }
  const int64_t esperado = ocorrencias_ingenuas(texto, palavra);
  for (Nivel n : niveis)
    exige(conta_ocorrencias(texto, palavra, n) == esperado);
  if (palavra.empty())
    return 0;

  exige(conta_duas_vias(texto, palavra) == esperado);
  if (palavra.size() == 1) {
    const auto alvo = static_cast<unsigned char>(palavra[0]);
    for (Nivel n : niveis)
      exige(conta_byte(texto, alvo, n) == esperado);
    return 0;
  }
  // Folga 0 hands over to Two-Way at once, part-way through the text.
  for (uint64_t folga : {folga_padrao, uint64_t(0)})
    for (Nivel n : niveis)
      exige(conta_par(texto, palavra, n, folga) == esperado);
  // A word that can overlap itself: where the last match ends, which a count
  // that goes on in the next buffer starts from.
  if (tem_borda(palavra)) {
    std::size_t fim = 0;
    for (std::size_t i = texto.find(palavra); i != std::string_view::npos;
         i = texto.find(palavra, fim))
      fim = i + palavra.size();
    for (uint64_t folga : {folga_padrao, uint64_t(0)})
      for (Nivel n : niveis)
        exige(PalavraPreparada(palavra, hospedeiro_nativo(), n, folga).conta(texto).proximo == fim);
  }
  return 0;
}
