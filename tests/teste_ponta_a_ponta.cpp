// End-to-end table: runs the built program on small fixtures and compares the
// exact bytes of standard error, standard output, both streams on one pipe
// (which proves the order of the writes) and the exit status.
//
// QUORVEX_EXE names the program (default: the one built beside this test);
// QUORVEX_LANCADOR is a launcher prefix such as "wine". Under a launcher the
// host's error sentences are the other system's, so they are compared by form.
#include "comum.h"
#include "executor.h"

#include <cerrno>
#include <fstream>

namespace {

using ::PrintTo;

// ---- The table ------------------------------------------------------------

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

// Five folders of 61 characters, each with a dotless i, then a file name
// with one.
std::string caminho_longo_unicode() {
  std::string c;
  for (char n = '1'; n <= '5'; ++n)
    c += "Pasta" + std::string(54, 'x') + "ı" + n + "/";
  return c + "sınav.txt";
}

const std::string utf16_melancia = std::string("m\0e\0l\0a\0n\0c\0i\0a\0", 16);

std::vector<Caso> casos() {
  return {
      {"TypicalRun",
       arquivo("zilk.txt", "melancia doce\nmelancia\r\nmelancia"),
       {"zilk.txt", "melancia"},
       achou("zilk.txt", "melancia", "3"),
       3},
      {"NoArguments", nullptr, {}, erro_argumentos(), 0},
      {"OneArgument", nullptr, {"zilk.txt"}, erro_argumentos(), 0},
      {"ThreeArguments",
       arquivo("zilk.txt", "melancia"),
       {"zilk.txt", "melancia", "x"},
       erro_argumentos(),
       0},
      {"NoOccurrence",
       arquivo("a.txt", "abacaxi"),
       {"a.txt", "melancia"},
       achou("a.txt", "melancia", "0"),
       0},
      {"NonOverlappingEven",
       arquivo("a.txt", "aaaa"),
       {"a.txt", "aa"},
       achou("a.txt", "aa", "2"),
       2},
      {"NonOverlappingOdd", arquivo("a.txt", "aaa"), {"a.txt", "aa"}, achou("a.txt", "aa", "1"), 1},
      {"CaseSensitive",
       arquivo("a.txt", "MELANCIA Melancia"),
       {"a.txt", "melancia"},
       achou("a.txt", "melancia", "0"),
       0},
      {"SpansLineEnds",
       arquivo("a.txt", "fim\r\ninicio fim\r\ninicio"),
       {"a.txt", "fim\r\ninicio"},
       achou("a.txt", "fim\r\ninicio", "2"),
       2},
      {"NulBytesAreOrdinary",
       arquivo("a.txt", std::string("ab\0ab\0\0ab", 10)),
       {"a.txt", "ab"},
       achou("a.txt", "ab", "3"),
       3},
      {"ByteOrderMarkKept",
       arquivo("a.txt", "\xEF\xBB\xBFmelancia"),
       {"a.txt", "\xEF\xBB\xBFmel"},
       achou("a.txt", "\xEF\xBB\xBFmel", "1"),
       1},
      {"WordWithSpaces",
       arquivo("a.txt", "suco de melancia, suco de uva"),
       {"a.txt", "suco de"},
       achou("a.txt", "suco de", "2"),
       2},
      // Spaces around the word are part of it, the way to count a whole
      // word: "de" alone would also count the one inside "cidade".
      {"WordWithSurroundingSpacesUsedAsTyped",
       arquivo("a.txt", "suco de uva, doce de leite, cidade"),
       {"a.txt", " de "},
       achou("a.txt", " de ", "2"),
       2},
      {"EmptyWordCountsCharactersPlusOne",
       arquivo("a.txt", "abcde"),
       {"a.txt", ""},
       achou("a.txt", "", "6"),
       6},
      {"EmptyWordCountsStrayBytesOneEach",
       arquivo("a.txt", "ç\xE2\x82\x41"),
       {"a.txt", ""},
       achou("a.txt", "", "5"),
       5},
      {"EmptyFile", arquivo("a.txt", ""), {"a.txt", "x"}, achou("a.txt", "x", "0"), 0},
      {"EmptyWordOnEmptyFile", arquivo("a.txt", ""), {"a.txt", ""}, achou("a.txt", "", "1"), 1},
      {"Utf8WordInUtf8File",
       arquivo("a.txt", "ação, reação e inação"),
       {"a.txt", "ção"},
       achou("a.txt", "ção", "3"),
       3},
      {"Utf8WordInLatin1File",
       arquivo("a.txt", "a\xE7\xE3o"),
       {"a.txt", "ção"},
       achou("a.txt", "ção", "0"),
       0},
      {"AsciiWordInUtf16File",
       arquivo("a.txt", "\xFF\xFE" + utf16_melancia),
       {"a.txt", "melancia"},
       achou("a.txt", "melancia", "0"),
       0},
      {"StatusCarriesLowBits",
       arquivo("a.txt", std::string(300, 'x')),
       {"a.txt", "x"},
       achou("a.txt", "x", "300"),
       300},
      // 259 is also Windows' "still running" code: the status is still the
      // count, whose low 8 bits a POSIX parent (and Wine's launcher) sees.
      // A batch file's cmd may show it as 0 (tests/wine/contagem.bat).
      {"StatusOfACountOf259",
       arquivo("a.txt", std::string(259, 'z')),
       {"a.txt", "z"},
       achou("a.txt", "z", "259"),
       259},
      {"MissingFile",
       nullptr,
       {"nada.txt", "x"},
       junta(eco("nada.txt", "x"),
             {nao_encontrado("NADA.TXT"), falha("open", "NADA.TXT", ENOENT), resultado("0", "x")}),
       0},
      {"EmptyWordOnMissingFile",
       nullptr,
       {"nada.txt", ""},
       junta(eco("nada.txt", ""),
             {nao_encontrado("NADA.TXT"), falha("open", "NADA.TXT", ENOENT), resultado("1", "")}),
       1},
      {"Directory",
       [](const fs::path &d) { fs::create_directory(d / "pasta"); },
       {"pasta", "x"},
       junta(eco("pasta", "x"),
             {nao_encontrado("PASTA"), falha("read", "PASTA", EISDIR), resultado("0", "x")}),
       0},
      {"EmptyPath",
       nullptr,
       {"", "x"},
       junta(eco("", "x"), {nao_encontrado(""), falha("open", "", ENOENT), resultado("0", "x")}),
       0},
      {"WhiteSpaceOnlyPath",
       nullptr,
       {" \t ", "x"},
       junta(eco(" \t ", "x"),
             {nao_encontrado(""), falha("open", "", ENOENT), resultado("0", "x")}),
       0},
      {"LookupPathIsTrimmedUpperCase",
       nullptr,
       {"  sub/nada.txt\t", "x"},
       junta(eco("  sub/nada.txt\t", "x"),
             {nao_encontrado("SUB/NADA.TXT"), falha("open", "SUB/NADA.TXT", ENOENT),
              resultado("0", "x")}),
       0},
      {"SurroundingSpacesEchoedButTrimmed",
       arquivo("Zilk.Txt", "melancia"),
       {" zilk.txt ", "melancia"},
       achou(" zilk.txt ", "melancia", "1"),
       1},
      {"AnyMixOfCasesFindsTheFile",
       arquivo("DaDos.TxT", "uva uva"),
       {"dados.txt", "uva"},
       achou("dados.txt", "uva", "2"),
       2},
      {"NonAsciiFileName",
       arquivo("maçã.txt", "pera pera"),
       {"maçã.txt", "pera"},
       achou("maçã.txt", "pera", "2"),
       2},
      {"InvalidUtf8FileName",
       arquivo("x\xFF.txt", "pera"),
       {"x\xFF.txt", "pera"},
       achou("x\xFF.txt", "pera", "1"),
       1,
       true},
      // Letters the tool upper-cases but a case table may not: Windows's
      // has no entry for ı, ς, µ, ſ, ǅ, letters outside the BMP, Georgian
      // or Cherokee, so the directory must be listed.
      {"DotlessI",
       arquivo("sınav.txt", "fim fim"),
       {"sınav.txt", "fim"},
       achou("sınav.txt", "fim", "2"),
       2},
      {"FinalSigma",
       arquivo("λογος.txt", "fim"),
       {"λογος.txt", "fim"},
       achou("λογος.txt", "fim", "1"),
       1},
      {"MicroSign", arquivo("µf.txt", "fim"), {"µf.txt", "fim"}, achou("µf.txt", "fim", "1"), 1},
      {"LongS", arquivo("ſaco.txt", "fim"), {"ſaco.txt", "fim"}, achou("ſaco.txt", "fim", "1"), 1},
      {"TitleCaseDz",
       arquivo("ǅemal.txt", "fim"),
       {"ǅemal.txt", "fim"},
       achou("ǅemal.txt", "fim", "1"),
       1},
      {"LetterOutsideTheBmp",
       arquivo("𐐨𐐯.txt", "fim"),
       {"𐐨𐐯.txt", "fim"},
       achou("𐐨𐐯.txt", "fim", "1"),
       1},
      {"Georgian", arquivo("ანა.txt", "fim"), {"ანა.txt", "fim"}, achou("ანა.txt", "fim", "1"), 1},
      {"Cherokee",
       arquivo("ꭰꭱ.txt", "fim"),
       {"ꭰꭱ.txt", "fim"},
       achou("ꭰꭱ.txt", "fim", "1"),
       1},
      {"MixedCaseFoldersOnTheWay",
       [](const fs::path &d) {
         fs::create_directories(d / "Pasta" / "Sınav");
         escreve_arquivo(d / "Pasta" / "Sınav" / "λογος.txt", "fim fim fim");
       },
       {"pasta/sınav/λογος.txt", "fim"},
       achou("pasta/sınav/λογος.txt", "fim", "3"),
       3},
      // Both upper-case to SINAV.TXT, which is all the loader sees: the
      // host's own match comes first on Windows, and on POSIX "sinav.txt"
      // comes first in byte order, so both hosts read the same file.
      {"DottedAndDotlessI",
       [](const fs::path &d) {
         escreve_arquivo(d / "sınav.txt", "fim");
         escreve_arquivo(d / "sinav.txt", "fim fim");
       },
       {"sınav.txt", "fim"},
       achou("sınav.txt", "fim", "2"),
       2},
      // Over 260 characters: every name the lookup hands Windows must be in
      // its long form.
      {"LongPathOfListedFolders",
       [](const fs::path &d) {
         const fs::path p = d / caminho_longo_unicode();
         fs::create_directories(p.parent_path());
         escreve_arquivo(p, "fim fim");
       },
       {caminho_longo_unicode(), "fim"},
       achou(caminho_longo_unicode(), "fim", "2"),
       2},
      {"ThroughAFile",
       arquivo("arq", "x"),
       {"arq/x", "x"},
       junta(eco("arq/x", "x"),
             {nao_encontrado("ARQ/X"), falha("open", "ARQ/X", ENOTDIR), resultado("0", "x")}),
       0,
       true},
  };
}

class PontaAPonta : public ComDiretorio, public testing::WithParamInterface<Caso> {};

TEST_P(PontaAPonta, BytesAndStatus) {
  const Caso &c = GetParam();
  if (c.so_posix && sob_lancador())
    GTEST_SKIP() << "only meaningful on a POSIX host";
  if (c.prepara)
    c.prepara(dir);
  confere_execucao(dir, c.argumentos, c.esperado, c.contagem);
}

INSTANTIATE_TEST_SUITE_P(Table, PontaAPonta, testing::ValuesIn(casos()), nome_do_caso<Caso>);

} // namespace

namespace {

// The same lookup whatever form the path takes; under Wine the drive forms
// too (its drive Z: is the Unix root). The root part is kept as written.
TEST_F(ComDiretorio, PathFormsFindListedNames) {
  fs::create_directories(dir / "Pasta");
  escreve_arquivo(dir / "Pasta" / "sınav.txt", "fim fim");
  std::vector<std::string> formas = {"pasta/sınav.txt", dir.string() + "/pasta/sınav.txt",
                                     "./pasta/../pasta//sınav.txt"};
  if (sob_lancador()) {
    std::string janelas = "Z:" + dir.string();
    for (char &c : janelas)
      if (c == '/')
        c = '\\';
    formas.push_back(janelas + "\\pasta\\sınav.txt");
    formas.push_back("z:pasta\\sınav.txt");
    formas.push_back("\\\\?\\" + janelas + "\\pasta\\sınav.txt");
    formas.push_back(".\\pasta/sınav.txt");
  }
  for (const std::string &f : formas) {
    SCOPED_TRACE(f);
    confere_execucao(dir, {f, "fim"}, achou(f, "fim", "2"), 2);
  }
}

} // namespace

namespace {

// A file past the size from which the loader reads parts at once: the count
// must be the same as for a file read whole by one thread. The words run
// across every part boundary, since 15 does not divide 2 MiB.
TEST_F(ComDiretorio, FileReadInPartsGivesTheWholeCount) {
  const std::string linha = "melancia e uva ";
  const std::size_t vezes = (std::size_t(150) << 20) / linha.size();
  {
    std::string bloco;
    for (int i = 0; i < 4096; ++i)
      bloco += linha;
    std::ofstream f(dir / "grande.txt", std::ios::binary);
    for (std::size_t feitas = 0; feitas < vezes; feitas += 4096)
      f.write(bloco.data(),
              std::streamsize(std::min<std::size_t>(4096, vezes - feitas) * linha.size()));
  }
  ASSERT_EQ(fs::file_size(dir / "grande.txt"), vezes * linha.size());
  confere_execucao(dir, {"grande.txt", "melancia"},
                   achou("grande.txt", "melancia", std::to_string(vezes)), vezes);
}

} // namespace
