// The case-insensitive lookup, on small directory trees made per test.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "resolve_caixa.h"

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
    return resolve_caixa(raiz.string() + "/" + relativo);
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
  const std::string achado = resolve_caixa("REL/ARQ.TXT");
  const std::string ponto = resolve_caixa("./REL/ARQ.TXT");
  fs::current_path(antes);
  EXPECT_EQ(achado, "Rel/Arq.txt");
  EXPECT_EQ(ponto, "./Rel/Arq.txt");
}

TEST(ResolveSemArvore, EmptyPathStaysEmpty) { EXPECT_EQ(resolve_caixa(""), ""); }
