// The loader on its own: how it cuts a file into parts, that the parts come
// back whole and in place, and what it does when the file changes under it.
#include "comum.h"
#include "leitor.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using ::PrintTo;
namespace fs = std::filesystem;

constexpr std::size_t mib = std::size_t(1) << 20;

// ---- The cut ----------------------------------------------------------------

struct CasoCorte {
  const char *nome;
  std::size_t tamanho;
};

class Corte : public testing::TestWithParam<CasoCorte> {};

// Every size against every machine: the parts cover the file exactly, start
// on 2 MiB boundaries, and there are at least two above the threshold and
// never more than the processors (or two) allow.
TEST_P(Corte, PartsTileTheFile) {
  const std::size_t tamanho = GetParam().tamanho;
  for (unsigned processadores : {1u, 2u, 3u, 8u, 64u, 1000u}) {
    SCOPED_TRACE(processadores);
    const std::vector<Parte> partes = planeja_partes(tamanho, processadores);
    ASSERT_FALSE(partes.empty());
    EXPECT_EQ(partes.front().inicio, 0u);
    EXPECT_EQ(partes.back().fim, tamanho);
    for (std::size_t i = 0; i < partes.size(); ++i) {
      EXPECT_EQ(partes[i].inicio % alinhamento_das_partes, 0u) << i;
      if (i > 0) {
        EXPECT_EQ(partes[i].inicio, partes[i - 1].fim) << i;
      }
      if (partes.size() > 1) {
        EXPECT_GE(partes[i].fim - partes[i].inicio, menor_parte) << i;
      }
    }
    if (tamanho <= limiar_paralelo) {
      EXPECT_EQ(partes.size(), 1u);
    } else {
      EXPECT_GE(partes.size(), 2u);
    }
    EXPECT_LE(partes.size(), std::max(2u, processadores));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Corte,
                         testing::Values(CasoCorte{"Empty", 0}, CasoCorte{"OneByte", 1},
                                         CasoCorte{"AtTheThreshold", limiar_paralelo},
                                         CasoCorte{"JustAboveTheThreshold", limiar_paralelo + 1},
                                         CasoCorte{"OddSize", 100 * mib + 12345},
                                         CasoCorte{"OneGiB", 1024 * mib},
                                         CasoCorte{"OneGiBAndAByte", 1024 * mib + 1},
                                         CasoCorte{"FortyGiB", std::size_t(40) << 30}),
                         nome_do_caso<CasoCorte>);

// ---- Putting the parts together -----------------------------------------------

struct CasoJuncao {
  const char *nome;
  std::vector<Trecho> trechos; // for three parts of 10 bytes
  std::size_t continuo;
  uint32_t erro;
};

class Juncoes : public testing::TestWithParam<CasoJuncao> {};

// Only the content up to the first short or failed part counts: what later
// parts read would otherwise follow a gap of bytes never read.
TEST_P(Juncoes, ContentRunsToTheFirstShortOrFailedPart) {
  const std::vector<Parte> partes = {{0, 10}, {10, 20}, {20, 30}};
  const Juncao j = junta_trechos(partes, GetParam().trechos);
  EXPECT_EQ(j.continuo, GetParam().continuo);
  EXPECT_EQ(j.erro, GetParam().erro);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Juncoes,
    testing::Values(CasoJuncao{"AllWhole", {{10, 0}, {10, 0}, {10, 0}}, 30, 0},
                    CasoJuncao{"FirstShortLaterWhole", {{4, 0}, {10, 0}, {10, 0}}, 4, 0},
                    CasoJuncao{"MiddleShort", {{10, 0}, {7, 0}, {10, 0}}, 17, 0},
                    CasoJuncao{"LastShort", {{10, 0}, {10, 0}, {0, 0}}, 20, 0},
                    CasoJuncao{"FirstFailsLaterWhole", {{3, 5}, {10, 0}, {10, 0}}, 3, 5},
                    CasoJuncao{"LaterFailsAfterAShortOne", {{10, 0}, {2, 0}, {1, 9}}, 12, 0},
                    CasoJuncao{"LastFails", {{10, 0}, {10, 0}, {6, 5}}, 26, 5}),
    nome_do_caso<CasoJuncao>);

// ---- Reading --------------------------------------------------------------------

class Leitor : public testing::Test {
protected:
  void SetUp() override {
    const auto *info = testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("quorvex-leitor-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Bytes that differ from their neighbours and from zero, so that a part
  // read to the wrong place or a gap left unfilled shows.
  static std::string conteudo(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
      s[i] = char('A' + (i * 7 + i / 4093) % 53);
    return s;
  }

  fs::path dir;
};

struct Relato {
  std::size_t inicio, tamanho;
  bool bytes_certos;
};

// Every part is reported once, by the thread that read it, with the bytes
// that lie at its offset in the file.
TEST_F(Leitor, EachPartIsReportedOnceWithItsBytes) {
  for (const std::size_t tamanho : {std::size_t(1000), 70 * mib + 4321}) {
    SCOPED_TRACE(tamanho);
    const std::string original = conteudo(tamanho);
    escreve_arquivo(dir / "f", original);
    std::mutex trava;
    std::vector<Relato> relatos;
    const Leitura r =
        le_arquivo_inteiro((dir / "f").string(), [&](std::string_view parte, std::size_t inicio) {
          const bool certos = parte == std::string_view(original).substr(inicio, parte.size());
          std::lock_guard<std::mutex> g(trava);
          relatos.push_back({inicio, parte.size(), certos});
        });
    ASSERT_EQ(r.falha, Falha::nenhuma);
    EXPECT_TRUE(r.bytes.vista() == original);
    std::sort(relatos.begin(), relatos.end(),
              [](const Relato &a, const Relato &b) { return a.inicio < b.inicio; });
    const std::vector<Parte> partes = planeja_partes(tamanho, nucleos());
    ASSERT_EQ(relatos.size(), partes.size());
    for (std::size_t i = 0; i < partes.size(); ++i) {
      EXPECT_EQ(relatos[i].inicio, partes[i].inicio);
      EXPECT_EQ(relatos[i].tamanho, partes[i].fim - partes[i].inicio);
      EXPECT_TRUE(relatos[i].bytes_certos) << "part at " << relatos[i].inicio;
    }
  }
}

// What is appended once the parts are in is read too, however far past the
// spare byte it goes: the block has to grow.
TEST_F(Leitor, FileThatGrowsAfterItsSizeWasTaken) {
  const std::string original = conteudo(70 * mib);
  const std::string acrescimo = conteudo(3 * mib + 17);
  escreve_arquivo(dir / "f", original);
  std::atomic<bool> feito = false;
  const Leitura r = le_arquivo_inteiro((dir / "f").string(), [&](std::string_view, std::size_t) {
    if (!feito.exchange(true))
      std::ofstream(dir / "f", std::ios::binary | std::ios::app) << acrescimo;
  });
  ASSERT_EQ(r.falha, Falha::nenhuma);
  ASSERT_EQ(r.bytes.tamanho(), original.size() + acrescimo.size());
  EXPECT_TRUE(r.bytes.vista() == original + acrescimo);
}

// A file cut short while its parts are read comes back no shorter than what
// was left and no longer than it was, with what was left in place. Past the
// cut each byte is the old one or a zero: a read racing the truncation may
// be handed the zeroed tail of the file's pages, which is what the file held
// at that moment. A part kept after a short one, or put in the wrong place,
// shows as other bytes.
TEST_F(Leitor, FileThatShrinksWhileItsPartsAreRead) {
  const std::string original = conteudo(100 * mib);
  const std::size_t restante = 5 * mib + 3;
  for (int vez = 0; vez < 3; ++vez) {
    escreve_arquivo(dir / "f", original);
    std::atomic<bool> feito = false;
    const Leitura r = le_arquivo_inteiro((dir / "f").string(), [&](std::string_view, std::size_t) {
      if (!feito.exchange(true)) {
        ASSERT_EQ(truncate((dir / "f").c_str(), off_t(restante)), 0);
      }
    });
    ASSERT_EQ(r.falha, Falha::nenhuma);
    const std::string_view v = r.bytes.vista();
    ASSERT_GE(v.size(), restante);
    EXPECT_LE(v.size(), original.size());
    EXPECT_TRUE(v.substr(0, restante) == std::string_view(original).substr(0, restante));
    std::size_t i = restante;
    while (i < v.size() && (v[i] == original[i] || v[i] == '\0'))
      ++i;
    EXPECT_EQ(i, v.size()) << "a byte that was never in the file at " << i;
  }
}

// A stream has no size: the block starts small and grows as it fills.
TEST_F(Leitor, StreamOfUnknownSize) {
  int canos[2];
  ASSERT_EQ(pipe(canos), 0);
  const std::string original = conteudo(3 * mib + 5);
  std::thread escritor([&] {
    for (std::size_t i = 0; i < original.size();) {
      const ssize_t n = write(canos[1], original.data() + i, original.size() - i);
      if (n <= 0)
        break;
      i += std::size_t(n);
    }
    close(canos[1]);
  });
  const Leitura r = le_arquivo_inteiro("/dev/fd/" + std::to_string(canos[0]));
  escritor.join();
  close(canos[0]);
  ASSERT_EQ(r.falha, Falha::nenhuma);
  EXPECT_TRUE(r.bytes.vista() == original) << r.bytes.tamanho() << " bytes";
}

struct CasoFalha {
  const char *nome;
  std::string caminho;
  Falha falha;
  uint32_t erro;
};

TEST_F(Leitor, FailuresNameWhatFailed) {
  fs::create_directories(dir / "pasta");
  const CasoFalha casos[] = {
      {"missing", (dir / "nada").string(), Falha::abrir, ENOENT},
      {"directory", (dir / "pasta").string(), Falha::ler, EISDIR},
      {"embedded NUL", std::string("/etc/passwd\0x", 13), Falha::abrir, EINVAL},
  };
  for (const CasoFalha &c : casos) {
    SCOPED_TRACE(c.nome);
    const Leitura r = le_arquivo_inteiro(c.caminho);
    EXPECT_EQ(r.falha, c.falha);
    EXPECT_EQ(r.erro, c.erro);
    EXPECT_EQ(r.bytes.tamanho(), 0u);
  }
}

// Files under /proc say their size is 0 and still have content.
TEST_F(Leitor, RegularFileOfSizeZeroIsReadToItsEnd) {
  const Leitura r = le_arquivo_inteiro("/proc/self/status");
  ASSERT_EQ(r.falha, Falha::nenhuma);
  EXPECT_EQ(r.bytes.vista().substr(0, 5), "Name:");
  EXPECT_NE(r.bytes.vista().find("\nVmRSS:"), std::string_view::npos);
}

} // namespace
