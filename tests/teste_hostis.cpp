// Hostile and odd inputs, end to end: special files, broken names, files
// that change while they are read, huge counts, too little memory, and
// streams that cannot be written.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "comum.h"
#include "executor.h"

namespace {

using ::PrintTo;

// The count on the result line, or -1.
long long contagem_relatada(const std::string &erro) {
  std::smatch m;
  static const std::regex linha("\nEncontrada\\(s\\) ([0-9]+) ocorrencia");
  return std::regex_search(erro, m, linha) ? std::stoll(m[1]) : -1;
}

// ---- Names and special files ------------------------------------------------

struct CasoNome {
  const char *nome;
  std::function<void(const fs::path &)> prepara;
  std::string argumento;
  Roteiro esperado;
  uint64_t contagem;
  bool so_posix = true; // names Windows cannot hold, or POSIX special files
};

Roteiro nao_abriu(const std::string &arg, const std::string &caminho, int erro) {
  return junta(eco(arg, "x"),
               {nao_encontrado(caminho), falha("open", caminho, erro), resultado("0", "x")});
}

std::vector<CasoNome> casos_nome() {
  const std::string longo(300, 'n');
  return {
      {"SymbolicLinkLoop",
       [](const fs::path &d) {
         fs::create_symlink("b", d / "a");
         fs::create_symlink("a", d / "b");
       },
       "a", nao_abriu("a", "A", ELOOP), 0, false},
      {"NameTooLong", nullptr, longo, nao_abriu(longo, std::string(300, 'N'), ENAMETOOLONG), 0,
       false},
      {"NewlineInName", [](const fs::path &d) { escreve_arquivo(d / "a\nb", "x x"); }, "a\nb",
       junta(eco("a\nb", "x"), {resultado("2", "x")}), 2},
      {"ControlCharacterInName", [](const fs::path &d) { escreve_arquivo(d / "a\x01z", "x"); },
       "a\x01z", junta(eco("a\x01z", "x"), {resultado("1", "x")}), 1},
      {"MissingInvalidUtf8Name", nullptr, "r\xE9u", nao_abriu("r\xE9u", "R\xEF\xBF\xBDU", ENOENT),
       0},
  };
}

class Nomes : public ComDiretorio, public testing::WithParamInterface<CasoNome> {};

TEST_P(Nomes, BytesAndStatus) {
  const CasoNome &c = GetParam();
  if (c.so_posix && sob_lancador())
    GTEST_SKIP() << "POSIX names and special files";
  if (c.prepara)
    c.prepara(dir);
  confere_execucao(dir, {c.argumento, "x"}, c.esperado, c.contagem);
}

INSTANTIATE_TEST_SUITE_P(Table, Nomes, testing::ValuesIn(casos_nome()), nome_do_caso<CasoNome>);

// ---- Which file the lookup path finds (POSIX names) ------------------------------
//
// The rule itself (which of the names that differ only in case is taken) is
// tried over a made-up host in teste_resolve.cpp; here only what needs the
// built program on a real disk: names that pass the host's limits once
// upper-cased, a link that dangles, and the host's own message when no
// choice leads to a file.

std::string repete(const std::string &s, std::size_t n) {
  std::string r;
  for (std::size_t i = 0; i < n; ++i)
    r += s;
  return r;
}

// A Latin-1 name as an old system wrote it: 232 bytes on disk, 290 once each
// of its 29 bytes that are not valid UTF-8 becomes a three-byte U+FFFD.
std::string nome_latin1() {
  std::string nome = "relat\xF3rio de manuten\xE7\xE3o das m\xE1quinas da se\xE7\xE3o ";
  while (nome.size() < 228)
    nome += "m\xE1quina ";
  nome.resize(228);
  return nome + ".txt";
}

// A path whose upper-case form passes the host's path limit, though each
// component stays within the name limit: 24 folders of 80 letters U+023F
// (160 bytes, 240 upper-cased).
std::string pasta_longa() { return repete("\xC8\xBF", 80); }
std::string caminho_longo() { return repete(pasta_longa() + "/", 24) + "f.txt"; }

std::function<void(const fs::path &)> arquivos(std::vector<std::pair<std::string, std::string>> l) {
  return [=](const fs::path &d) {
    for (const auto &[nome, conteudo] : l) {
      fs::create_directories((d / nome).parent_path());
      if (nome.back() == '/')
        fs::create_directories(d / nome);
      else
        escreve_arquivo(d / nome, conteudo);
    }
  };
}

std::vector<CasoNome> casos_caixa() {
  const std::string letra = "\xC8\xBF";
  return {
      {"Latin1NameLongerThanTheHostAllowsOnceUpperCased", arquivos({{nome_latin1(), "x x x"}}),
       nome_latin1(), achou(nome_latin1(), "x", "3"), 3},
      // 86 two-byte letters plus ".txt" become 262 bytes; 83 become 253.
      {"NameGrownPast255Bytes", arquivos({{repete(letra, 86) + ".txt", "x x"}}),
       repete(letra, 86) + ".txt", achou(repete(letra, 86) + ".txt", "x", "2"), 2},
      {"NameGrownTo253Bytes", arquivos({{repete(letra, 83) + ".txt", "x x"}}),
       repete(letra, 83) + ".txt", achou(repete(letra, 83) + ".txt", "x", "2"), 2},
      {"PathGrownPastThePathLimit", arquivos({{caminho_longo(), "x x x x"}}), caminho_longo(),
       achou(caminho_longo(), "x", "4"), 4},
      {"DanglingLinkGivesWay",
       [](const fs::path &d) {
         fs::create_symlink("nada", d / "DANGLE.TXT");
         escreve_arquivo(d / "dangle.txt", "x x");
       },
       "dangle.txt", achou("dangle.txt", "x", "2"), 2},
      // No choice leads to a file: the first choices stand, and the host
      // says why they fail (here a file used as a folder).
      {"NoChoiceLeadsToAFile", arquivos({{"Dir", "y"}, {"dir/", ""}}), "dir/sub/f.txt",
       nao_abriu("dir/sub/f.txt", "DIR/SUB/F.TXT", ENOTDIR), 0},
  };
}

INSTANTIATE_TEST_SUITE_P(Caixa, Nomes, testing::ValuesIn(casos_caixa()),
                         [](const auto &info) { return std::string(info.param.nome); });

using Hostis = ComDiretorio;

TEST_F(Hostis, ProcFileContentIsReadDespiteSizeZero) {
  if (sob_lancador())
    GTEST_SKIP() << "a Linux /proc file";
  if (!fs::exists("/proc/self/status"))
    GTEST_SKIP() << "no /proc/self/status on this system";
  confere_execucao(dir, {"/proc/self/status", "Name:"},
                   junta(eco("/proc/self/status", "Name:"), {resultado("1", "Name:")}), 1);
}

// A writer that waits for the tool to open the FIFO, so that a broken run
// cannot hang the test for ever.
std::thread escritor_fifo(const fs::path &fifo, std::string conteudo) {
  return std::thread([=] {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int fd;
    while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 &&
           std::chrono::steady_clock::now() < limite)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (fd < 0)
      return;
    fcntl(fd, F_SETFL, 0);
    for (std::size_t i = 0; i < conteudo.size();) {
      const ssize_t n = write(fd, conteudo.data() + i, conteudo.size() - i);
      if (n <= 0)
        break;
      i += std::size_t(n);
    }
    close(fd);
  });
}

TEST_F(Hostis, Fifo) {
  if (sob_lancador())
    GTEST_SKIP() << "a POSIX FIFO";
  ASSERT_EQ(mkfifo((dir / "canal").c_str(), 0644), 0);
  // More than one pipe buffer, so the read must loop.
  std::string conteudo;
  for (int i = 0; i < 100000; ++i)
    conteudo += "uva ";
  const Roteiro esperado = junta(eco("canal", "uva"), {resultado("100000", "uva")});
  for (bool juntar : {false, true}) {
    std::thread t = escritor_fifo(dir / "canal", conteudo);
    Opcoes o;
    o.juntar = juntar;
    const Saidas s = executa(dir, {"canal", "uva"}, o);
    t.join();
    EXPECT_TRUE(confere(s.erro, esperado, [=](Para f) { return juntar || f == Para::erro; }));
    EXPECT_EQ(s.status, status_esperado(100000));
  }
}

TEST_F(Hostis, ProcessSubstitution) {
  if (sob_lancador())
    GTEST_SKIP() << "a POSIX shell's /dev/fd name";
  if (!programa_disponivel("bash"))
    GTEST_SKIP() << "needs bash on the PATH";
  Opcoes o;
  o.prefixo = {"bash", "-c", "exec \"$@\" <(printf 'uva, uva e uva') uva", "bash"};
  const Saidas s = executa(dir, {}, o);
  // bash chooses the descriptor; the echo shows it as given, the lookup path
  // is its upper-case form, which must still find the pipe.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(s.erro, m, std::regex("\nArquivo: (/dev/fd/[0-9]+)\n")));
  EXPECT_TRUE(confere(s.erro, junta(eco(m[1], "uva"), {resultado("3", "uva")}),
                      [](Para f) { return f == Para::erro; }));
  EXPECT_EQ(s.saida, "");
  EXPECT_EQ(s.status, 3);
}

TEST_F(Hostis, UnreadableFile) {
  if (sob_lancador())
    GTEST_SKIP() << "POSIX permissions";
  escreve_arquivo(dir / "segredo", "x");
  chmod((dir / "segredo").c_str(), 0);
  // Root may read anything: the tool then runs as nobody.
  Opcoes o;
  o.como_nobody = getuid() == 0;
  if (o.como_nobody && !pode_rodar_como_nobody())
    GTEST_SKIP() << "runs as root and cannot drop to nobody (uid 65534) here";
  if (!o.como_nobody && access((dir / "segredo").c_str(), R_OK) == 0)
    GTEST_SKIP() << "this user may read a file of mode 000 (a capability such as "
                    "CAP_DAC_OVERRIDE)";
  confere_execucao(
      dir, {"segredo", "x"},
      junta(eco("segredo", "x"), {falha("open", "SEGREDO", EACCES), resultado("0", "x")}), 0, o);
}

// ---- Files that change while they are read ------------------------------------

TEST_F(Hostis, FileThatGrowsWhileRead) {
  const std::string bloco(1 << 20, 'u');
  {
    std::ofstream f(dir / "cresce", std::ios::binary);
    for (int i = 0; i < 64; ++i)
      f << bloco;
  }
  std::atomic<bool> parar = false;
  std::thread t([&] {
    std::ofstream f(dir / "cresce", std::ios::binary | std::ios::app);
    for (int i = 0; i < 64 && !parar; ++i)
      f << bloco << std::flush;
  });
  const Saidas s = executa(dir, {"cresce", "u"});
  parar = true;
  t.join();
  const long long n = contagem_relatada(s.erro);
  EXPECT_GE(n, 64LL << 20);
  EXPECT_LE(n, 128LL << 20);
  EXPECT_EQ(s.saida, "");
  EXPECT_EQ(s.status, status_esperado(uint64_t(n)));
}

// The file is cut to 1 MiB while its parts are read. How much was read
// before the cut is up to the race, so the count may be anything from the
// 1 MiB the cut leaves to the 128 MiB the file held; whatever it is, the run
// ends as usual: no crash, the whole report, and no failure text, since a
// file that ends early is no failed read.
TEST_F(Hostis, FileThatShrinksWhileRead) {
  const std::string bloco(1 << 20, 'u');
  {
    std::ofstream f(dir / "encolhe", std::ios::binary);
    for (int i = 0; i < 128; ++i)
      f << bloco;
  }
  int erro_do_corte = -1;
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    erro_do_corte = truncate((dir / "encolhe").c_str(), 1 << 20) == 0 ? 0 : errno;
  });
  const Saidas s = executa(dir, {"encolhe", "u"});
  t.join();
  ASSERT_EQ(erro_do_corte, 0) << "the file could not be cut: " << std::strerror(erro_do_corte);
  EXPECT_LT(s.status, 1000) << "ended by signal " << s.status - 1000;
  EXPECT_EQ(s.saida, "");
  const long long n = contagem_relatada(s.erro);
  ASSERT_GE(n, 0) << "no result line in:\n" << s.erro;
  EXPECT_TRUE(confere(s.erro, achou("encolhe", "u", std::to_string(n)),
                      [](Para f) { return f == Para::erro; }));
  EXPECT_GE(n, 1LL << 20);
  EXPECT_LE(n, 128LL << 20);
  EXPECT_EQ(s.status, status_esperado(uint64_t(n)));
}

// ---- Files larger than the memory the tool may have -----------------------------

// The file is counted as it streams by, never held: one of twice the address
// space the run may have is counted whole, with no failure text.
#ifndef QUORVEX_COM_ASAN
TEST_F(Hostis, FileLargerThanTheMemoryCap) {
  if (sob_lancador())
    GTEST_SKIP() << "the cap is set with prlimit, on the Linux program";
  if (sob_emulador())
    GTEST_SKIP() << "the cap would fall on the emulator, which cannot start under it";
  if (!programa_disponivel("prlimit"))
    GTEST_SKIP() << "needs prlimit (util-linux) on the PATH to cap the run's memory";
  {
    std::ofstream f(dir / "grande", std::ios::binary);
    std::string bloco(1 << 20, 'u');
    bloco.replace(1000, 4, "uva!");
    for (int i = 0; i < 64; ++i)
      f << bloco;
  }
  Opcoes o;
  o.prefixo = {"prlimit", "--as=" + std::to_string(32 << 20)};
  confere_execucao(dir, {"grande", "uva!"}, achou("grande", "uva!", "64"), 64, o);
}

TEST_F(Hostis, StreamLargerThanTheMemoryCap) {
  if (sob_lancador())
    GTEST_SKIP() << "the cap is set with prlimit, on the Linux program";
  if (sob_emulador())
    GTEST_SKIP() << "the cap would fall on the emulator, which cannot start under it";
  for (const char *preciso : {"prlimit", "bash", "yes", "head"})
    if (!programa_disponivel(preciso))
      GTEST_SKIP() << "needs " << preciso << " on the PATH";
  Opcoes o;
  const std::string linha = "exec \"$@\" <(yes u | head -c 67108864) u";
  o.prefixo = {"prlimit", "--as=" + std::to_string(32 << 20), "bash", "-c", linha, "bash"};
  const Saidas s = executa(dir, {}, o);
  EXPECT_EQ(s.saida, "");
  EXPECT_EQ(contagem_relatada(s.erro), 32LL << 20);
  EXPECT_EQ(s.status, status_esperado(32ULL << 20));
}

// A word as long as one argument may be (64 KiB, and Linux's limit of 128
// KiB less its final NUL) under address-space caps from the smallest the
// program starts in: the word's preparation and the texts that show it take
// memory the run may not have. The run never aborts: it counts right, or its
// read fails with the ordinary text for "out of memory" and the count is 0.
// With a few MiB more than the smallest cap, it counts.
TEST_F(Hostis, LongWordUnderAMemoryCap) {
  if (sob_lancador())
    GTEST_SKIP() << "the cap is set with prlimit, on the Linux program";
  if (sob_emulador())
    GTEST_SKIP() << "the cap would fall on the emulator, which cannot start under it";
  if (!programa_disponivel("prlimit"))
    GTEST_SKIP() << "needs prlimit (util-linux) on the PATH to cap the run's memory";
  if (sysconf(_SC_ARG_MAX) < (1L << 20))
    GTEST_SKIP() << "this system's command line cannot hold the words";
  const auto sob_teto = [](long kib) {
    Opcoes o;
    o.prefixo = {"prlimit", "--as=" + std::to_string(kib << 10)};
    return o;
  };
  for (const std::size_t m : {std::size_t(64) << 10, (std::size_t(128) << 10) - 1}) {
    const std::string w = std::string(m - 1, 'a') + "b";
    escreve_arquivo(dir / "longa", w + "\n" + w);
    // The smallest cap, in steps of 128 KiB, that the program starts in with
    // an argument this long (a static program needs less than a dynamic
    // one): given one argument too many, it stops at the argument check.
    long menor = 1024;
    for (; menor <= (64 << 10); menor += 128) {
      const Saidas s = executa(dir, {"longa", "b", w}, sob_teto(menor));
      if (s.status == 0 && confere(s.erro, erro_argumentos(), [](Para) { return true; }))
        break;
    }
    ASSERT_LE(menor, 64 << 10) << "the program did not start under any cap up to 64 MiB";
    for (const long kib : {menor, menor + 256, menor + 512, menor + 1024, menor + 4096}) {
      SCOPED_TRACE("word of " + std::to_string(m) + " bytes, cap of " + std::to_string(kib) +
                   " KiB");
      const Saidas s = executa(dir, {"longa", w}, sob_teto(kib));
      ASSERT_LT(s.status, 1000) << "ended by signal " << s.status - 1000 << "\n"
                                << s.erro.substr(s.erro.size() -
                                                 std::min<std::size_t>(200, s.erro.size()));
      if (s.saida.empty()) {
        EXPECT_TRUE(
            confere(s.erro, achou("longa", w, "2"), [](Para f) { return f == Para::erro; }));
        EXPECT_EQ(s.status, 2);
      } else {
        const Roteiro recusa =
            junta(eco("longa", w), {falha("read", "LONGA", ENOMEM), resultado("0", w)});
        EXPECT_TRUE(confere(s.saida, recusa, [](Para f) { return f == Para::saida; }));
        EXPECT_TRUE(confere(s.erro, recusa, [](Para f) { return f == Para::erro; }));
        EXPECT_EQ(s.status, 0);
        EXPECT_LT(kib, menor + 4096) << "a few MiB over the smallest cap should be enough";
      }
    }
  }
}
#endif

// ---- Streams that cannot be written -----------------------------------------------

struct CasoEscrita {
  const char *nome;
  Destino erro, saida;
};

class EscritaFalha : public ComDiretorio, public testing::WithParamInterface<CasoEscrita> {};

// The missing-file run writes to both streams; the empty word makes its
// status 1, so a run cut short (status 0, or a signal) shows.
TEST_P(EscritaFalha, IgnoredAndStatusKept) {
  // With both descriptors closed, Wine hands them to its own files, and any
  // program that writes then exits with 0 (a bare WriteFile-and-exit shows it).
  if (sob_lancador() && GetParam().erro == Destino::fechado && GetParam().saida == Destino::fechado)
    GTEST_SKIP() << "Wine's own start-up takes the closed descriptors";
  if ((GetParam().erro == Destino::cheio || GetParam().saida == Destino::cheio) &&
      !fs::exists("/dev/full"))
    GTEST_SKIP() << "no /dev/full on this system to make a write fail";
  Opcoes o;
  o.erro = GetParam().erro;
  o.saida = GetParam().saida;
  const Saidas s = executa(dir, {"nada", ""}, o);
  EXPECT_EQ(s.status, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EscritaFalha,
    testing::Values(CasoEscrita{"StderrClosed", Destino::fechado, Destino::pipe},
                    CasoEscrita{"StdoutClosed", Destino::pipe, Destino::fechado},
                    CasoEscrita{"BothClosed", Destino::fechado, Destino::fechado},
                    CasoEscrita{"StderrDiskFull", Destino::cheio, Destino::pipe},
                    CasoEscrita{"StdoutDiskFull", Destino::pipe, Destino::cheio},
                    CasoEscrita{"StderrReaderGone", Destino::leitor_foi_embora, Destino::pipe},
                    CasoEscrita{"StdoutReaderGone", Destino::pipe, Destino::leitor_foi_embora}),
    nome_do_caso<CasoEscrita>);

} // namespace
