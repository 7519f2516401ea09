// The loader on its own: how it cuts a file into parts, and that the count it
// gives is always that of one run of bytes from the file's start, over any
// cut, short reads, failures and files that change while they are read. Most
// cases read a file made up by a host of the test's own, so that a read can
// fail at a chosen offset or see the file shrink at a chosen moment.
#include "carga/le_e_conta.h"
#include "carga/le_e_conta_interno.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "carga/carregador.h"
#include "comum.h"
#include "hospedeiro_de_teste.h"
#include "referencia.h"

namespace {

// Every part of the tool's plan for a file of `tamanho` bytes.
std::vector<Parte> planeja_partes(uint64_t tamanho, unsigned processadores,
                                  const Divisao &divisao = {}) {
  const Plano plano = planeja(tamanho, processadores, divisao);
  std::vector<Parte> partes;
  for (uint64_t i = 0; i < plano.quantas; ++i)
    partes.push_back(plano.parte(i));
  return partes;
}

using ::PrintTo;
namespace fs = std::filesystem;

constexpr uint64_t mib = uint64_t(1) << 20;

// ---- The cut ----------------------------------------------------------------

struct CasoCorte {
  const char *nome;
  uint64_t tamanho;
};

class Corte : public testing::TestWithParam<CasoCorte> {};

// Every size against every machine: the parts tile the file from 0, the last
// one open-ended; each starts aligned; there are several only above the
// threshold, never more than a few per processor or the cap, never under
// the smallest part; one processor reads the file as one part.
TEST_P(Corte, PartsTileTheFile) {
  const uint64_t tamanho = GetParam().tamanho;
  const Divisao d;
  for (unsigned processadores : {1u, 2u, 3u, 8u, 64u, 1000u}) {
    SCOPED_TRACE(processadores);
    const std::vector<Parte> partes = planeja_partes(tamanho, processadores);
    ASSERT_FALSE(partes.empty());
    EXPECT_EQ(partes.front().inicio, 0u);
    EXPECT_EQ(partes.back().fim, sem_fim);
    for (std::size_t i = 0; i < partes.size(); ++i) {
      EXPECT_EQ(partes[i].inicio % d.alinhamento, 0u) << i;
      if (i > 0) {
        EXPECT_EQ(partes[i].inicio, partes[i - 1].fim) << i;
      }
      if (i + 1 < partes.size()) {
        EXPECT_GE(partes[i].fim - partes[i].inicio, d.menor_parte) << i;
      }
    }
    if (partes.size() > 1) {
      EXPECT_GE(tamanho - partes.back().inicio, d.menor_parte);
    }
    EXPECT_LE(partes.size(), std::min(processadores * d.partes_por_processador, d.maximo_partes));
    if (tamanho <= d.limiar || processadores == 1) {
      EXPECT_EQ(partes.size(), 1u);
    } else {
      EXPECT_GE(partes.size(), 2u);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Corte,
                         testing::Values(CasoCorte{"Empty", 0}, CasoCorte{"OneByte", 1},
                                         CasoCorte{"AtTheThreshold", Divisao{}.limiar},
                                         CasoCorte{"JustAboveTheThreshold", Divisao{}.limiar + 1},
                                         CasoCorte{"OddSize", 100 * mib + 12345},
                                         CasoCorte{"OneGiB", 1024 * mib},
                                         CasoCorte{"FortyGiB", uint64_t(40) << 30}),
                         nome_do_caso<CasoCorte>);

// ---- The sizing ----------------------------------------------------------------

// How the count is sized, before any memory is asked for. The rule: one
// part (and one thread) unless a regular file passes the threshold; a small
// file's buffer is its size and a byte; as many threads as processors,
// parts and the cap allow, as far as each thread's buffer and two places fit
// in the count's memory; at least two places per thread (never more than
// the parts), more while they fit in a quarter of the memory.
struct CasoDimensoes {
  const char *nome;
  Especie especie;
  uint64_t tamanho;
  unsigned processadores;
  std::string palavra;
  std::size_t memoria; // 0: the tool's own
  uint64_t partes;
  std::size_t buffer;
  std::size_t fios; // 0: as many as fit in the memory, fewer than every other bound
};

class Dimensionamento : public testing::TestWithParam<CasoDimensoes> {};

TEST_P(Dimensionamento, ThreadsWindowAndBuffer) {
  const CasoDimensoes &c = GetParam();
  Divisao d;
  if (c.memoria)
    d.memoria_da_contagem = c.memoria;
  const PalavraPreparada palavra(c.palavra, hospedeiro_nativo());
  const Dimensoes r = dimensiona(c.especie, c.tamanho, c.processadores, palavra, d);
  EXPECT_EQ(r.plano.quantas, c.partes);
  EXPECT_EQ(r.buffer, c.buffer);
  // A thread's share holds its buffer (and the bytes it carries) and two
  // places, each holding the word's worth of the part's ends.
  EXPECT_GE(r.por_fio, r.buffer + std::max<std::size_t>(c.palavra.size(), 1) + 2 * r.por_vaga);
  EXPECT_GE(r.por_vaga, 2 * (c.palavra.size() ? c.palavra.size() - 1 : 0));
  const std::size_t outros_limites =
      std::min<std::size_t>({c.partes, c.processadores, d.maximo_fios});
  if (c.fios) {
    EXPECT_EQ(r.fios, c.fios);
  } else {
    EXPECT_LT(r.fios, outros_limites);
    EXPECT_LE(r.fios * r.por_fio, d.memoria_da_contagem);
    EXPECT_GT((r.fios + 1) * r.por_fio, d.memoria_da_contagem);
  }
  EXPECT_LE(r.fios, outros_limites);
  EXPECT_LE(r.janela, c.partes);
  EXPECT_GE(r.janela, std::min<std::size_t>(2 * r.fios, c.partes));
  if (r.janela != c.partes && r.janela != 2 * r.fios) {
    EXPECT_LE(r.janela * r.por_vaga, d.memoria_da_contagem / 4);
    EXPECT_GT((r.janela + 1) * r.por_vaga, d.memoria_da_contagem / 4);
  }
}

const std::string palavra_longa(130000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Table, Dimensionamento,
    testing::Values(
        CasoDimensoes{"Stream", Especie::fluxo, 0, 1, "ab", 0, 1, 256 << 10, 1},
        CasoDimensoes{"SmallFile", Especie::regular, 1000, 1, "ab", 0, 1, 1001, 1},
        CasoDimensoes{"SizeNotGiven", Especie::regular, 0, 1, "ab", 0, 1, 256 << 10, 1},
        CasoDimensoes{"AsBigAsTheBuffer", Especie::regular, 256 << 10, 1, "", 0, 1, 256 << 10, 1},
        CasoDimensoes{"OneProcessor", Especie::regular, 1024 * mib, 1, "ab", 0, 1, 256 << 10, 1},
        CasoDimensoes{"TwoProcessors", Especie::regular, 1024 * mib, 2, "ab", 0, 32, 256 << 10, 2},
        CasoDimensoes{"EightProcessors", Especie::regular, 1024 * mib, 8, "", 0, 128, 256 << 10, 8},
        CasoDimensoes{"ThreadsBoundByMemory", Especie::regular, 1024 * mib, 64, "e", 0, 128,
                      256 << 10, 0},
        CasoDimensoes{"LongWordFewerThreads", Especie::regular, 1024 * mib, 64, palavra_longa, 0,
                      128, 256 << 10, 0},
        CasoDimensoes{"TinyMemoryOneThread", Especie::regular, 1024 * mib, 8, "ab", 1000, 128,
                      256 << 10, 1},
        CasoDimensoes{"FortyGiB", Especie::regular, uint64_t(40) << 30, 1000, "aba", 0, 256,
                      256 << 10, 0}),
    nome_do_caso<CasoDimensoes>);

// ---- A made-up file ----------------------------------------------------------

// Cuts a few hundred bytes into parts of a few dozen, read through buffers
// of a few bytes.
Divisao divisao_miuda() {
  Divisao d;
  d.limiar = 64;
  d.menor_parte = 40;
  d.alinhamento = 4;
  d.buffer = 5;
  d.alem = 6;
  return d;
}

// A host holding one file, "f", whose reads can be shaped.
struct ArquivoFeito {
  std::string conteudo;
  Especie especie = Especie::regular;
  int64_t tamanho_informado = -1; // -1: the content's size
  uint64_t falha_em = UINT64_MAX; // reads fail at this offset...
  uint32_t erro = EIO;            // ...with this code
  std::size_t maximo_por_leitura = SIZE_MAX;
  unsigned processadores = 4;

  // The position of a stream, which ignores offsets.
  std::mutex trava;
  uint64_t cursor = 0;

  HospedeiroDeTeste host;

  ArquivoFeito() {
    host.ao_contar_processadores = [this] { return processadores; };
    host.ao_abrir = [this](std::string_view nome) {
      Aberto a;
      if (nome != "f") {
        a.erro = ENOENT;
        return a;
      }
      a.alca = 7;
      a.especie = especie;
      a.erro = especie == Especie::recusado ? EPERM : 0;
      if (especie == Especie::regular)
        a.tamanho = tamanho_informado >= 0 ? uint64_t(tamanho_informado) : conteudo.size();
      return a;
    };
    host.ao_fechar = [](const Aberto &) {};
    host.ao_ler = [this](const Aberto &, char *destino, std::size_t n, uint64_t pos) {
      return le(destino, n, pos);
    };
  }

  Lido le(char *destino, std::size_t n, uint64_t pos) {
    if (especie == Especie::fluxo) {
      std::lock_guard<std::mutex> g(trava);
      pos = cursor;
      const Lido l = le_em(destino, n, pos);
      cursor += l.lidos;
      return l;
    }
    return le_em(destino, n, pos);
  }

  // A read stops short of the failing offset and fails when it starts there,
  // as at a bad sector or a locked region.
  Lido le_em(char *destino, std::size_t n, uint64_t pos) {
    if (pos == falha_em)
      return {0, erro};
    if (pos >= conteudo.size())
      return {};
    n = std::min({n, maximo_por_leitura, std::size_t(conteudo.size() - pos)});
    if (pos < falha_em && falha_em < pos + n)
      n = std::size_t(falha_em - pos);
    std::memcpy(destino, conteudo.data() + pos, n);
    return {n, 0};
  }
};

// Bytes over a small alphabet, so that matches of every word below abound
// and overlap, with two- and three-byte characters for the empty word.
std::string texto_de_teste(std::size_t n) {
  static const char *const simbolos[] = {"a", "b", "a", "\xC3\xA7", "a", "\xE2\x82\xAC"};
  std::string s;
  for (std::size_t i = 0; s.size() < n; ++i)
    s += simbolos[(i * 7 + i / 5) % 6];
  s.resize(n);
  return s;
}

const std::vector<std::string> palavras = {"a", "ab", "aa", "aba", "\xC3\xA7", ""};

struct CasoFeito {
  std::string nome;
  std::function<void(ArquivoFeito &)> prepara;
  std::size_t contados; // the bytes the count must cover
  Falha falha;
  uint32_t erro;
};

class Feito : public testing::TestWithParam<CasoFeito> {};

TEST_P(Feito, CountsTheBytesBeforeTheEnd) {
  const CasoFeito &c = GetParam();
  for (const bool com_fios : {true, false}) {
    for (const std::string &w : palavras) {
      SCOPED_TRACE("word \"" + w + "\"" + (com_fios ? " threads" : " one thread"));
      ArquivoFeito f;
      f.conteudo = texto_de_teste(500);
      f.host.sem_fios = !com_fios;
      c.prepara(f);
      const PalavraPreparada palavra(w, hospedeiro_nativo());
      const Leitura r = le_e_conta(f.host, "f", palavra, divisao_miuda());
      EXPECT_EQ(r.falha, c.falha);
      EXPECT_EQ(r.erro, c.erro);
      EXPECT_EQ(r.total,
                ocorrencias_ingenuas(std::string_view(f.conteudo).substr(0, c.contados), w));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, Feito,
    testing::Values(CasoFeito{"WholeFileInParts", [](ArquivoFeito &) {}, 500, Falha::nenhuma, 0},
                    CasoFeito{"OneProcessor", [](ArquivoFeito &f) { f.processadores = 1; }, 500,
                              Falha::nenhuma, 0},
                    CasoFeito{"ShortReads", [](ArquivoFeito &f) { f.maximo_por_leitura = 2; }, 500,
                              Falha::nenhuma, 0},
                    CasoFeito{"FailsInTheFirstPart", [](ArquivoFeito &f) { f.falha_em = 37; }, 37,
                              Falha::ler, EIO},
                    CasoFeito{"FailsAtTheFirstByte", [](ArquivoFeito &f) { f.falha_em = 0; }, 0,
                              Falha::ler, EIO},
                    CasoFeito{"FailsExactlyAtACut", [](ArquivoFeito &f) { f.falha_em = 124; }, 124,
                              Falha::ler, EIO},
                    CasoFeito{"FailsInTheLastPart",
                              [](ArquivoFeito &f) {
                                f.falha_em = 499;
                                f.erro = EACCES;
                              },
                              499, Falha::ler, EACCES},
                    // The size was taken before the file grew: the last part reads on.
                    CasoFeito{"GrewAfterItsSizeWasTaken",
                              [](ArquivoFeito &f) { f.tamanho_informado = 130; }, 500,
                              Falha::nenhuma, 0},
                    // It shrank before the parts were read: the first part that meets
                    // the end ends the run; the parts after it read nothing.
                    CasoFeito{"ShrankBeforeItWasRead",
                              [](ArquivoFeito &f) {
                                f.tamanho_informado = 2000;
                                f.conteudo.resize(300);
                              },
                              300, Falha::nenhuma, 0},
                    CasoFeito{"Stream", [](ArquivoFeito &f) { f.especie = Especie::fluxo; }, 500,
                              Falha::nenhuma, 0},
                    CasoFeito{"StreamThatFails",
                              [](ArquivoFeito &f) {
                                f.especie = Especie::fluxo;
                                f.falha_em = 203;
                              },
                              203, Falha::ler, EIO},
                    CasoFeito{"RefusedDevice",
                              [](ArquivoFeito &f) { f.especie = Especie::recusado; }, 0, Falha::ler,
                              EPERM},
                    CasoFeito{"EmptyDevice", [](ArquivoFeito &f) { f.especie = Especie::vazio; }, 0,
                              Falha::nenhuma, 0}),
    nome_do_caso<CasoFeito>);

TEST(Feito, OpenFailureCountsNothing) {
  ArquivoFeito f;
  for (const std::string &w : palavras) {
    const PalavraPreparada palavra(w, hospedeiro_nativo());
    const Leitura r = le_e_conta(f.host, "outro", palavra, divisao_miuda());
    EXPECT_EQ(r.falha, Falha::abrir);
    EXPECT_EQ(r.erro, uint32_t(ENOENT));
    EXPECT_EQ(r.total, w.empty() ? 1 : 0) << w;
  }
}

// The file shrinks below a cut and grows back with other bytes while its
// parts are read: the later parts read the old bytes, then the first part
// meets the end of the file and, were it to read on, the new content. The
// count is that of the bytes before that end only; the word, which only the
// later parts held, is not counted. The order is fixed by running every task
// on one thread, the later parts first.
TEST(Mudanca, ShrinksBelowACutThenGrowsBack) {
  ArquivoFeito f;
  f.host.sem_fios = true;
  f.conteudo = std::string(100, 'x') + std::string(400, 'y');
  for (std::size_t i = 150; i < 480; i += 10)
    f.conteudo.replace(i, 4, "alvo");
  const std::string novo = std::string(500, 'z');
  bool encolheu = false;
  f.host.ao_ler = [&](const Aberto &, char *destino, std::size_t n, uint64_t pos) -> Lido {
    if (pos == 0)
      return f.le(destino, n, pos);
    if (pos < 100 && !encolheu) {
      // The first part past its first read: the file has shrunk to `pos`...
      encolheu = true;
      return {};
    }
    if (encolheu) {
      // ...and has grown back with new bytes.
      std::memcpy(destino, novo.data(), std::min(n, novo.size()));
      return {std::min(n, novo.size()), 0};
    }
    return f.le(destino, n, pos);
  };
  const PalavraPreparada palavra("alvo", hospedeiro_nativo());
  Divisao d = divisao_miuda();
  d.buffer = 64;
  const Leitura r = le_e_conta(f.host, "f", palavra, d);
  EXPECT_TRUE(encolheu);
  EXPECT_EQ(r.falha, Falha::nenhuma);
  EXPECT_EQ(r.total, 0);
}

// A word with a border over periodic text, cut where the chains cannot meet
// within what the part kept (no bytes past its head, and none past its
// periodic run): the part is read a second time, and if the file has shrunk
// by then the run ends where that second read did.
TEST(Mudanca, PartReadAgainAfterTheFileShrank) {
  for (const uint64_t fim_na_releitura : {uint64_t(500), uint64_t(300)}) {
    SCOPED_TRACE(fim_na_releitura);
    ArquivoFeito f;
    // The "b" at the end keeps the second part from repeating throughout,
    // which would be counted by arithmetic without a second read.
    f.conteudo = std::string(499, 'a') + "b";
    f.host.sem_fios = true;
    // The chain of matches from 0 crosses the cut with the match [249, 252),
    // so the second part is read again from 252, and finds the file shorter.
    bool relendo = false;
    f.host.ao_ler = [&](const Aberto &, char *destino, std::size_t n, uint64_t pos) -> Lido {
      relendo = relendo || pos == 252;
      if (relendo && pos >= fim_na_releitura)
        return {};
      if (relendo)
        n = std::min<std::size_t>(n, fim_na_releitura - pos);
      return f.le(destino, n, pos);
    };
    Divisao d = divisao_miuda();
    d.alinhamento = 1;
    d.buffer = 1000;
    d.alem = 0;
    d.partes_por_processador = 1;
    f.processadores = 2; // parts [0, 250) and [250, end): the chain enters at 252
    const PalavraPreparada palavra("aaa", hospedeiro_nativo());
    const Leitura r = le_e_conta(f.host, "f", palavra, d);
    EXPECT_TRUE(relendo);
    EXPECT_EQ(r.falha, Falha::nenhuma);
    EXPECT_EQ(r.total, ocorrencias_ingenuas(f.conteudo.substr(0, fim_na_releitura), "aaa"));
  }
}

// Only "a", but a "b" two bytes before every part's end, word "aa": the
// chain from the file's start enters every part one byte in, and the
// part's own chain (from its first byte) stays apart from it to the "b".
// The join follows both by arithmetic up to the "b" and they meet right
// after it: every byte is read once, on two threads or one.
TEST(Releitura, GlitchBeforeEveryPartEndReadsEachByteOnce) {
  for (const unsigned processadores : {1u, 2u, 4u}) {
    SCOPED_TRACE(processadores);
    ArquivoFeito f;
    f.processadores = processadores;
    Divisao d = divisao_miuda();
    d.limiar = 1000;
    d.menor_parte = 400;
    d.alinhamento = 100;
    d.buffer = 64;
    d.alem = 16;
    const uint64_t tamanho = 6000;
    const std::vector<Parte> partes = planeja_partes(tamanho, processadores, d);
    ASSERT_EQ(partes.size() > 1, processadores > 1);
    f.conteudo = std::string(tamanho, 'a');
    for (std::size_t i = 0; i + 1 < partes.size(); ++i)
      f.conteudo[partes[i].fim - 2] = 'b';
    std::mutex trava;
    std::vector<int> vezes(tamanho, 0);
    f.host.ao_ler = [&](const Aberto &, char *destino, std::size_t n, uint64_t pos) -> Lido {
      const Lido l = f.le(destino, n, pos);
      const std::lock_guard<std::mutex> guarda(trava);
      for (std::size_t i = 0; i < l.lidos; ++i)
        ++vezes[pos + i];
      return l;
    };
    const Leitura r = le_e_conta(f.host, "f", PalavraPreparada("aa", hospedeiro_nativo()), d);
    EXPECT_EQ(r.falha, Falha::nenhuma);
    EXPECT_EQ(r.total, ocorrencias_ingenuas(f.conteudo, "aa"));
    for (uint64_t i = 0; i < tamanho; ++i)
      ASSERT_EQ(vezes[i], 1) << "byte " << i << " of " << partes.size() << " parts";
  }
}

// ---- Memory ------------------------------------------------------------------

// Every request for memory the count makes, refused one at a time (only the
// k-th) or from some point on (the k-th and every later one), with threads
// and on one thread, over every word. A refusal must never end the run:
// the count is whole and right, or, when no buffer at all could be had, the
// read fails with the host's "out of memory" code and the count is that of
// the bytes before where it stopped. Only the join's own memory (the first
// request) has no smaller fallback.
TEST(Memoria, EveryRefusedRequest) {
  for (const bool so_uma : {true, false})
    for (const bool com_fios : {true, false})
      for (const std::string &w : palavras)
        for (int k = 1; k <= 14; ++k) {
          SCOPED_TRACE("word \"" + w + "\" request " + std::to_string(k) +
                       (so_uma ? " only" : " and on") + (com_fios ? " threads" : " one thread"));
          ArquivoFeito f;
          f.conteudo = texto_de_teste(500);
          f.host.sem_fios = !com_fios;
          std::atomic<int> pedidos{0};
          f.host.ao_reservar = [&](std::size_t n) -> void * {
            const int este = ++pedidos;
            return este == k || (!so_uma && este > k) ? nullptr : std::malloc(n);
          };
          const PalavraPreparada palavra(w, hospedeiro_nativo());
          const Leitura r = le_e_conta(f.host, "f", palavra, divisao_miuda());
          ASSERT_LE(r.contados, f.conteudo.size());
          EXPECT_EQ(r.total,
                    ocorrencias_ingenuas(std::string_view(f.conteudo).substr(0, r.contados), w));
          if (r.falha == Falha::nenhuma) {
            EXPECT_EQ(r.contados, f.conteudo.size());
          } else {
            EXPECT_EQ(r.falha, Falha::ler);
            EXPECT_EQ(r.erro, uint32_t(ENOMEM));
            EXPECT_LT(r.contados, f.conteudo.size());
          }
          if (so_uma && k > 1) {
            EXPECT_EQ(r.falha, Falha::nenhuma);
          }
          if (k == 1) {
            EXPECT_EQ(r.falha, Falha::ler);
            EXPECT_EQ(r.contados, 0u);
          }
        }
}

// Only the parts between the next one to join and the furthest one taken are
// held: while the first part is slow, the other threads take the parts up
// to the window's end (two per thread) and then wait, reading nothing past
// it until the first part is joined. They wait asleep, not in a loop of
// looks: a thread comes back from a wait only when a part was joined, so
// each of the 4 threads waits at most once per part joined, and once more.
TEST(Memoria, PartsPastTheWindowWaitForTheJoin) {
  ArquivoFeito f;
  f.conteudo = texto_de_teste(500);
  f.processadores = 4; // 4 threads, 12 parts of 40 bytes: a window of 8 parts
  std::mutex trava;
  std::condition_variable alguem_esperou;
  int esperas = 0;
  bool primeira_feita = false;
  uint64_t alem_da_janela_antes = UINT64_MAX;
  f.host.ao_esperar = [&] {
    std::lock_guard<std::mutex> g(trava);
    ++esperas;
    alguem_esperou.notify_all();
  };
  f.host.ao_ler = [&](const Aberto &, char *destino, std::size_t n, uint64_t pos) -> Lido {
    if (pos == 0) {
      // The first part holds back until the window is full (a generous cap
      // keeps a broken loader from hanging the test).
      std::unique_lock<std::mutex> g(trava);
      alguem_esperou.wait_for(g, std::chrono::seconds(30), [&] { return esperas > 0; });
    }
    const Lido l = f.le(destino, n, pos);
    std::lock_guard<std::mutex> g(trava);
    if (pos < 40 && pos + l.lidos >= 40)
      primeira_feita = true;
    if (pos >= 8 * 40 && !primeira_feita && alem_da_janela_antes == UINT64_MAX)
      alem_da_janela_antes = pos;
    return l;
  };
  const PalavraPreparada palavra("ab", hospedeiro_nativo());
  Divisao d = divisao_miuda();
  d.memoria_da_contagem = 1000; // no room for more than two parts per thread
  ASSERT_EQ(planeja_partes(500, 4, d).size(), 12u);
  const Leitura r = le_e_conta(f.host, "f", palavra, d);
  EXPECT_EQ(alem_da_janela_antes, UINT64_MAX) << "read at " << alem_da_janela_antes;
  EXPECT_EQ(r.falha, Falha::nenhuma);
  EXPECT_EQ(r.total, ocorrencias_ingenuas(f.conteudo, "ab"));
  EXPECT_GT(esperas, 0);
  EXPECT_LE(esperas, 4 * (12 + 1));
}

// The word's preparation asks the host for its memory (the failure function
// behind the word's period) and keeps the caller's bytes instead of a copy;
// words as long as a command line can be (64 KiB, and 1 MiB, past what Linux
// lets one argument have) included. When the host refuses, the run goes on:
// nothing is read, the count is 0, and the read fails with the ordinary
// text and the host's "out of memory" sentence, as when the count itself
// has no memory. When it gives, the long word counts right.
struct CasoPreparo {
  const char *nome;
  std::string palavra;
};

class Preparo : public testing::TestWithParam<CasoPreparo> {};

TEST_P(Preparo, MemoryFromTheHost) {
  const std::string &w = GetParam().palavra;
  for (const bool recusa : {true, false}) {
    SCOPED_TRACE(recusa ? "refused" : "given");
    ArquivoFeito f;
    f.conteudo = w + "x" + w + "y";
    f.host.ao_consultar = [](std::string_view nome) {
      return nome == "f" ? Entrada::outra : Entrada::inexistente;
    };
    std::size_t maior_pedido = 0;
    f.host.ao_reservar = [&](std::size_t n) -> void * {
      maior_pedido = std::max(maior_pedido, n);
      return recusa ? nullptr : std::malloc(n);
    };
    const PalavraPreparada palavra(w, f.host);
    EXPECT_EQ(palavra.palavra().data(), w.data()) << "the word was copied";
    EXPECT_GE(maior_pedido, w.size()) << "the preparation did not ask the host";
    EXPECT_EQ(palavra.preparada(), !recusa);

    f.host.ao_reservar = nullptr;
    std::atomic<int> leituras{0};
    f.host.ao_ler = [&](const Aberto &, char *destino, std::size_t n, uint64_t pos) {
      ++leituras;
      return f.le(destino, n, pos);
    };
    std::string saida, erro;
    f.host.ao_escrever = [&](Fluxo fluxo, std::string_view texto) {
      (fluxo == Fluxo::saida ? saida : erro) += texto;
    };
    const int64_t total = ler_arquivo_e_jogar_em_string("f", palavra, f.host);
    EXPECT_EQ(erro, "");
    if (recusa) {
      EXPECT_EQ(total, 0);
      EXPECT_EQ(saida, "read f: " + f.host.descreve_erro(f.host.erro_sem_memoria()));
      EXPECT_EQ(f.host.erro_sem_memoria(), uint32_t(ENOMEM));
      EXPECT_EQ(leituras.load(), 0);
    } else {
      EXPECT_EQ(total, 2);
      EXPECT_EQ(saida, "");
    }
  }
}

// A word of n bytes: `padrao` repeated, then `fim`.
std::string repetida(std::string_view padrao, std::size_t n, std::string_view fim = "") {
  std::string w;
  while (w.size() + fim.size() < n)
    w += padrao;
  w.resize(n - fim.size());
  return w += fim;
}

INSTANTIATE_TEST_SUITE_P(Table, Preparo,
                         testing::Values(CasoPreparo{"TwoBytes", "ab"},
                                         CasoPreparo{"Border", "aba"},
                                         CasoPreparo{"Periodic64KiB", repetida("ab", 64 << 10)},
                                         CasoPreparo{"NoBorder64KiB", repetida("a", 64 << 10, "b")},
                                         CasoPreparo{"Periodic1MiB", repetida("abc", 1 << 20)},
                                         CasoPreparo{"NoBorder1MiB", repetida("ab", 1 << 20, "c")}),
                         nome_do_caso<CasoPreparo>);

// A text of several pieces (the echo of a word as long as the command line
// allows) goes out in one write, put together in memory from the host; when
// the host refuses that memory, piece by piece, in order, and nothing is lost.
TEST(Memoria, TextOfPiecesInOneWriteOrPieceByPiece) {
  const std::string palavra = repetida("ab", 64 << 10);
  for (const bool recusa : {false, true}) {
    SCOPED_TRACE(recusa ? "refused" : "given");
    HospedeiroDeTeste host;
    host.ao_reservar = [&](std::size_t n) -> void * { return recusa ? nullptr : std::malloc(n); };
    std::vector<std::pair<Fluxo, std::string>> escritas;
    host.ao_escrever = [&](Fluxo fluxo, std::string_view texto) {
      escritas.emplace_back(fluxo, std::string(texto));
    };
    escreve_junto(host, Fluxo::erro, {"\nPalavra pesquisar: ", palavra, "", "\n"});
    std::string juntas;
    for (const auto &[fluxo, texto] : escritas) {
      EXPECT_EQ(fluxo, Fluxo::erro);
      juntas += texto;
    }
    EXPECT_EQ(juntas, "\nPalavra pesquisar: " + palavra + "\n");
    if (!recusa) {
      EXPECT_EQ(escritas.size(), 1u);
    }
  }
}

// ---- The native host -------------------------------------------------------------

class Nativo : public testing::Test {
protected:
  void SetUp() override {
    const auto *info = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("quorvex-leitor-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

// A real file cut into many parts, each read by a real thread.
TEST_F(Nativo, PartsOnRealThreads) {
  const std::string conteudo = texto_de_teste(3 * mib + 11);
  escreve_arquivo(dir / "f", conteudo);
  Divisao d;
  d.limiar = 64 << 10;
  d.menor_parte = 256 << 10;
  d.alinhamento = 4096;
  d.buffer = 10007;
  HospedeiroDeTeste host;
  host.ao_contar_processadores = [] { return 8u; };
  for (const std::string &w : palavras) {
    const PalavraPreparada palavra(w, hospedeiro_nativo());
    const Leitura r = le_e_conta(host, (dir / "f").string(), palavra, d);
    EXPECT_EQ(r.falha, Falha::nenhuma);
    EXPECT_EQ(r.total, ocorrencias_ingenuas(conteudo, w)) << w;
  }
}

// Above the split threshold, with the division the tool uses: matches of
// words with and without a border, and multi-byte characters, straddle every
// cut between parts and the first buffer ends of every part.
TEST_F(Nativo, MatchesAcrossTheRealCutsAndBufferEnds) {
  const Divisao d;
  const uint64_t tamanho = 3 * d.limiar + 12345;
  for (const unsigned processadores : {2u, 3u}) {
    SCOPED_TRACE(processadores);
    std::string conteudo(std::size_t(tamanho), 'x');
    const std::vector<Parte> partes = planeja_partes(tamanho, processadores);
    ASSERT_GT(partes.size(), 1u);
    const std::string semeadura = "abababa\xC3\xA7\xE2\x82\xAC"
                                  "aaaaa";
    // Each boundary falls at another offset inside the seed.
    for (std::size_t i = 0; i < partes.size(); ++i)
      for (uint64_t k = 0; k < 3; ++k) {
        const uint64_t fronteira = partes[i].inicio + k * d.buffer;
        const uint64_t dentro = 1 + (k * 5 + i * 3) % (semeadura.size() - 1);
        if (fronteira >= dentro)
          conteudo.replace(std::size_t(fronteira - dentro), semeadura.size(), semeadura);
      }
    escreve_arquivo(dir / "f", conteudo);
    HospedeiroDeTeste host;
    host.ao_contar_processadores = [processadores] { return processadores; };
    for (const std::string w : {"aba", "abab", "aa", "a\xC3\xA7\xE2", "x", ""}) {
      const PalavraPreparada palavra(w, hospedeiro_nativo());
      const Leitura r = le_e_conta(host, (dir / "f").string(), palavra);
      EXPECT_EQ(r.falha, Falha::nenhuma);
      EXPECT_EQ(r.total, ocorrencias_ingenuas(conteudo, w)) << w;
    }
  }
}

TEST_F(Nativo, StreamOfUnknownSize) {
  int canos[2];
  ASSERT_EQ(pipe(canos), 0);
  const std::string conteudo = texto_de_teste(3 * mib + 5);
  std::thread escritor([&] {
    for (std::size_t i = 0; i < conteudo.size();) {
      const ssize_t n = write(canos[1], conteudo.data() + i, conteudo.size() - i);
      if (n <= 0)
        break;
      i += std::size_t(n);
    }
    close(canos[1]);
  });
  const PalavraPreparada palavra("aba", hospedeiro_nativo());
  const Leitura r = le_e_conta(hospedeiro_nativo(), "/dev/fd/" + std::to_string(canos[0]), palavra);
  escritor.join();
  close(canos[0]);
  EXPECT_EQ(r.falha, Falha::nenhuma);
  EXPECT_EQ(r.total, ocorrencias_ingenuas(conteudo, "aba"));
}

// Files under /proc say their size is 0 and still have content.
TEST_F(Nativo, RegularFileOfSizeZeroIsReadToItsEnd) {
  const PalavraPreparada palavra("VmRSS:", hospedeiro_nativo());
  const Leitura r = le_e_conta(hospedeiro_nativo(), "/proc/self/status", palavra);
  EXPECT_EQ(r.falha, Falha::nenhuma);
  EXPECT_EQ(r.total, 1);
}

TEST_F(Nativo, FailuresNameWhatFailed) {
  fs::create_directories(dir / "pasta");
  struct {
    const char *nome;
    std::string caminho;
    Falha falha;
    uint32_t erro;
  } const casos[] = {
      {"missing", (dir / "nada").string(), Falha::abrir, ENOENT},
      {"directory", (dir / "pasta").string(), Falha::ler, EISDIR},
      {"embedded NUL", std::string("/etc/passwd\0x", 13), Falha::abrir, EINVAL},
  };
  const PalavraPreparada palavra("", hospedeiro_nativo());
  for (const auto &c : casos) {
    SCOPED_TRACE(c.nome);
    const Leitura r = le_e_conta(hospedeiro_nativo(), c.caminho, palavra);
    EXPECT_EQ(r.falha, c.falha);
    EXPECT_EQ(r.erro, c.erro);
    EXPECT_EQ(r.total, 1);
  }
}

// ---- Memory on the native host, in a child process ---------------------------

// What a child process reports back through a pipe.
struct Relato {
  Leitura leitura;
  long crescimento_kib = -1; // peak resident memory less the resident memory before
  bool ok = false;
};

// A figure from /proc/self/status, read without asking for memory, since
// the child may have none to spare under its cap.
long kib_de(const char *campo) {
  char texto[8192];
  const int fd = open("/proc/self/status", O_RDONLY);
  if (fd < 0)
    return -1;
  const ssize_t n = read(fd, texto, sizeof texto - 1);
  close(fd);
  if (n <= 0)
    return -1;
  texto[n] = '\0';
  const char *achado = std::strstr(texto, campo);
  return achado ? std::atol(achado + std::strlen(campo)) : -1;
}

// Resets the peak resident memory to the present (Linux 4.0 on).
void zera_pico() {
  const int fd = open("/proc/self/clear_refs", O_WRONLY);
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t n = write(fd, "5", 1);
    close(fd);
  }
}

// Runs le_e_conta in a child whose host reports `processadores`, its
// address space capped `folga` bytes above what it already maps (0: no
// cap), and reports the count and how far its resident memory grew.
Relato conta_num_filho(const std::string &caminho, const std::string &w, unsigned processadores,
                       uint64_t folga, const Divisao &d) {
  int canos[2];
  if (pipe(canos) != 0)
    return {};
  const pid_t filho = fork();
  if (filho == 0) {
    close(canos[0]);
    Relato r;
    {
      const PalavraPreparada palavra(w, hospedeiro_nativo());
      HospedeiroDeTeste host;
      host.ao_contar_processadores = [processadores] { return processadores; };
      if (folga) {
        const rlimit limite{rlim_t(kib_de("VmSize:")) * 1024 + folga,
                            rlim_t(kib_de("VmSize:")) * 1024 + folga};
        setrlimit(RLIMIT_AS, &limite);
      }
      zera_pico();
      const long antes = kib_de("VmRSS:");
      r.leitura = le_e_conta(host, caminho, palavra, d);
      r.crescimento_kib = kib_de("VmHWM:") - antes;
      r.ok = true;
    }
    [[maybe_unused]] const ssize_t escritos = write(canos[1], &r, sizeof r);
    _exit(0);
  }
  close(canos[1]);
  Relato r;
  const ssize_t lidos = read(canos[0], &r, sizeof r);
  close(canos[0]);
  int estado = 0;
  waitpid(filho, &estado, 0);
  if (lidos != ssize_t(sizeof r) || !WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
    r.ok = false;
  return r;
}

// A file of "ab" repeated and words of "ab" repeated, long and short: every
// part's own chain of matches misses the true one, so every join re-reads
// its part, and the count is plainly len / m. 256 parts of 256 KiB, as the
// tool cuts a 64 MiB file on 256 processors (only the smallest part is
// made smaller); buffers, heads and the memory cap are the tool's own.
class MemoriaNativa : public Nativo {
protected:
  static constexpr uint64_t tamanho = 64 * mib;
  void SetUp() override {
    Nativo::SetUp();
#if QUORVEX_COM_ASAN
    GTEST_SKIP() << "the address sanitizer reserves terabytes of address space and its own memory";
#endif
    std::string conteudo;
    conteudo.reserve(tamanho);
    while (conteudo.size() < tamanho)
      conteudo += "ab";
    escreve_arquivo(dir / "f", conteudo);
    d.limiar = mib;
    d.menor_parte = 256 << 10;
  }
  Divisao d;
};

// Peak resident memory stays within the bound whatever the processor count
// and the word: the program's own, a little over 1 MiB, and at most 14 MiB
// for the count.
TEST_F(MemoriaNativa, PeakResidentMemoryIsBounded) {
#if QUORVEX_SOB_EMULADOR
  GTEST_SKIP() << "under an emulator the resident memory is the emulator's own too (translated "
                  "code, each thread's state)";
#endif
  ASSERT_EQ(planeja_partes(tamanho, 256, d).size(), 256u);
  for (const std::size_t m : {std::size_t(2), std::size_t(300), std::size_t(130000)})
    for (const unsigned processadores : {1u, 32u, 256u}) {
      std::string w;
      while (w.size() < m)
        w += "ab";
      SCOPED_TRACE("word of " + std::to_string(m) + " bytes, " + std::to_string(processadores) +
                   " processors");
      const Relato r = conta_num_filho((dir / "f").string(), w, processadores, 0, d);
      ASSERT_TRUE(r.ok);
      EXPECT_EQ(r.leitura.falha, Falha::nenhuma);
      EXPECT_EQ(r.leitura.total, int64_t(tamanho / m));
      EXPECT_LE(r.crescimento_kib, 14 * 1024);
      RecordProperty("kib_" + std::to_string(m) + "_" + std::to_string(processadores),
                     std::to_string(r.crescimento_kib));
    }
}

// Under an address-space cap, at 256 reported processors and with a long
// word with a border, the run never aborts: it counts whole, or it stops
// with the read failure for "out of memory" and the count before it.
TEST_F(MemoriaNativa, AddressSpaceCap) {
  std::string w;
  while (w.size() < 130000)
    w += "ab";
  for (const uint64_t folga : {uint64_t(1) << 20, uint64_t(4) << 20, uint64_t(16) << 20,
                               uint64_t(64) << 20, uint64_t(256) << 20}) {
    SCOPED_TRACE("cap " + std::to_string(folga >> 20) + " MiB above the start");
    const Relato r = conta_num_filho((dir / "f").string(), w, 256, folga, d);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.leitura.total, int64_t(r.leitura.contados / w.size()));
    if (r.leitura.falha == Falha::nenhuma) {
      EXPECT_EQ(r.leitura.contados, tamanho);
    } else {
      EXPECT_EQ(r.leitura.falha, Falha::ler);
      EXPECT_EQ(r.leitura.erro, uint32_t(ENOMEM));
    }
    if (folga >= (uint64_t(64) << 20)) {
      EXPECT_EQ(r.leitura.falha, Falha::nenhuma);
    }
  }
}

} // namespace
