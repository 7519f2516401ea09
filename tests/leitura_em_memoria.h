// Counts a text in memory through the tool's own reading loop and join
// (conta_em_partes), on one thread, over a host of the test's own that
// serves the text with reads of chosen sizes, the parts starting at chosen
// cuts. Shared by the table tests and the fuzz target, so that both try the
// loop the tool runs.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "carga/le_e_conta_interno.h"
#include "hospedeiro_de_teste.h"

// Parts that start at the given cuts.
class PartesNosCortes final : public Partes {
public:
  explicit PartesNosCortes(const std::vector<std::size_t> &cortes) : cortes_(cortes) {}
  uint64_t quantas() const override { return cortes_.size() + 1; }
  Parte parte(uint64_t i) const override {
    return {i == 0 ? 0 : cortes_[i - 1], i == cortes_.size() ? sem_fim : cortes_[i]};
  }

private:
  const std::vector<std::size_t> &cortes_;
};

struct Simulacao {
  int64_t total = 0;
  int recontagens = 0; // parts the join had read again
  Leitura leitura;
};

// `cortes`: where the parts after the first begin, in increasing order.
// `pedacos`: the sizes the reads bring, taken in turn (each capped by the
// buffer's room; 0 counts as 1); none: as much as the buffer takes.
inline Simulacao conta_em_memoria(const PalavraPreparada &palavra, std::string_view texto,
                                  const std::vector<std::size_t> &cortes, std::size_t buffer,
                                  std::size_t alem, const std::vector<std::size_t> &pedacos = {}) {
  Simulacao s;
  HospedeiroDeTeste host;
  host.sem_fios = true;
  std::size_t vez = 0;
  uint64_t fim_da_ultima = 0;
  host.ao_ler = [&](const Aberto &, char *destino, std::size_t n, uint64_t pos) -> Lido {
    if (pos >= texto.size())
      return {};
    if (!pedacos.empty())
      n = std::min(n, std::max<std::size_t>(pedacos[vez++ % pedacos.size()], 1));
    n = std::min<std::size_t>(n, texto.size() - pos);
    // Parts are read in file order: a read that goes back reads a part again.
    if (pos < fim_da_ultima)
      ++s.recontagens;
    fim_da_ultima = pos + n;
    std::memcpy(destino, texto.data() + pos, n);
    return {n, 0};
  };
  Aberto arquivo;
  arquivo.alca = 1;
  arquivo.especie = Especie::regular;
  arquivo.tamanho = texto.size();
  Divisao divisao;
  divisao.buffer = buffer;
  divisao.alem = alem;
  // A part after each cut, on one thread, through one buffer of `buffer`
  // bytes, one part in flight.
  const Dimensoes dimensoes = dimensiona(Especie::fluxo, 0, 1, palavra, divisao);
  s.leitura = conta_em_partes(host, arquivo, palavra, PartesNosCortes(cortes), dimensoes, divisao);
  s.total = s.leitura.total;
  return s;
}
