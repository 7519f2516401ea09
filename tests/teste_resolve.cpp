// The case-insensitive lookup, on small directory trees made per test.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "carga/resolve_caixa.h"
#include "hospedeiro_de_teste.h"

namespace fs = std::filesystem;

namespace {

class Resolve : public testing::Test {
protected:
  void SetUp() override {
    char modelo[] = "/tmp/quorvex-resolve-XXXXXX";
    ASSERT_NE(mkdtemp(modelo), nullptr);
    raiz = modelo;
  }
  void TearDown() override { fs::remove_all(raiz); }

  void cria(const std::string &relativo) {
    const fs::path p = raiz / relativo;
    if (relativo.back() == '/') {
      fs::create_directories(p);
    } else {
      fs::create_directories(p.parent_path());
      std::ofstream(p) << relativo;
    }
  }
  std::string r(const std::string &relativo) {
    return resolve_caixa(raiz.string() + "/" + relativo).nome;
  }
  std::string em(const std::string &relativo) { return raiz.string() + "/" + relativo; }

  fs::path raiz;
};

} // namespace

TEST_F(Resolve, ExactNameIsKeptEvenWhenOthersMatch) {
  cria("ABC.TXT");
  cria("abc.txt");
  EXPECT_EQ(r("ABC.TXT"), em("ABC.TXT"));
}

TEST_F(Resolve, MixedCaseNamesAreFoundComponentByComponent) {
  cria("Pasta/Sub/Zilk.txt");
  EXPECT_EQ(r("PASTA/SUB/ZILK.TXT"), em("Pasta/Sub/Zilk.txt"));
}

TEST_F(Resolve, SeveralMatchesPickTheFirstInByteOrder) {
  cria("aBc");
  cria("Abc");
  cria("abC");
  EXPECT_EQ(r("ABC"), em("Abc"));
}

TEST_F(Resolve, SlashesDotsAndDotDotStayAsWritten) {
  cria("dir/sub/");
  cria("dir/f.txt");
  EXPECT_EQ(r("DIR//SUB/./../F.TXT"), em("dir//sub/./../f.txt"));
  EXPECT_EQ(r("DIR/SUB/"), em("dir/sub/"));
}

TEST_F(Resolve, MissingComponentsAreKeptSoTheHostReportsThem) {
  cria("dir/");
  EXPECT_EQ(r("DIR/NADA/X"), em("dir/NADA/X"));
}

TEST_F(Resolve, SymbolicLinksAreFollowed) {
  cria("alvo/Dentro.txt");
  fs::create_directory_symlink(raiz / "alvo", raiz / "Atalho");
  EXPECT_EQ(r("ATALHO/DENTRO.TXT"), em("Atalho/Dentro.txt"));
}

TEST_F(Resolve, NonAsciiAndInvalidUtf8Names) {
  cria("maçã.txt");
  cria("x\xff.txt");
  EXPECT_EQ(r("MAÇÃ.TXT"), em("maçã.txt"));
  // A stray byte upper-cases to U+FFFD, on both sides of the comparison.
  EXPECT_EQ(r("X\xEF\xBF\xBD.TXT"), em("x\xff.txt"));
}

TEST_F(Resolve, RelativePathsResolveFromTheWorkingDirectory) {
  cria("Rel/Arq.txt");
  const fs::path antes = fs::current_path();
  fs::current_path(raiz);
  const std::string achado = resolve_caixa("REL/ARQ.TXT").nome;
  const std::string ponto = resolve_caixa("./REL/ARQ.TXT").nome;
  fs::current_path(antes);
  EXPECT_EQ(achado, "Rel/Arq.txt");
  EXPECT_EQ(ponto, "./Rel/Arq.txt");
}

TEST(ResolveSemArvore, EmptyPathStaysEmpty) { EXPECT_EQ(resolve_caixa("").nome, ""); }

// ---- The rule over a made-up host --------------------------------------------

namespace {

// A host whose entries are given as whole paths, spelt exactly as the lookup
// will ask for them; it matches names byte for byte and counts its calls.
struct HostFalso {
  std::map<std::string, Entrada> entradas;
  int consultas = 0, listagens = 0;
  bool estilo_windows = false;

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
      for (const auto &[k, e] : entradas) {
        if (k.size() <= d.size() || k.compare(0, d.size(), d) != 0)
          continue;
        const std::string nome = k.substr(d.size());
        if (std::none_of(nome.begin(), nome.end(), [this](char c) { return sep(c); }))
          cada(nome);
      }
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
};

struct CasoFalso {
  const char *nome;
  bool estilo_windows;
  std::vector<std::pair<std::string, Entrada>> entradas;
  std::string busca, esperado;
};

void PrintTo(const CasoFalso &c, std::ostream *os) { *os << c.nome; }

constexpr Entrada D = Entrada::diretorio, A = Entrada::outra, R = Entrada::recusada;

class ResolveFalso : public testing::TestWithParam<CasoFalso> {};

TEST_P(ResolveFalso, FindsTheFile) {
  HostFalso f;
  f.estilo_windows = GetParam().estilo_windows;
  for (const auto &[k, e] : GetParam().entradas)
    f.entradas[k] = e;
  HospedeiroDeTeste h;
  f.prepara(h);
  EXPECT_EQ(resolve_caixa(GetParam().busca, h).nome, GetParam().esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, ResolveFalso,
    testing::Values(
        CasoFalso{"FileAsWrittenCostsOneQuery", false, {{"A.TXT", A}}, "A.TXT", "A.TXT"},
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
        CasoFalso{"FirstChoicesStandWhenNothingIsFound",
                  false,
                  {{"Dir", A}, {"dir", D}},
                  "DIR/SUB/F.TXT",
                  "Dir/SUB/F.TXT"},
        CasoFalso{"MissingFolderKeptAsWritten", false, {{"dir", D}}, "DIR/NADA/X", "dir/NADA/X"},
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
    [](const auto &info) { return std::string(info.param.nome); });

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
