// End-to-end table: runs the built program on small fixtures and compares the
// exact bytes of standard error, standard output, both streams on one pipe
// (which proves the order of the writes) and the exit status.
//
// QUORVEX_EXE names the program (default: the one built beside this test);
// QUORVEX_LANCADOR is a launcher prefix such as "wine". Under a launcher the
// host's error sentences are the other system's, so they are compared by form.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string programa() {
  const char *e = std::getenv("QUORVEX_EXE");
  return e && *e ? e : QUORVEX_EXE_PADRAO;
}

std::vector<std::string> lancador() {
  std::vector<std::string> partes;
  if (const char *e = std::getenv("QUORVEX_LANCADOR")) {
    std::istringstream in(e);
    for (std::string p; in >> p;)
      partes.push_back(p);
  }
  return partes;
}

bool sob_lancador() { return !lancador().empty(); }

// ---- What the tool writes -------------------------------------------------

enum class Para { erro, saida };
struct Segmento {
  Para fluxo;
  std::string texto;
  // A host error sentence: under a launcher only its form is checked.
  bool falha_do_host = false;
};
using Roteiro = std::vector<Segmento>;

const std::string banner = "Sintaxe:  quorvex arquivo palavra_procurar"
                           "\nATENCAO - procura CASE Sensitive - NÃO procura maiusculas e minusculas"
                           "\nExemplo:  quorvex p:\\areatecnica\\textos\\zilk.txt melancia "
                           "\nRetorna em errorlevel o numero de linhas"
                           "\nNO DOS, após chamar o programa, faça: SET NRO=%errorlevel% , e "
                           "depois pode usar %NRO%\n";

Roteiro erro_argumentos() {
  return {{Para::erro, banner}, {Para::erro, "\nERRO !!! - Faltam argumentos - revise a Sintaxe\n"}};
}

Roteiro eco(const std::string &arquivo, const std::string &palavra) {
  return {{Para::erro, banner},
          {Para::erro, "\nArquivo: " + arquivo + "\nPalavra pesquisar: " + palavra + "\n"}};
}

Segmento nao_encontrado(const std::string &caminho) {
  return {Para::erro, "\nler_arquivo_e_jogar_em_string - Arquivo NÃO encontrado: " + caminho + "\n"};
}

Segmento falha(const char *operacao, const std::string &caminho, int erro) {
  return {Para::saida, std::string(operacao) + " " + caminho + ": " + std::strerror(erro), true};
}

Segmento resultado(const std::string &contagem, const std::string &palavra) {
  return {Para::erro, "\nEncontrada(s) " + contagem + " ocorrencia(s) de " + palavra + "\n" +
                          "\nQuorvex - versão 30.03.2023 11:40" +
                          "\nDesenvolvido pela equipe do projeto Quorvex\n"};
}

Roteiro junta(Roteiro a, const Roteiro &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A run that finds the file: banner, echo, result.
Roteiro achou(const std::string &arquivo, const std::string &palavra, const std::string &n) {
  return junta(eco(arquivo, palavra), {resultado(n, palavra)});
}

// ---- Running the program -------------------------------------------------

struct Saidas {
  std::string erro, saida, juntas;
  int status = -1;
};

// Reads every given pipe to its end without letting either fill up.
void drena(std::vector<std::pair<int, std::string *>> canais) {
  while (!canais.empty()) {
    std::vector<pollfd> pf;
    for (auto &c : canais)
      pf.push_back({c.first, POLLIN, 0});
    if (poll(pf.data(), pf.size(), -1) < 0 && errno != EINTR)
      return;
    for (std::size_t i = pf.size(); i-- > 0;) {
      if (!pf[i].revents)
        continue;
      char buf[65536];
      const ssize_t n = read(canais[i].first, buf, sizeof buf);
      if (n > 0) {
        canais[i].second->append(buf, std::size_t(n));
      } else if (n == 0 || errno != EINTR) {
        close(canais[i].first);
        canais.erase(canais.begin() + long(i));
      }
    }
  }
}

int executa(const fs::path &dir, const std::vector<std::string> &args, bool juntar, Saidas &s) {
  int p_erro[2], p_saida[2];
  if (pipe(p_erro) != 0 || (!juntar && pipe(p_saida) != 0))
    return -1;
  std::vector<std::string> linha = lancador();
  linha.push_back(programa());
  linha.insert(linha.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0)
      _exit(127);
    const int fd_saida = juntar ? p_erro[1] : p_saida[1];
    dup2(fd_saida, STDOUT_FILENO);
    dup2(p_erro[1], STDERR_FILENO);
    const int nulo = open("/dev/null", O_RDONLY);
    dup2(nulo, STDIN_FILENO);
    std::vector<char *> argv;
    for (auto &a : linha)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(p_erro[1]);
  if (juntar) {
    drena({{p_erro[0], &s.juntas}});
  } else {
    close(p_saida[1]);
    drena({{p_erro[0], &s.erro}, {p_saida[0], &s.saida}});
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : 1000 + WTERMSIG(st);
}

// Compares what came out with the expected segments, in order. A host error
// sentence under a launcher must keep its form: the operation, the path, ": ",
// then a non-empty description with no line break at its end.
::testing::AssertionResult confere(const std::string &obtido, const Roteiro &roteiro,
                                   std::function<bool(Para)> inclui) {
  std::size_t pos = 0;
  for (const Segmento &seg : roteiro) {
    if (!inclui(seg.fluxo))
      continue;
    if (seg.falha_do_host && sob_lancador()) {
      const std::string forma = seg.texto.substr(0, seg.texto.find(": ") + 2);
      const std::string operacao = forma.substr(0, forma.find(' '));
      // Windows refuses to open a directory where Linux fails the read.
      const std::string resto = forma.substr(operacao.size());
      std::size_t achado = std::string::npos;
      for (const char *op : {"open", "read"})
        if (obtido.compare(pos, std::strlen(op) + resto.size(), op + resto) == 0)
          achado = pos + std::strlen(op) + resto.size();
      if (achado == std::string::npos)
        return ::testing::AssertionFailure() << "no failure text like '" << forma << "' at byte "
                                             << pos << " of:\n" << obtido;
      // The description runs up to the next text of the tool, which starts
      // with a line feed; it must not end with one of its own.
      const std::size_t fim = obtido.find("\nEncontrada(s)", achado);
      if (fim == std::string::npos || fim == achado || obtido[fim - 1] == '\n' ||
          obtido[fim - 1] == '\r')
        return ::testing::AssertionFailure() << "bad host description in:\n" << obtido;
      pos = fim;
      continue;
    }
    if (obtido.compare(pos, seg.texto.size(), seg.texto) != 0)
      return ::testing::AssertionFailure()
             << "expected at byte " << pos << ":\n" << seg.texto << "\ngot:\n" << obtido.substr(pos);
    pos += seg.texto.size();
  }
  if (pos != obtido.size())
    return ::testing::AssertionFailure() << "unexpected trailing bytes:\n" << obtido.substr(pos);
  return ::testing::AssertionSuccess();
}

// ---- The table ------------------------------------------------------------

void escreve_arquivo(const fs::path &p, const std::string &conteudo) {
  std::ofstream(p, std::ios::binary) << conteudo;
}

struct Caso {
  const char *nome;
  std::function<void(const fs::path &)> prepara;
  std::vector<std::string> argumentos;
  Roteiro esperado;
  uint64_t contagem; // the status is its low bits
  bool so_posix = false;
};

std::function<void(const fs::path &)> arquivo(std::string nome, std::string conteudo) {
  return [=](const fs::path &d) { escreve_arquivo(d / nome, conteudo); };
}

const std::string utf16_melancia = std::string("m\0e\0l\0a\0n\0c\0i\0a\0", 16);

std::vector<Caso> casos() {
  return {
      {"TypicalRun", arquivo("zilk.txt", "melancia doce\nmelancia\r\nmelancia"),
       {"zilk.txt", "melancia"}, achou("zilk.txt", "melancia", "3"), 3},
      {"NoArguments", nullptr, {}, erro_argumentos(), 0},
      {"OneArgument", nullptr, {"zilk.txt"}, erro_argumentos(), 0},
      {"ThreeArguments", arquivo("zilk.txt", "melancia"), {"zilk.txt", "melancia", "x"},
       erro_argumentos(), 0},
      {"NoOccurrence", arquivo("a.txt", "abacaxi"), {"a.txt", "melancia"},
       achou("a.txt", "melancia", "0"), 0},
      {"NonOverlappingEven", arquivo("a.txt", "aaaa"), {"a.txt", "aa"}, achou("a.txt", "aa", "2"), 2},
      {"NonOverlappingOdd", arquivo("a.txt", "aaa"), {"a.txt", "aa"}, achou("a.txt", "aa", "1"), 1},
      {"CaseSensitive", arquivo("a.txt", "MELANCIA Melancia"), {"a.txt", "melancia"},
       achou("a.txt", "melancia", "0"), 0},
      {"SpansLineEnds", arquivo("a.txt", "fim\r\ninicio fim\r\ninicio"), {"a.txt", "fim\r\ninicio"},
       achou("a.txt", "fim\r\ninicio", "2"), 2},
      {"NulBytesAreOrdinary", arquivo("a.txt", std::string("ab\0ab\0\0ab", 10)), {"a.txt", "ab"},
       achou("a.txt", "ab", "3"), 3},
      {"ByteOrderMarkKept", arquivo("a.txt", "\xEF\xBB\xBFmelancia"), {"a.txt", "\xEF\xBB\xBFmel"},
       achou("a.txt", "\xEF\xBB\xBFmel", "1"), 1},
      {"WordWithSpaces", arquivo("a.txt", "suco de melancia, suco de uva"), {"a.txt", "suco de"},
       achou("a.txt", "suco de", "2"), 2},
      {"EmptyWordCountsCharactersPlusOne", arquivo("a.txt", "abcde"), {"a.txt", ""},
       achou("a.txt", "", "6"), 6},
      {"EmptyWordCountsStrayBytesOneEach", arquivo("a.txt", "ç\xE2\x82\x41"), {"a.txt", ""},
       achou("a.txt", "", "5"), 5},
      {"EmptyFile", arquivo("a.txt", ""), {"a.txt", "x"}, achou("a.txt", "x", "0"), 0},
      {"EmptyWordOnEmptyFile", arquivo("a.txt", ""), {"a.txt", ""}, achou("a.txt", "", "1"), 1},
      {"Utf8WordInUtf8File", arquivo("a.txt", "ação, reação e inação"), {"a.txt", "ção"},
       achou("a.txt", "ção", "3"), 3},
      {"Utf8WordInLatin1File", arquivo("a.txt", "a\xE7\xE3o"), {"a.txt", "ção"},
       achou("a.txt", "ção", "0"), 0},
      {"AsciiWordInUtf16File", arquivo("a.txt", "\xFF\xFE" + utf16_melancia), {"a.txt", "melancia"},
       achou("a.txt", "melancia", "0"), 0},
      {"StatusCarriesLowBits", arquivo("a.txt", std::string(300, 'x')), {"a.txt", "x"},
       achou("a.txt", "x", "300"), 300},
      {"MissingFile", nullptr, {"nada.txt", "x"},
       junta(eco("nada.txt", "x"), {nao_encontrado("NADA.TXT"), falha("open", "NADA.TXT", ENOENT),
                                     resultado("0", "x")}),
       0},
      {"EmptyWordOnMissingFile", nullptr, {"nada.txt", ""},
       junta(eco("nada.txt", ""), {nao_encontrado("NADA.TXT"), falha("open", "NADA.TXT", ENOENT),
                                    resultado("1", "")}),
       1},
      {"Directory", [](const fs::path &d) { fs::create_directory(d / "pasta"); }, {"pasta", "x"},
       junta(eco("pasta", "x"), {nao_encontrado("PASTA"), falha("read", "PASTA", EISDIR),
                                  resultado("0", "x")}),
       0},
      {"EmptyPath", nullptr, {"", "x"},
       junta(eco("", "x"), {nao_encontrado(""), falha("open", "", ENOENT), resultado("0", "x")}), 0},
      {"WhiteSpaceOnlyPath", nullptr, {" \t ", "x"},
       junta(eco(" \t ", "x"), {nao_encontrado(""), falha("open", "", ENOENT), resultado("0", "x")}),
       0},
      {"LookupPathIsTrimmedUpperCase", nullptr, {"  sub/nada.txt\t", "x"},
       junta(eco("  sub/nada.txt\t", "x"),
             {nao_encontrado("SUB/NADA.TXT"), falha("open", "SUB/NADA.TXT", ENOENT),
              resultado("0", "x")}),
       0},
      {"SurroundingSpacesEchoedButTrimmed", arquivo("Zilk.Txt", "melancia"), {" zilk.txt ", "melancia"},
       achou(" zilk.txt ", "melancia", "1"), 1},
      {"AnyMixOfCasesFindsTheFile", arquivo("DaDos.TxT", "uva uva"), {"dados.txt", "uva"},
       achou("dados.txt", "uva", "2"), 2},
      {"NonAsciiFileName", arquivo("maçã.txt", "pera pera"), {"maçã.txt", "pera"},
       achou("maçã.txt", "pera", "2"), 2},
      {"InvalidUtf8FileName", arquivo("x\xFF.txt", "pera"), {"x\xFF.txt", "pera"},
       achou("x\xFF.txt", "pera", "1"), 1, true},
      {"ThroughAFile", arquivo("arq", "x"), {"arq/x", "x"},
       junta(eco("arq/x", "x"), {nao_encontrado("ARQ/X"), falha("open", "ARQ/X", ENOTDIR),
                                  resultado("0", "x")}),
       0, true},
  };
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const Caso &c, std::ostream *os) { *os << c.nome; }

class PontaAPonta : public testing::TestWithParam<Caso> {
protected:
  void SetUp() override {
    char modelo[] = "/tmp/quorvex-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(modelo), nullptr);
    dir = modelo;
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_P(PontaAPonta, BytesAndStatus) {
  const Caso &c = GetParam();
  if (c.so_posix && sob_lancador())
    GTEST_SKIP() << "only meaningful on a POSIX host";
  if (c.prepara)
    c.prepara(dir);
  Saidas separadas, juntas;
  const int status = executa(dir, c.argumentos, false, separadas);
  executa(dir, c.argumentos, true, juntas);
  EXPECT_TRUE(confere(separadas.erro, c.esperado, [](Para f) { return f == Para::erro; }));
  EXPECT_TRUE(confere(separadas.saida, c.esperado, [](Para f) { return f == Para::saida; }));
  EXPECT_TRUE(confere(juntas.juntas, c.esperado, [](Para) { return true; }));
  EXPECT_EQ(status, int(c.contagem & 0xFF));
}

INSTANTIATE_TEST_SUITE_P(Tabela, PontaAPonta, testing::ValuesIn(casos()),
                         [](const auto &info) { return std::string(info.param.nome); });

} // namespace
