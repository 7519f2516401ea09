#include "carga/le_e_conta.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace {

// How a part's read ended.
struct Fim {
  uint32_t erro = 0;
};

// Reads the bytes [de, ate) through the count's buffer, counting each buffer
// as it arrives, until `ate`, the end of the file, or a failure.
Fim le_parte(const Hospedeiro &host, const Aberto &arquivo, ContagemDeParte &contagem, uint64_t de,
             uint64_t ate) {
  uint64_t pos = de;
  while (pos < ate) {
    const std::size_t pedido = std::size_t(std::min<uint64_t>(contagem.cabe(), ate - pos));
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

// Memory from the host, given back however the count ends; null when the
// host had none (or it was not asked).
class Reservado {
public:
  Reservado(const Hospedeiro &host, std::size_t n, bool pedir = true)
      : host_(host), p_(pedir ? static_cast<char *>(host.reserva(n)) : nullptr) {}
  ~Reservado() {
    if (p_ != nullptr)
      host_.libera(p_);
  }
  Reservado(const Reservado &) = delete;
  Reservado &operator=(const Reservado &) = delete;
  char *get() const { return p_; }

private:
  const Hospedeiro &host_;
  char *p_;
};

// A place in the window of parts in flight: part i uses place i % janela,
// and part i + janela cannot be taken before part i is joined.
struct Vaga {
  ResumoParte resumo;
  Fim fim;
  std::atomic<bool> pronta{false};
  char *registro = nullptr;
};

// What the counting threads share.
struct Trabalho {
  const Hospedeiro &host;
  const Aberto &arquivo;
  const PalavraPreparada &palavra;
  const Divisao &divisao;
  Plano plano;
  std::size_t buffer; // what each thread asks for
  Vaga *vagas = nullptr;
  std::size_t janela = 1;
  Juncao *juncao = nullptr;
  // The next part to take, the next to join, and the first not to count
  // (lowered when a part ends the run early: the parts after it are spared).
  std::atomic<std::size_t> proxima{0};
  std::atomic<std::size_t> juntadas{0};
  std::atomic<std::size_t> limite{0};
  // Held by the one thread joining; the others leave their parts ready. A
  // word-sized flag: GCC exchanges a single byte through libatomic on some
  // processors (riscv64), which a static build does not link by itself.
  std::atomic<unsigned> juntando{0};
  // How the run ended; written only while joining.
  Falha falha = Falha::nenhuma;
  uint32_t erro = 0;
};

void termina_em(Trabalho &t, std::size_t k, Falha falha = Falha::nenhuma, uint32_t erro = 0) {
  t.limite.store(k + 1);
  t.falha = falha;
  t.erro = erro;
}

// Joins part k, ready in its place. When the join asks for it, the part is
// counted again here, on this thread, with its buffer (idle between parts)
// and the part's own record.
void junta_uma(Trabalho &t, ContagemDeParte &contagem, std::size_t k) {
  Vaga &v = t.vagas[k % t.janela];
  bool releu = false;
  uint64_t fim_da_releitura = 0;
  Fim fim{};
  junta_parte(*t.juncao, v.resumo, [&](uint64_t de, uint64_t ate) {
    releu = true;
    fim_da_releitura = ate;
    contagem.inicia(de, v.registro);
    fim = le_parte(t.host, t.arquivo, contagem, de, ate);
    return contagem.termina();
  });
  if (releu && fim.erro)
    return termina_em(t, k, Falha::ler, fim.erro);
  // The file changed between the two reads: the run ends where the second
  // one did.
  if (releu && t.juncao->posicao() < fim_da_releitura)
    return termina_em(t, k);
  if (v.fim.erro)
    return termina_em(t, k, Falha::ler, v.fim.erro);
  // A part that found the end of the file before its own end: the file
  // shrank, and what the parts after it read lies past the end.
  if (t.juncao->posicao() < t.plano.parte(k).fim)
    return termina_em(t, k);
}

// Joins, in file order, every part ready from the next one to join on. One
// thread joins at a time; a thread that finds another joining leaves its
// part ready, and the joiner looks again after letting go, so no ready
// part is left behind.
void junta_prontas(Trabalho &t, ContagemDeParte &contagem) {
  for (;;) {
    if (t.juncao == nullptr || t.juntando.exchange(true))
      return;
    std::size_t k;
    while ((k = t.juntadas.load()) < t.limite.load() && t.vagas[k % t.janela].pronta.load()) {
      junta_uma(t, contagem, k);
      t.vagas[k % t.janela].pronta.store(false);
      t.juntadas.store(k + 1);
    }
    t.juntando.store(false);
    k = t.juntadas.load();
    if (k >= t.limite.load() || !t.vagas[k % t.janela].pronta.load())
      return;
  }
}

// One counting thread: takes the next part, counts it, leaves it ready and
// joins what it can. A thread that cannot have even the smallest buffer
// counts nothing; the others take its share.
void conta_partes(Trabalho &t) {
  if (t.proxima.load() >= t.limite.load())
    return;
  std::size_t capacidade = t.buffer;
  char *memoria = nullptr;
  for (;;) {
    memoria = static_cast<char *>(t.host.reserva(memoria_do_buffer(t.palavra, capacidade)));
    if (memoria != nullptr || capacidade <= t.divisao.menor_buffer)
      break;
    capacidade = std::max(capacidade / 2, t.divisao.menor_buffer);
  }
  if (memoria == nullptr)
    return;
  ContagemDeParte contagem(t.palavra, memoria, capacidade, t.divisao.alem);
  for (;;) {
    std::size_t i = t.proxima.load();
    if (i >= t.limite.load())
      break;
    if (i >= t.juntadas.load() + t.janela) {
      // The window is full: the next part to join is still being counted.
      junta_prontas(t, contagem);
      t.host.cede();
      continue;
    }
    if (!t.proxima.compare_exchange_weak(i, i + 1))
      continue;
    Vaga &v = t.vagas[i % t.janela];
    const Parte parte = t.plano.parte(i);
    contagem.inicia(parte.inicio, v.registro);
    v.fim = le_parte(t.host, t.arquivo, contagem, parte.inicio, parte.fim);
    v.resumo = contagem.termina();
    v.pronta.store(true);
    junta_prontas(t, contagem);
  }
  t.host.libera(memoria);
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

std::vector<Parte> planeja_partes(uint64_t tamanho, unsigned processadores,
                                  const Divisao &divisao) {
  const Plano plano = planeja(tamanho, processadores, divisao);
  std::vector<Parte> partes;
  for (uint64_t i = 0; i < plano.quantas; ++i)
    partes.push_back(plano.parte(i));
  return partes;
}

Leitura le_e_conta(const Hospedeiro &host, std::string_view caminho,
                   const PalavraPreparada &palavra, const Divisao &divisao) {
  Leitura r;
  // The join's own memory; without it nothing can be counted, and the
  // count is that of no bytes (a Juncao over no memory joins nothing). A
  // word the host had no memory to prepare is counted the same way: its
  // read fails for "out of memory" as the count's own refusal does.
  const Reservado memoria_da_juncao(host, Juncao::memoria(palavra, divisao.alem),
                                    palavra.preparada());
  Juncao juncao(palavra, memoria_da_juncao.get());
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
  Trabalho t{host, arquivo, palavra, divisao, {}, divisao.buffer};
  t.plano = dividir ? planeja(arquivo.tamanho, processadores, divisao) : Plano{};
  t.limite.store(std::size_t(t.plano.quantas));
  // A small file needs no more buffer than its size (and a byte to see its
  // end): its run then never asks the system for fresh pages.
  const bool pequeno = arquivo.especie == Especie::regular && arquivo.tamanho > 0 &&
                       arquivo.tamanho < divisao.buffer;
  if (pequeno)
    t.buffer = std::size_t(arquivo.tamanho) + 1;

  // How many threads, and how many parts in flight: at least two per
  // thread, so that a thread need not wait for a slower one at every part,
  // within the memory the count may take. A long word costs more per part (its
  // buffer carries more, its summary keeps more), so it gets fewer.
  const std::size_t por_vaga = sizeof(Vaga) + memoria_do_resumo(palavra, divisao.alem);
  const std::size_t por_fio = memoria_do_buffer(palavra, t.buffer) + 2 * por_vaga;
  std::size_t fios = std::min<std::size_t>({std::size_t(t.plano.quantas), processadores,
                                            std::max(divisao.maximo_fios, 1u),
                                            std::max<std::size_t>(divisao.memoria / por_fio, 1)});
  // Parts whose summaries are small (a word without a border keeps only
  // m - 1 bytes at each end) may run further ahead, within a quarter of the
  // same memory, so that a thread slowed by other work holds the others up
  // less.
  std::size_t janela = std::min<std::size_t>(std::max(2 * fios, divisao.memoria / 4 / por_vaga),
                                             std::size_t(t.plano.quantas));
  // The places, in one block; with less memory, fewer of them (and no more
  // threads than places).
  char *bloco = nullptr;
  while (memoria_da_juncao.get() != nullptr) {
    bloco = static_cast<char *>(host.reserva(janela * por_vaga));
    if (bloco != nullptr || janela == 1)
      break;
    janela /= 2;
  }
  if (bloco != nullptr) {
    fios = std::min(fios, janela);
    t.janela = janela;
    t.vagas = reinterpret_cast<Vaga *>(bloco);
    char *registros = bloco + janela * sizeof(Vaga);
    for (std::size_t i = 0; i < janela; ++i) {
      new (&t.vagas[i]) Vaga{};
      t.vagas[i].registro = registros + i * (por_vaga - sizeof(Vaga));
    }
    t.juncao = &juncao;
    // One pointer's worth of capture: the std::function keeps it in place.
    Trabalho *pt = &t;
    em_paralelo(host, fios, [pt](std::size_t) { conta_partes(*pt); });
    for (std::size_t i = 0; i < janela; ++i)
      t.vagas[i].~Vaga();
    host.libera(bloco);
  }
  // Parts left unjoined with no failure: no thread had memory to count them.
  if (t.juntadas.load() < t.limite.load() && t.falha == Falha::nenhuma) {
    t.falha = Falha::ler;
    t.erro = host.erro_sem_memoria();
  }
  r.falha = t.falha == Falha::nenhuma ? r.falha : t.falha;
  r.erro = t.falha == Falha::nenhuma ? r.erro : t.erro;
  r.total = juncao.total();
  r.contados = juncao.posicao();
  return r;
}
