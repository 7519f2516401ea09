// The case-insensitive lookup: its rule over a made-up host that lists
// folders in any order, and what only a real disk shows.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "carga/resolve_caixa.h"
#include "hospedeiro_de_teste.h"

namespace fs = std::filesystem;

namespace {

// The rule itself is tried over the made-up host below; on a real disk only
// what that host cannot stand in for: the system following a link.
class Resolve : public testing::Test {
protected:
  void SetUp() override {
    std::string modelo = (fs::temp_directory_path() / "quorvex-resolve-XXXXXX").string();
    ASSERT_NE(mkdtemp(modelo.data()), nullptr);
    raiz = modelo;
  }
  void TearDown() override { fs::remove_all(raiz); }

  fs::path raiz;
};

} // namespace

TEST_F(Resolve, SymbolicLinksAreFollowed) {
  fs::create_directories(raiz / "alvo");
  std::ofstream(raiz / "alvo" / "Dentro.txt") << "x";
  fs::create_directory_symlink(raiz / "alvo", raiz / "Atalho");
  EXPECT_EQ(resolve_caixa(raiz.string() + "/ATALHO/DENTRO.TXT", hospedeiro_nativo()).nome,
            raiz.string() + "/Atalho/Dentro.txt");
}

// ---- The rule over a made-up host --------------------------------------------

namespace {

// The order in which the made-up host lists a folder. A real one lists in
// an order of its own (a file system's hash order, say), which the choice
// between names that differ only in case must not depend on.
enum class Ordem { bytes, invertida, embaralhada };

// A host whose entries are given as whole paths, spelt exactly as the lookup
// will ask for them; it matches names byte for byte and counts its calls.
struct HostFalso {
  std::map<std::string, Entrada> entradas;
  int consultas = 0, listagens = 0;
  bool estilo_windows = false;
  Ordem ordem = Ordem::bytes;

  bool sep(char c) const { return c == '/' || (estilo_windows && c == '\\'); }

  void prepara(HospedeiroDeTeste &h) {
    h.ao_consultar = [this](std::string_view c) {
      ++consultas;
      std::string k(c);
      while (k.size() > 1 && sep(k.back()))
        k.pop_back();
      const auto it = entradas.find(k);
      return it == entradas.end() ? Entrada::inexistente : it->second;
    };
    h.ao_listar = [this](std::string_view d, const std::function<void(std::string_view)> &cada) {
      ++listagens;
      std::vector<std::string> nomes; // in byte order, as the map holds them
      for (const auto &[k, e] : entradas) {
        if (k.size() <= d.size() || k.compare(0, d.size(), d) != 0)
          continue;
        const std::string nome = k.substr(d.size());
        if (std::none_of(nome.begin(), nome.end(), [this](char c) { return sep(c); }))
          nomes.push_back(nome);
      }
      ordena(nomes);
      for (const std::string &nome : nomes)
        cada(nome);
      return true;
    };
    h.ao_separar = [this](char c) { return sep(c); };
    // Drives ("C:") and shares ("\\server\share") as Windows writes them.
    h.ao_pedir_raiz = [this](std::string_view c) -> std::size_t {
      if (!estilo_windows)
        return 0;
      if (c.size() >= 2 && sep(c[0]) && sep(c[1])) {
        // \\server\share, \\?\C: and \\?\UNC\server\share
        std::size_t i = 2;
        const std::size_t partes = c.substr(2, 6) == "?\\UNC\\" ? 4 : 2;
        for (std::size_t p = 0; p < partes && i < c.size(); ++p) {
          while (i < c.size() && sep(c[i]))
            ++i;
          while (i < c.size() && !sep(c[i]))
            ++i;
        }
        return i;
      }
      return c.size() >= 2 && c[1] == ':' ? 2 : 0;
    };
  }

  // Byte order, its reverse, or a shuffle by a fixed seed (Fisher-Yates
  // over mt19937, whose output the standard fixes, so every library gives
  // the same order).
  void ordena(std::vector<std::string> &nomes) const {
    if (ordem == Ordem::invertida) {
      std::reverse(nomes.begin(), nomes.end());
    } else if (ordem == Ordem::embaralhada) {
      std::mt19937 gerador(17);
      for (std::size_t i = nomes.size(); i > 1; --i)
        std::swap(nomes[i - 1], nomes[gerador() % i]);
    }
  }
};

struct CasoFalso {
  const char *nome;
  bool estilo_windows;
  std::vector<std::pair<std::string, Entrada>> entradas;
  std::string busca, esperado;
};

void PrintTo(const CasoFalso &c, std::ostream *os) { *os << c.nome; }

constexpr Entrada D = Entrada::diretorio, A = Entrada::outra, R = Entrada::recusada;

const char *nome_da_ordem(Ordem o) {
  return o == Ordem::bytes ? "ByteOrder" : o == Ordem::invertida ? "Reversed" : "Shuffled";
}

class ResolveFalso : public testing::TestWithParam<std::tuple<CasoFalso, Ordem>> {};

// Every case under every listing order: the answer must be the same.
TEST_P(ResolveFalso, FindsTheFile) {
  const CasoFalso &caso = std::get<0>(GetParam());
  HostFalso f;
  f.estilo_windows = caso.estilo_windows;
  f.ordem = std::get<1>(GetParam());
  for (const auto &[k, e] : caso.entradas)
    f.entradas[k] = e;
  HospedeiroDeTeste h;
  f.prepara(h);
  EXPECT_EQ(resolve_caixa(caso.busca, h).nome, caso.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, ResolveFalso,
    testing::Combine(
        testing::Values(
            CasoFalso{"EmptyPathStaysEmpty", false, {}, "", ""},
            CasoFalso{"FileAsWrittenCostsOneQuery", false, {{"A.TXT", A}}, "A.TXT", "A.TXT"},
            CasoFalso{"FileAsWrittenKeptWhenOthersMatch",
                      false,
                      {{"ABC.TXT", A}, {"abc.txt", A}},
                      "ABC.TXT",
                      "ABC.TXT"},
            CasoFalso{"MixedCaseFoundComponentByComponent",
                      false,
                      {{"Pasta", D}, {"Pasta/Sub", D}, {"Pasta/Sub/Zilk.txt", A}},
                      "PASTA/SUB/ZILK.TXT",
                      "Pasta/Sub/Zilk.txt"},
            CasoFalso{"NonAsciiName", false, {{"maçã.txt", A}}, "MAÇÃ.TXT", "maçã.txt"},
            // A stray byte upper-cases to U+FFFD, on both sides of the comparison.
            CasoFalso{
                "InvalidUtf8Name", false, {{"x\xff.txt", A}}, "X\xEF\xBF\xBD.TXT", "x\xff.txt"},
            // "." and ".." are components like any other, found as written.
            CasoFalso{"DotsAndDoubledSeparatorsStayAsWritten",
                      false,
                      {{".", D},
                       {"./dir", D},
                       {"./dir//sub", D},
                       {"./dir//sub/.", D},
                       {"./dir//sub/./..", D},
                       {"./dir//sub/./../f.txt", A}},
                      "./DIR//SUB/./../F.TXT",
                      "./dir//sub/./../f.txt"},
            // Ties: the first in byte order of the names, whatever the
            // listing's order. "Abc" < "aBc" < "abC".
            CasoFalso{"TieGoesToTheFirstInByteOrder",
                      false,
                      {{"aBc", A}, {"Abc", A}, {"abC", A}},
                      "ABC",
                      "Abc"},
            CasoFalso{"TieBetweenFoldersThatBothLeadToTheFile",
                      false,
                      {{"pasta", D}, {"Pasta", D}, {"pasta/f.txt", A}, {"Pasta/f.txt", A}},
                      "PASTA/F.TXT",
                      "Pasta/f.txt"},
            // Bytes compare as unsigned: "s" (73) comes before "ſ" (C5 BF).
            CasoFalso{"TieInUnsignedByteOrder",
                      false,
                      {{"ſaco.txt", A}, {"saco.txt", A}},
                      "SACO.TXT",
                      "saco.txt"},
            CasoFalso{"FileUsedAsAFolderGivesWay",
                      false,
                      {{"Dir", A}, {"dir", D}, {"dir/sub", D}, {"dir/sub/f.txt", A}},
                      "DIR/SUB/F.TXT",
                      "dir/sub/f.txt"},
            CasoFalso{"FolderWithoutTheRestGivesWay",
                      false,
                      {{"A", D}, {"a", D}, {"a/f.txt", A}},
                      "A/F.TXT",
                      "a/f.txt"},
            CasoFalso{"LaterFolderLeadsToTheFile",
                      false,
                      {{"DADOS", D},
                       {"Dados", D},
                       {"Dados/x", D},
                       {"dados", D},
                       {"dados/x", D},
                       {"dados/x/f.txt", A}},
                      "DADOS/X/F.TXT",
                      "dados/x/f.txt"},
            CasoFalso{"FinalFolderGivesWayToAFile",
                      false,
                      {{"NOTA.TXT", D}, {"Nota.txt", A}},
                      "NOTA.TXT",
                      "Nota.txt"},
            CasoFalso{"RefusedEntryGivesWay", false, {{"x", R}, {"X", A}}, "X", "X"},
            CasoFalso{"RefusedFirstChoiceStandsWhenNothingIsFound",
                      false,
                      {{"LACO", R}, {"laco", R}},
                      "LACO",
                      "LACO"},
            // The first choices are the first in byte order too: "Dir" < "dir".
            CasoFalso{"FirstChoicesStandWhenNothingIsFound",
                      false,
                      {{"Dir", A}, {"dir", D}},
                      "DIR/SUB/F.TXT",
                      "Dir/SUB/F.TXT"},
            CasoFalso{
                "MissingFolderKeptAsWritten", false, {{"dir", D}}, "DIR/NADA/X", "dir/NADA/X"},
            CasoFalso{"TrailingSeparatorKeepsAFolder", false, {{"pasta", D}}, "PASTA/", "pasta/"},
            CasoFalso{"DriveAndBackslashes",
                      true,
                      {{"C:\\Pasta", D}, {"C:\\Pasta/sınav.txt", A}},
                      "C:\\PASTA/SINAV.TXT",
                      "C:\\Pasta/sınav.txt"},
            CasoFalso{"DriveRelative",
                      true,
                      {{"C:pasta", D}, {"C:pasta\\sınav.txt", A}},
                      "C:PASTA\\SINAV.TXT",
                      "C:pasta\\sınav.txt"},
            CasoFalso{"ShareKeptAsWritten",
                      true,
                      {{"\\\\SERVIDOR\\DADOS\\sınav.txt", A}},
                      "\\\\SERVIDOR\\DADOS\\SINAV.TXT",
                      "\\\\SERVIDOR\\DADOS\\sınav.txt"},
            CasoFalso{"LongFormWithDrive",
                      true,
                      {{"\\\\?\\C:\\Pasta", D}, {"\\\\?\\C:\\Pasta\\λογος.txt", A}},
                      "\\\\?\\C:\\PASTA\\ΛΟΓΟΣ.TXT",
                      "\\\\?\\C:\\Pasta\\λογος.txt"},
            CasoFalso{"LongFormWithShare",
                      true,
                      {{"\\\\?\\UNC\\S\\D\\ſaco.txt", A}},
                      "\\\\?\\UNC\\S\\D\\SACO.TXT",
                      "\\\\?\\UNC\\S\\D\\ſaco.txt"},
            CasoFalso{"RootOnly", true, {}, "C:\\", "C:\\"}),
        testing::Values(Ordem::bytes, Ordem::invertida, Ordem::embaralhada)),
    [](const auto &info) {
      return std::string(std::get<0>(info.param).nome) + "_" +
             nome_da_ordem(std::get<1>(info.param));
    });

// Every level holds "a" and "A", each leading back to a folder with both, so
// the choices double at each level: the search must stop at its bounds and
// let the first choices stand.
TEST(ResolveLimite, CaseVariantsAtEveryLevelCannotMakeItSlow) {
  int consultas = 0, listagens = 0;
  HospedeiroDeTeste h;
  auto so_as = [](std::string_view c) {
    return std::all_of(c.begin(), c.end(), [](char x) { return x == 'a' || x == 'A' || x == '/'; });
  };
  h.ao_consultar = [&](std::string_view c) {
    ++consultas;
    return so_as(c) ? Entrada::diretorio : Entrada::inexistente;
  };
  h.ao_listar = [&](std::string_view d, const std::function<void(std::string_view)> &cada) {
    ++listagens;
    if (!so_as(d))
      return false;
    cada("A");
    cada("a");
    return true;
  };
  h.ao_pedir_raiz = [](std::string_view) { return std::size_t(0); };
  h.ao_separar = [](char c) { return c == '/'; };
  std::string busca;
  for (int i = 0; i < 30; ++i)
    busca += "A/";
  busca += "F.TXT";
  EXPECT_EQ(resolve_caixa(busca, h).nome, busca);
  EXPECT_LE(consultas, limite_consultas);
  EXPECT_LE(listagens, limite_listagens);
  EXPECT_GT(consultas + listagens, 100); // it did search
}

} // namespace
