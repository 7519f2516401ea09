#include "carga/le_e_conta.h"

#include <algorithm>
#include <atomic>

namespace {

// How a part's read ended.
struct Fim {
  uint32_t erro = 0;
};

// Reads the part's bytes from `parte.inicio` through the count's buffer,
// counting each buffer as it arrives, until the part's end, the end of the
// file, or a failure.
Fim le_parte(const Hospedeiro &host, const Aberto &arquivo, ContagemDeParte &contagem,
             const Parte &parte) {
  uint64_t pos = parte.inicio;
  while (pos < parte.fim) {
    const std::size_t pedido = std::size_t(std::min<uint64_t>(contagem.cabe(), parte.fim - pos));
    const Lido l = host.le(arquivo, contagem.espaco(), pedido, pos);
    if (l.erro)
      return {l.erro};
    if (l.lidos == 0)
      break;
    const std::size_t lidos = std::min(l.lidos, pedido);
    contagem.recebe(lidos);
    pos += lidos;
  }
  return {};
}

// Closes the file however the count ends.
class Fechamento {
public:
  Fechamento(const Hospedeiro &host, const Aberto &arquivo) : host_(host), arquivo_(arquivo) {}
  ~Fechamento() { host_.fecha(arquivo_); }
  Fechamento(const Fechamento &) = delete;
  Fechamento &operator=(const Fechamento &) = delete;

private:
  const Hospedeiro &host_;
  const Aberto &arquivo_;
};

} // namespace

std::vector<Parte> planeja_partes(uint64_t tamanho, unsigned processadores,
                                  const Divisao &divisao) {
  const uint64_t n = std::min<uint64_t>({uint64_t(processadores) * divisao.partes_por_processador,
                                         divisao.maximo_partes,
                                         tamanho / std::max<uint64_t>(divisao.menor_parte, 1)});
  const uint64_t alinhamento = std::max<uint64_t>(divisao.alinhamento, 1);
  const uint64_t passo = n == 0 ? 0 : tamanho / n / alinhamento * alinhamento;
  if (tamanho <= divisao.limiar || processadores < 2 || n < 2 || passo == 0)
    return {{0, sem_fim}};
  std::vector<Parte> partes;
  for (uint64_t i = 0; i < n; ++i)
    partes.push_back({i * passo, i + 1 == n ? sem_fim : (i + 1) * passo});
  return partes;
}

Leitura le_e_conta(const Hospedeiro &host, std::string_view caminho,
                   const PalavraPreparada &palavra, const Divisao &divisao) {
  Leitura r;
  Juncao juncao(palavra);
  const Aberto arquivo = host.abre(caminho);
  if (!arquivo.aberto()) {
    r.falha = Falha::abrir;
    r.erro = arquivo.erro;
    r.total = juncao.total();
    return r;
  }
  const Fechamento fechamento(host, arquivo);
  if (arquivo.especie == Especie::recusado) {
    r.falha = Falha::ler;
    r.erro = arquivo.erro;
  }
  if (arquivo.especie == Especie::vazio || arquivo.especie == Especie::recusado) {
    r.total = juncao.total();
    return r;
  }

  // A stream, a small file, or one whose size the host does not give, is
  // one part read in order on this thread; the processors are only asked
  // about when there is something to share among them.
  const bool dividir = arquivo.especie == Especie::regular && arquivo.tamanho > divisao.limiar;
  const unsigned processadores = dividir ? host.processadores() : 1;
  const std::vector<Parte> partes =
      dividir ? planeja_partes(arquivo.tamanho, processadores, divisao)
              : std::vector<Parte>{{0, sem_fim}};
  // A small file needs no more buffer than its size (and a byte to see its
  // end): its run then never asks the system for fresh pages.
  const bool pequeno = arquivo.especie == Especie::regular && arquivo.tamanho > 0 &&
                       arquivo.tamanho < divisao.buffer;
  const std::size_t buffer = pequeno ? std::size_t(arquivo.tamanho) + 1 : divisao.buffer;
  // Each thread takes the next part not yet taken, so that a core slowed by
  // other work takes fewer; a part that ends the run early (a failure, or
  // the end of a file that shrank) spares the threads the parts after it.
  std::vector<ResumoParte> resumos(partes.size());
  std::vector<Fim> fins(partes.size());
  std::atomic<std::size_t> proxima{0};
  std::atomic<std::size_t> ultima_util{partes.size()};
  const std::size_t fios = std::min<std::size_t>(
      {partes.size(), processadores, std::max(divisao.maximo_fios, 1u)});
  em_paralelo(host, fios, [&](std::size_t) {
    ContagemDeParte contagem(palavra, 0, buffer, divisao.alem);
    for (std::size_t i; (i = proxima.fetch_add(1)) < partes.size() && i <= ultima_util;) {
      contagem.recomeca(partes[i].inicio);
      fins[i] = le_parte(host, arquivo, contagem, partes[i]);
      resumos[i] = contagem.recomeca(0);
      if (fins[i].erro || resumos[i].inicio + resumos[i].lidos < partes[i].fim) {
        std::size_t antes = ultima_util.load();
        while (i < antes && !ultima_util.compare_exchange_weak(antes, i)) {
        }
      }
    }
  });

  // In file order: each part goes on from where the run so far ends.
  for (std::size_t i = 0; i < partes.size(); ++i) {
    const ResumoParte &resumo = resumos[i];
    if (!juncao.junta(resumo)) {
      // The part's own chain of matches never met the true one in its head:
      // count it again from where the true chain enters it.
      const Parte resto{juncao.reentrada(), resumo.inicio + resumo.lidos};
      ContagemDeParte recontagem(palavra, resto.inicio, buffer, divisao.alem);
      const Fim fim = le_parte(host, arquivo, recontagem, resto);
      juncao.junta_recontada(recontagem.resumo());
      if (fim.erro) {
        r.falha = Falha::ler;
        r.erro = fim.erro;
        break;
      }
      // The file changed between the two reads: the run ends where the
      // second one did.
      if (juncao.posicao() < resto.fim)
        break;
    }
    if (fins[i].erro) {
      r.falha = Falha::ler;
      r.erro = fins[i].erro;
      break;
    }
    // A part that found the end of the file before its own end: the file
    // shrank, and what the parts after it read lies past the end.
    if (juncao.posicao() < partes[i].fim)
      break;
  }
  r.total = juncao.total();
  return r;
}
