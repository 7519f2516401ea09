#include "carga/le_e_conta.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "carga/buffer_de_leitura.h"
#include "carga/le_e_conta_interno.h"

namespace {

// The parts the tool counts: its plan's, cut evenly.
class PartesDoPlano final : public Partes {
public:
  explicit PartesDoPlano(const Plano &plano) : plano_(plano) {}
  uint64_t quantas() const override { return plano_.quantas; }
  Parte parte(uint64_t i) const override { return plano_.parte(i); }

private:
  const Plano &plano_;
};

// a + b, or SIZE_MAX past it: a size no host gives, never one wrapped round.
std::size_t soma_limitada(std::size_t a, std::size_t b) {
  return b > SIZE_MAX - a ? SIZE_MAX : a + b;
}

// What a reading thread works with: its buffer and the count it feeds.
struct Leitor {
  BufferDeLeitura buffer;
  ContagemDeParte contagem;
};

// The reading loop, the only one: counts the bytes [de, ate) of the file as
// they are read, one buffer at a time, until `ate`, the end of the file, or
// a failure, and returns the part's summary, kept in `registro`.
ResumoParte le_parte(const Hospedeiro &host, const Aberto &arquivo, Leitor &leitor, char *registro,
                     uint64_t de, uint64_t ate) {
  BufferDeLeitura &buffer = leitor.buffer;
  ContagemDeParte &contagem = leitor.contagem;
  contagem.inicia(de, registro);
  buffer.esvazia();
  uint32_t erro = 0;
  for (uint64_t pos = de; pos < ate;) {
    const std::size_t pedido = std::size_t(std::min<uint64_t>(buffer.cabe(), ate - pos));
    const Lido l = host.le(arquivo, buffer.livre(), pedido, pos);
    erro = l.erro;
    if (l.erro || l.lidos == 0)
      break;
    const std::size_t lidos = std::min(l.lidos, pedido);
    buffer.rola(contagem.conta(buffer.enche(lidos), lidos));
    pos += lidos;
  }
  ResumoParte resumo = contagem.termina(buffer.guardados());
  resumo.ate = ate;
  resumo.erro = erro;
  return resumo;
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

// A place in the window of parts in flight: part i uses place i % janela,
// and part i + janela cannot be taken before part i is joined.
struct Vaga {
  ResumoParte resumo;
  std::atomic<bool> pronta{false};
  char *registro = nullptr;
};

// The places, in one block from the host: the Vaga records, then each
// one's record for its summary's bytes. With less memory, fewer places
// (halved until the host gives them); none when not even one can be had.
Reservado reserva_vagas(const Hospedeiro &host, std::size_t &quantas, std::size_t por_vaga) {
  for (;; quantas /= 2) {
    Reservado r(host, quantas * por_vaga, quantas > 0);
    if (r.get() != nullptr || quantas <= 1) {
      quantas = r.get() != nullptr ? quantas : 0;
      return r;
    }
  }
}

class Vagas {
public:
  Vagas(const Hospedeiro &host, std::size_t quer, std::size_t por_vaga)
      : quantas_(quer), bloco_(reserva_vagas(host, quantas_, por_vaga)),
        vagas_(reinterpret_cast<Vaga *>(bloco_.get())) {
    char *registros = bloco_.get() + quantas_ * sizeof(Vaga);
    for (std::size_t i = 0; i < quantas_; ++i) {
      new (&vagas_[i]) Vaga{};
      vagas_[i].registro = registros + i * (por_vaga - sizeof(Vaga));
    }
  }
  ~Vagas() {
    for (std::size_t i = 0; i < quantas_; ++i)
      vagas_[i].~Vaga();
  }
  Vagas(const Vagas &) = delete;
  Vagas &operator=(const Vagas &) = delete;
  std::size_t quantas() const { return quantas_; }
  Vaga &operator[](std::size_t i) { return vagas_[i % quantas_]; }

private:
  std::size_t quantas_;
  Reservado bloco_;
  Vaga *vagas_;
};

// What the counting threads share.
struct Trabalho {
  const Hospedeiro &host;
  const Aberto &arquivo;
  const PalavraPreparada &palavra;
  const Partes &partes;
  const Divisao &divisao;
  const Dimensoes &dimensoes;
  Vagas &vagas;
  Juncao &juncao;
  // The next part to take, the next to join, and the first not to count
  // (lowered when a part ends the run early: the parts after it are spared).
  // A thread that finds the window full sleeps until `juntadas` moves.
  std::atomic<uint32_t> proxima{0};
  std::atomic<uint32_t> juntadas{0};
  std::atomic<uint32_t> limite{0};
  // Held by the one thread joining; the others leave their parts ready. A
  // word-sized flag: GCC exchanges a single byte through libatomic on some
  // processors (riscv64), which a static build does not link by itself.
  std::atomic<unsigned> juntando{0};
  // How the run ended; written only while joining.
  Falha falha = Falha::nenhuma;
  uint32_t erro = 0;
};

// Joins, in file order, every part ready from the next one to join on. One
// thread joins at a time; a thread that finds another joining leaves its
// part ready, and the joiner looks again after letting go, so no ready
// part is left behind. When the join asks for it, a part is counted again
// here, on this thread, with its buffer (idle between parts) and the part's
// own record. A part that ends the run spares the parts after it. Each part
// joined wakes the threads waiting for room.
void junta_prontas(Trabalho &t, Leitor &leitor) {
  for (;;) {
    if (t.juntando.exchange(true))
      return;
    uint32_t k;
    while ((k = t.juntadas.load()) < t.limite.load() && t.vagas[k].pronta.load()) {
      Vaga &v = t.vagas[k];
      const Desfecho desfecho = t.juncao.junta(v.resumo, [&](uint64_t de, uint64_t ate) {
        return le_parte(t.host, t.arquivo, leitor, v.registro, de, ate);
      });
      if (desfecho != Desfecho::segue)
        t.limite.store(k + 1);
      if (desfecho == Desfecho::falha) {
        t.falha = Falha::ler;
        t.erro = t.juncao.erro();
      }
      v.pronta.store(false);
      t.juntadas.store(k + 1);
      t.host.avisa(t.juntadas);
    }
    t.juntando.store(false);
    k = t.juntadas.load();
    if (k >= t.limite.load() || !t.vagas[k].pronta.load())
      return;
  }
}

// A thread's buffer: as asked for, or halved down to the smallest the
// division allows when the host gives less; null when it gives none.
Reservado reserva_buffer(const Trabalho &t, std::size_t &capacidade) {
  for (capacidade = t.dimensoes.buffer;;
       capacidade = std::max(capacidade / 2, t.divisao.menor_buffer)) {
    Reservado r(t.host, BufferDeLeitura::bytes_para(capacidade, maximo_a_guardar(t.palavra)));
    if (r.get() != nullptr || capacidade <= t.divisao.menor_buffer)
      return r;
  }
}

// One counting thread: takes the next part, counts it, leaves it ready and
// joins what it can. A thread that cannot have even the smallest buffer
// counts nothing; the others take its share.
void conta_partes(Trabalho &t) {
  if (t.proxima.load() >= t.limite.load())
    return;
  std::size_t capacidade = 0;
  const Reservado buffer = reserva_buffer(t, capacidade);
  if (buffer.get() == nullptr)
    return;
  Leitor leitor{{buffer.get(), capacidade}, ContagemDeParte(t.palavra, t.divisao.alem)};
  for (;;) {
    const uint32_t juntadas = t.juntadas.load();
    uint32_t i = t.proxima.load();
    if (i >= t.limite.load())
      break;
    if (i >= juntadas + t.vagas.quantas()) {
      // The window is full: the next part to join is still being counted.
      // Join what may be ready, then sleep until some part is joined.
      junta_prontas(t, leitor);
      t.host.espera(t.juntadas, juntadas);
      continue;
    }
    if (!t.proxima.compare_exchange_weak(i, i + 1))
      continue;
    Vaga &v = t.vagas[i];
    const Parte parte = t.partes.parte(i);
    v.resumo = le_parte(t.host, t.arquivo, leitor, v.registro, parte.inicio, parte.fim);
    v.pronta.store(true);
    junta_prontas(t, leitor);
  }
}

} // namespace

Plano planeja(uint64_t tamanho, unsigned processadores, const Divisao &divisao) {
  const uint64_t n = std::min<uint64_t>({uint64_t(processadores) * divisao.partes_por_processador,
                                         divisao.maximo_partes,
                                         tamanho / std::max<uint64_t>(divisao.menor_parte, 1)});
  const uint64_t alinhamento = std::max<uint64_t>(divisao.alinhamento, 1);
  const uint64_t passo = n == 0 ? 0 : tamanho / n / alinhamento * alinhamento;
  if (tamanho <= divisao.limiar || processadores < 2 || n < 2 || passo == 0)
    return {};
  return {n, passo};
}

bool divide(Especie especie, uint64_t tamanho, const Divisao &divisao) {
  return especie == Especie::regular && tamanho > divisao.limiar;
}

Dimensoes dimensiona(Especie especie, uint64_t tamanho, unsigned processadores,
                     const PalavraPreparada &palavra, const Divisao &divisao) {
  Dimensoes d;
  // A stream, a small file, or one whose size the host does not give, is
  // one part read in order on the calling thread.
  d.plano = divide(especie, tamanho, divisao) ? planeja(tamanho, processadores, divisao) : Plano{};
  // A small file needs no more buffer than its size (and a byte to see its
  // end): its run then never asks the system for fresh pages.
  d.buffer = especie == Especie::regular && tamanho > 0 && tamanho < divisao.buffer
                 ? std::size_t(tamanho) + 1
                 : divisao.buffer;
  // How many threads, and how many parts in flight: at least two per
  // thread, so that a thread need not wait for a slower one at every part,
  // within the memory the count may take. A long word costs more per part
  // (its buffer carries more, its summary keeps more), so it gets fewer.
  d.por_vaga = sizeof(Vaga) + bytes_do_registro(palavra, divisao.alem);
  d.por_fio = soma_limitada(BufferDeLeitura::bytes_para(d.buffer, maximo_a_guardar(palavra)),
                            soma_limitada(d.por_vaga, d.por_vaga));
  d.fios = std::min<std::size_t>(
      {std::size_t(d.plano.quantas), std::max(processadores, 1u), std::max(divisao.maximo_fios, 1u),
       std::max<std::size_t>(divisao.memoria_da_contagem / d.por_fio, 1)});
  // Parts whose summaries are small (a word without a border keeps only
  // m - 1 bytes at each end) may run further ahead, within a quarter of the
  // same memory, so that a thread slowed by other work holds the others up
  // less.
  d.janela =
      std::min<std::size_t>(std::max(2 * d.fios, divisao.memoria_da_contagem / 4 / d.por_vaga),
                            std::size_t(d.plano.quantas));
  return d;
}

Leitura conta_em_partes(const Hospedeiro &host, const Aberto &arquivo,
                        const PalavraPreparada &palavra, const Partes &partes,
                        const Dimensoes &dimensoes, const Divisao &divisao) {
  // The join's own memory; without it nothing can be counted, and the
  // count is that of no bytes (a Juncao over no memory joins nothing). A
  // word the host had no memory to prepare is counted the same way: its
  // read fails for "out of memory" as the count's own refusal does.
  const Reservado bytes_da_juncao(host, Juncao::bytes_necessarios(palavra, divisao.alem),
                                  palavra.preparada());
  Juncao juncao(palavra, bytes_da_juncao.get());
  Vagas vagas(host, bytes_da_juncao.get() != nullptr ? dimensoes.janela : 0, dimensoes.por_vaga);
  Trabalho t{host, arquivo, palavra, partes, divisao, dimensoes, vagas, juncao};
  t.limite.store(uint32_t(partes.quantas()));
  if (vagas.quantas() > 0) {
    // One pointer's worth of capture: the std::function keeps it in place.
    Trabalho *pt = &t;
    em_paralelo(host, std::min(dimensoes.fios, vagas.quantas()),
                [pt](std::size_t) { conta_partes(*pt); });
  }
  Leitura r;
  r.falha = t.falha;
  r.erro = t.erro;
  // Parts left unjoined with no failure: no thread had memory to count
  // them, or there was none for the join or its places.
  if (t.juntadas.load() < t.limite.load() && r.falha == Falha::nenhuma) {
    r.falha = Falha::ler;
    r.erro = host.erro_sem_memoria();
  }
  r.total = juncao.total();
  r.contados = juncao.posicao();
  return r;
}

Leitura le_e_conta(const Hospedeiro &host, std::string_view caminho,
                   const PalavraPreparada &palavra, const Divisao &divisao) {
  const Aberto arquivo = host.abre(caminho);
  Leitura r;
  r.total = Juncao(palavra, nullptr).total(); // the count of no bytes
  if (!arquivo.aberto()) {
    r.falha = Falha::abrir;
    r.erro = arquivo.erro;
    return r;
  }
  const Fechamento fechamento(host, arquivo);
  if (arquivo.especie == Especie::recusado) {
    r.falha = Falha::ler;
    r.erro = arquivo.erro;
  }
  if (arquivo.especie == Especie::vazio || arquivo.especie == Especie::recusado)
    return r;
  // The processors are only asked about when there is something to share
  // among them.
  const unsigned processadores =
      divide(arquivo.especie, arquivo.tamanho, divisao) ? host.processadores() : 1;
  const Dimensoes dimensoes =
      dimensiona(arquivo.especie, arquivo.tamanho, processadores, palavra, divisao);
  return conta_em_partes(host, arquivo, palavra, PartesDoPlano(dimensoes.plano), dimensoes,
                         divisao);
}
