// Drives the counting in parts the way the loader does, over a text in
// memory: each part fed to a ContagemDeParte in pieces of chosen sizes, the
// parts joined in order by the loader's own join (junta_parte), a part
// counted again from where the join says when it asks to. Shared by the
// table tests and the fuzz target.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "contador/partes.h"

struct Simulacao {
  int64_t total = 0;
  int recontagens = 0; // parts the join had counted again
};

// Feeds texto[de, ate) to `contagem`, in pieces of the sizes in `pedacos`
// taken in turn (each capped by the buffer's room; 0 counts as 1).
inline void alimenta(ContagemDeParte &contagem, std::string_view texto, std::size_t de,
                     std::size_t ate, const std::vector<std::size_t> &pedacos, std::size_t &vez) {
  while (de < ate) {
    std::size_t n = pedacos.empty() ? contagem.cabe() : pedacos[vez++ % pedacos.size()];
    n = std::min({std::max<std::size_t>(n, 1), contagem.cabe(), ate - de});
    std::memcpy(contagem.espaco(), texto.data() + de, n);
    contagem.recebe(n);
    de += n;
  }
}

// `cortes`: where the parts after the first begin, in increasing order.
inline Simulacao conta_simulando(const PalavraPreparada &palavra, std::string_view texto,
                                 std::vector<std::size_t> cortes, std::size_t buffer,
                                 std::size_t alem, const std::vector<std::size_t> &pedacos = {}) {
  cortes.insert(cortes.begin(), 0);
  cortes.push_back(texto.size());
  // The memory the loader would get from its host, exactly as much.
  std::vector<char> memoria_do_buffer_(memoria_do_buffer(palavra, buffer));
  std::vector<char> registro(memoria_do_resumo(palavra, alem));
  std::vector<char> memoria_da_juncao(Juncao::memoria(palavra, alem));
  Simulacao s;
  Juncao juncao(palavra, memoria_da_juncao.data());
  ContagemDeParte contagem(palavra, memoria_do_buffer_.data(), buffer, alem);
  std::size_t vez = 0;
  for (std::size_t i = 0; i + 1 < cortes.size(); ++i) {
    contagem.inicia(cortes[i], registro.data());
    alimenta(contagem, texto, cortes[i], cortes[i + 1], pedacos, vez);
    junta_parte(juncao, contagem.termina(), [&](uint64_t de, uint64_t ate) {
      ++s.recontagens;
      contagem.inicia(de, registro.data());
      alimenta(contagem, texto, std::size_t(de), std::size_t(ate), pedacos, vez);
      return contagem.termina();
    });
  }
  s.total = juncao.total();
  return s;
}
