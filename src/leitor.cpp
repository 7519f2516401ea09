#include "leitor.h"

#include <algorithm>

namespace {

// No single read asks for more than this. Linux moves at most about 2 GiB
// per call, network file systems on Windows fail or time out on huge
// requests, and past a few MiB per call the disk or the page cache is at
// full speed anyway: one cap for every host costs nothing measurable.
constexpr std::size_t maior_leitura = std::size_t(64) << 20;
// The first block for an input of unknown size; it doubles as needed.
constexpr std::size_t reserva_inicial = std::size_t(64) << 10;

// Reads the file's bytes [inicio, fim) into the same offsets of `destino`,
// stopping early at the end of the file.
Trecho le_trecho(const Arquivo &arquivo, char *destino, std::size_t inicio, std::size_t fim) {
  Trecho t;
  while (inicio + t.lidos < fim) {
    const std::size_t pos = inicio + t.lidos;
    const Arquivo::Lido l = arquivo.le(destino + pos, std::min(fim - pos, maior_leitura), pos);
    if (l.erro)
      t.erro = l.erro;
    if (l.erro || l.lidos == 0)
      break;
    t.lidos += l.lidos;
  }
  return t;
}

// Reads the parts at once, each on its own thread, into the block reserved
// for them. Filling fresh memory is bound by page faults and the kernel's
// copying, which one thread does on one core: the parts spread that over all
// of them. Returns how far the content runs without a gap; the first part
// that failed sets the result's failure.
std::size_t le_partes(const Arquivo &arquivo, Leitura &r, const std::vector<Parte> &partes,
                      const AoLerParte &ao_ler_parte) {
  std::vector<Trecho> trechos(partes.size());
  char *destino = r.bytes.dados();
  em_paralelo(partes.size(), [&](std::size_t i) {
    const Parte p = partes[i];
    trechos[i] = le_trecho(arquivo, destino, p.inicio, p.fim);
    if (ao_ler_parte && !trechos[i].erro && trechos[i].lidos == p.fim - p.inicio)
      ao_ler_parte({destino + p.inicio, p.fim - p.inicio}, p.inicio);
  });
  const Juncao j = junta_trechos(partes, trechos);
  if (j.erro) {
    r.falha = Falha::ler;
    r.erro = j.erro;
  }
  return j.continuo;
}

} // namespace

Juncao junta_trechos(const std::vector<Parte> &partes, const std::vector<Trecho> &trechos) {
  Juncao j;
  for (std::size_t i = 0; i < partes.size(); ++i) {
    j.continuo += trechos[i].lidos;
    j.erro = trechos[i].erro;
    if (j.erro || trechos[i].lidos < partes[i].fim - partes[i].inicio)
      break;
  }
  return j;
}

std::vector<Parte> planeja_partes(std::size_t tamanho, unsigned processadores) {
  if (tamanho <= limiar_paralelo)
    return {{0, tamanho}};
  const std::size_t n = std::min<std::size_t>(std::max(2u, processadores),
                                              std::max<std::size_t>(2, tamanho / menor_parte));
  // Boundaries on 2 MiB, where the block's huge pages begin, so that no page
  // is filled by two threads. Parts of at least 32 MiB cannot end up empty.
  const std::size_t passo = tamanho / n / alinhamento_das_partes * alinhamento_das_partes;
  std::vector<Parte> partes;
  for (std::size_t i = 0; i < n; ++i)
    partes.push_back({i * passo, i + 1 == n ? tamanho : (i + 1) * passo});
  return partes;
}

Leitura le_arquivo_inteiro(std::string_view caminho, const AoLerParte &ao_ler_parte) {
  Leitura r;
  const Arquivo arquivo = Arquivo::abre(caminho);
  if (!arquivo.aberto()) {
    r.falha = Falha::abrir;
    r.erro = arquivo.erro();
    return r;
  }
  if (arquivo.especie() == Especie::vazio)
    return r;
  if (arquivo.especie() == Especie::recusado) {
    r.falha = Falha::ler;
    r.erro = arquivo.erro();
    return r;
  }
  // The size is only a hint: /proc files report 0, pipes nothing, and a file
  // may grow or shrink while it is read. One spare byte lets the final read
  // see the end of the file without growing the block.
  const bool com_tamanho = arquivo.especie() == Especie::regular && arquivo.tamanho() > 0 &&
                           arquivo.tamanho() < SIZE_MAX;
  const std::size_t previsto = com_tamanho ? std::size_t(arquivo.tamanho()) + 1 : reserva_inicial;
  if (const uint32_t erro = r.bytes.reserva(previsto)) {
    r.falha = Falha::ler;
    r.erro = erro;
    return r;
  }
  if (com_tamanho) {
    r.bytes.define_tamanho(
        le_partes(arquivo, r, planeja_partes(previsto - 1, nucleos()), ao_ler_parte));
  }
  // The rest in order: all of a stream, and whatever a file gained since its
  // size was taken (usually just the end of file in the spare byte).
  while (r.falha == Falha::nenhuma) {
    Bloco &b = r.bytes;
    if (b.tamanho() == b.capacidade()) {
      if (const uint32_t erro = b.cresce(b.capacidade() * 2)) {
        r.falha = Falha::ler;
        r.erro = erro;
        break;
      }
    }
    const std::size_t pos = b.tamanho();
    const Arquivo::Lido l =
        arquivo.le(b.dados() + pos, std::min(b.capacidade() - pos, maior_leitura), pos);
    if (l.erro) {
      r.falha = Falha::ler;
      r.erro = l.erro;
    }
    if (l.erro || l.lidos == 0)
      break;
    b.define_tamanho(pos + l.lidos);
  }
  return r;
}
