// Counting in parts as the bytes stream by: whatever the cuts between parts
// and the sizes of the pieces each part is read in, the total must be the
// one-pass count of an independent reference. The words cover each way
// occurrences meet at a join: no border (they cannot overlap), a border (the
// greedy chain depends on where the previous part's chain ended), and the
// empty word (characters, where a multi-byte or broken sequence can straddle
// a join or a buffer's end).
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comum.h"
#include "contador/partes.h"
#include "contador/rastro.h"
#include "leitura_em_memoria.h"
#include "referencia.h"

namespace {

using namespace std::literals;
using ::PrintTo;

std::string repete(std::string_view s, std::size_t n) {
  std::string r;
  for (std::size_t i = 0; i < n; ++i)
    r += s;
  return r;
}

struct Caso {
  std::string nome;
  std::string texto;
  std::string palavra;
  std::vector<std::size_t> cortes;
  std::size_t buffer;
  std::size_t alem; // how far the parts' heads reach past m-1 bytes
  int recontagens;  // parts the join must count again; -1: any
};

class Juncoes : public testing::TestWithParam<Caso> {};

TEST_P(Juncoes, MatchTheOnePassCount) {
  const Caso &c = GetParam();
  const PalavraPreparada palavra(c.palavra, hospedeiro_nativo());
  const Simulacao s = conta_em_memoria(palavra, c.texto, c.cortes, c.buffer, c.alem);
  EXPECT_EQ(s.total, ocorrencias_ingenuas(c.texto, c.palavra));
  if (c.recontagens >= 0) {
    EXPECT_EQ(s.recontagens, c.recontagens);
  }
}

const std::string xs = repete("x", 100);
const std::string as = repete("a", 400);
const std::string a500b = repete("a", 500) + "b" + repete("a", 500);

INSTANTIATE_TEST_SUITE_P(
    Tabela, Juncoes,
    testing::Values(
        // A word without a border crossing a cut, and buffer ends.
        Caso{"NoBorderAcrossCut", xs + "abc" + xs, "abc", {101}, 2, 8, 0},
        Caso{"NoBorderAcrossEveryBuffer", repete("abcd", 50), "abcd", {97, 150}, 3, 8, 0},
        Caso{"OneByteAtEveryCut", repete("ab", 40), "a", {1, 2, 3, 40, 41}, 1, 8, 0},
        // With a border: the true chain enters the part one byte in, the
        // part's own chain took a match there, and both meet in the head.
        Caso{"BorderChainsMeetInHead", "xxxabababxx" + xs, "aba", {4}, 5, 8, 0},
        // Periodic text: with an odd cut the chains never meet in the head.
        // A part that repeats with the word's period throughout is counted
        // from the true entry by arithmetic; one whose leading run ends in
        // a glitch is followed by arithmetic to the glitch and through the
        // bytes kept after it, where the chains meet; only where they do
        // not meet there either is it counted again from the true entry.
        Caso{"PeriodicOddCutCountedByStride", as, "aa", {201}, 16, 8, 0},
        Caso{"PeriodicWithABreakJoinedThroughItsRun", as + "b", "aa", {201}, 16, 8, 0},
        Caso{"GlitchJustBeforeEveryPartEnd",
             repete(repete("a", 98) + "ba", 5) + repete("a", 60),
             "aa",
             {100, 200, 300, 400, 500},
             16,
             8,
             0},
        Caso{"RunEndsInTheLastBytes", as + "b" + "a", "aa", {201}, 16, 8, 0},
        Caso{"RunEndsJustPastTheHead",
             repete("a", 220) + "ca" + repete("a", 50),
             "aa",
             {1},
             7,
             8,
             0},
        Caso{"PhaseShiftChainsMeetAfterTheGlitch",
             repete("ab", 200) + "b" + repete("ab", 200),
             "aba",
             {201},
             16,
             8,
             0},
        Caso{"PhaseShiftChainsMeetLater",
             repete("ab", 200) + "b" + repete("ab", 9) + "c" + repete("ab", 200),
             "aba",
             {201},
             16,
             8,
             0},
        Caso{"RunOfALongerPeriod",
             repete("aab", 150) + "c" + repete("aab", 40),
             "aabaa",
             {2, 301},
             16,
             8,
             -1},
        Caso{
            "PeriodicBreakInTheHeadChainsMeet", repete("a", 205) + "b" + as, "aa", {201}, 16, 8, 0},
        Caso{"PeriodicLongWordByStride", repete("abc", 300) + "a", "abcabca", {301, 602}, 32, 8, 0},
        Caso{"PeriodicEvenCutNeedsNothing", as, "aa", {200}, 16, 8, 0},
        Caso{"PeriodicManyCuts", as, "aa", {51, 101, 150, 203, 300}, 7, 8, -1},
        Caso{"PeriodicThreeLetters", repete("abc", 200), "abcab", {101, 302}, 9, 8, -1},
        Caso{"LongBorderedWordAcrossCut",
             repete("a", 600) + "b" + repete("a", 1600) + "b" + as,
             a500b,
             {550, 1100, 1700},
             64,
             8,
             -1},
        Caso{"CommonFirstAndLastBytes", repete("e de e de ", 60), "e de e", {103, 251}, 11, 8, -1},
        // A head too short for the run's first match, and the run ends
        // in the part's last byte: nothing but a second read will do.
        Caso{"ReadAgainWhenNothingElseServes", repete("a", 499) + "b", "aaa", {250}, 16, 0, 1},
        Caso{"HeadLongerThanEveryPart", repete("ab", 50), "abab", {10, 20, 30}, 4, 1000, 0},
        // The empty word: sequences cut by the join and by the buffer.
        Caso{"EmptyWordSequencesAcrossCuts",
             repete("a\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80"s, 20),
             "",
             {2, 5, 9, 33, 34, 35},
             1,
             8,
             0},
        Caso{"EmptyWordBrokenSequences",
             repete("\xF0\x9F\x98\x80\x80\x80\xC3\xE2\x82"s, 30),
             "",
             {1, 2, 3, 4, 50, 101},
             2,
             8,
             0}),
    nome_do_caso<Caso>);

// The arithmetic join runs on the texts it exists for: a part the true
// chain enters where the part's own chain does not meet it within the head,
// but which repeats with the word's period throughout, or up to a glitch
// with the window after it. There it joins each such part without reading a
// byte again; where the chains meet in the head, or the word has no border,
// or the word is empty, it must not run.
struct CasoAritmetica {
  std::string nome;
  std::string texto;
  std::string palavra;
  std::vector<std::size_t> cortes;
  uint64_t aritmeticas; // parts the rule joins by arithmetic
};

class JuncaoAritmetica : public testing::TestWithParam<CasoAritmetica> {};

TEST_P(JuncaoAritmetica, RunsOnPeriodicPartsOnly) {
  if (!rastro_ligado)
    GTEST_SKIP() << "this build keeps no counters of the paths taken";
  const CasoAritmetica &c = GetParam();
  const PalavraPreparada palavra(c.palavra, hospedeiro_nativo());
  const uint64_t antes = rastro::de(Atalho::juncao_aritmetica);
  const Simulacao s = conta_em_memoria(palavra, c.texto, c.cortes, 16, 8);
  EXPECT_EQ(rastro::de(Atalho::juncao_aritmetica) - antes, c.aritmeticas);
  EXPECT_EQ(s.total, ocorrencias_ingenuas(c.texto, c.palavra));
  EXPECT_EQ(s.recontagens, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, JuncaoAritmetica,
    testing::Values(CasoAritmetica{"PeriodicThroughout", as, "aa", {201}, 1},
                    CasoAritmetica{
                        "PeriodicThroughoutEveryOddCut", as, "aa", {51, 101, 151, 251, 351}, 5},
                    CasoAritmetica{"PeriodicOfPeriodTwo", repete("ab", 300), "aba", {201, 401}, 2},
                    CasoAritmetica{"RunEndedByAGlitch", as + "b", "aa", {201}, 1},
                    CasoAritmetica{"GlitchBeforeEveryPartEnd",
                                   repete(repete("a", 98) + "ba", 5) + repete("a", 60),
                                   "aa",
                                   {100, 200, 300, 400, 500},
                                   5},
                    CasoAritmetica{"ChainsMeetInTheHead", as, "aa", {200}, 0},
                    CasoAritmetica{"ChainsMeetAfterAShortRun", "xxxabababxx" + xs, "aba", {4}, 0},
                    CasoAritmetica{"NoBorder", repete("ab", 300), "ab", {201, 401}, 0},
                    CasoAritmetica{"EmptyWord", as, "", {201}, 0},
                    CasoAritmetica{"ProseWithABorderedWord",
                                   repete("uma casa, a mesa e a sala. ", 40),
                                   "a a",
                                   {101, 503},
                                   0}),
    nome_do_caso<CasoAritmetica>);

// Every cut position in a short text, with buffers down to one byte: any
// place a sequence or a match can be split.
struct CasoCortes {
  std::string nome;
  std::string texto;
  std::vector<std::string> palavras;
};

class TodosOsCortes : public testing::TestWithParam<CasoCortes> {};

TEST_P(TodosOsCortes, AnyCutAnyBuffer) {
  const CasoCortes &c = GetParam();
  for (const std::string &w : c.palavras) {
    const PalavraPreparada palavra(w, hospedeiro_nativo());
    const int64_t esperado = ocorrencias_ingenuas(c.texto, w);
    for (std::size_t corte = 1; corte < c.texto.size(); ++corte)
      for (std::size_t buffer : {1, 2, 3, 5, 64})
        for (std::size_t alem : {0, 2, 64}) {
          const Simulacao s = conta_em_memoria(palavra, c.texto, {corte}, buffer, alem);
          ASSERT_EQ(s.total, esperado)
              << "word \"" << w << "\" cut " << corte << " buffer " << buffer << " head " << alem;
        }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, TodosOsCortes,
    testing::Values(
        CasoCortes{"TwoLetters", "aabaaababaabaaaabaaab", {"a", "aa", "ab", "aba", "aab", "baa"}},
        CasoCortes{"Periodic", repete("ab", 12), {"abab", "ababa", "bab", "ba"}},
        CasoCortes{"Utf8",
                   repete("\xC3\xA7\xC3\xA7x\xE2\x82\xAC\x80"s, 4),
                   {"", "\xC3\xA7\xC3\xA7"s, "\xA7\xC3"s, "\x80"s}},
        // Truncated, overlong, surrogate, too large and stray forms, each
        // cut at every place by a part and by buffers down to one byte.
        CasoCortes{"Utf8IllFormed",
                   "\xE1\x80x\xF0\x90\x80x\xF4\x8F\xBFx\xEF\xBFx\xE0\xA0x\xED\x9Fx"
                   "\xE0\x80\x80\xED\xA0\x80\xF4\x90\x80\x80\xF0\x8F\xBF\xBF\xC0\x80\xC1\xBF"
                   "\xF5\x80\xFF\xBF\x80\xC2\xE2\x82\xAC\xF0\x9F\x98\x80\xC3"s,
                   {""}}),
    nome_do_caso<CasoCortes>);

// A truncated sequence in long ASCII text, with a part's end and the
// buffers' ends around it: the part counted by the vector kernels (a failed
// quick run at the start, the stretch after it ending near the sequence)
// and the join must each keep every byte of it one character.
TEST(Utf8NasJuncoes, TruncatedSequencesAroundAPartEnd) {
  for (const std::string_view truncada :
       {"\xE1\x80"sv, "\xF0\x90\x80"sv, "\xF4\x8F\xBF"sv, "\xEF\xBF"sv, "\xE0\xA0"sv, "\xED\x9F"sv,
        "\xC3"sv, "\xE2\x82\xAC"sv, "\xED\xA0\x80"sv}) {
    const std::string texto = "\xE2\x82\xAC" + std::string(8192 - 3 - truncada.size(), 'a') +
                              std::string(truncada) + std::string(1100, 'a');
    const int64_t esperado = ocorrencias_ingenuas(texto, "");
    for (const Nivel nivel : {Nivel::escalar, Nivel::sse2, Nivel::avx2, Nivel::avx512}) {
      if (nivel > nivel_detectado())
        continue;
      const PalavraPreparada palavra("", hospedeiro_nativo(), nivel);
      for (std::size_t corte = 8192 - 5; corte <= 8192 + 3; ++corte)
        for (const std::size_t buffer : {64, 1000, 4096, 8192, 1 << 16}) {
          const Simulacao s = conta_em_memoria(palavra, texto, {corte}, buffer, 8);
          ASSERT_EQ(s.total, esperado) << testing::PrintToString(std::string(truncada)) << " level "
                                       << int(nivel) << " cut " << corte << " buffer " << buffer;
        }
    }
  }
}

// The pieces a part is read in need not fill its buffer (short reads): any
// mix of sizes gives the same count.
TEST(Pedacos, ShortReadsOfAnySize) {
  const std::string texto = repete("aab\xC3\xA7"s, 300);
  for (const std::string &w : {"aa"s, "aab"s, ""s, "ba\xC3"s}) {
    const PalavraPreparada palavra(w, hospedeiro_nativo());
    const Simulacao s = conta_em_memoria(palavra, texto, {333, 700}, 64, 4, {1, 7, 2, 64, 3});
    EXPECT_EQ(s.total, ocorrencias_ingenuas(texto, w)) << w;
  }
}

// Stretches that repeat with the word's period are counted by arithmetic
// rather than by the search (partes.cpp): buffers long enough for it, over
// periodic texts with and without a break, for words with a border, without
// one, that never occur, short and long, every phase of the text.
TEST(Periodicos, StretchesCountedByStride) {
  const std::string texto_de[] = {
      repete("a", 3000),
      repete("ab", 1500),
      repete("a", 1497) + "b" + repete("a", 1500),
      repete("abc", 700) + "x" + repete("abc", 300),
      repete("ab", 700) + "a" + repete("ab", 800),
      repete("abaab", 600),
  };
  const std::string palavras[] = {"aa",
                                  "aaa",
                                  "aab",
                                  "ab",
                                  "ba",
                                  "aba",
                                  "abab",
                                  "abc",
                                  "bca",
                                  "cab",
                                  "abaaba",
                                  repete("ab", 30) + "a",
                                  repete("abc", 20),
                                  repete("abaab", 9) + "aba"};
  for (const std::string &texto : texto_de)
    for (const std::string &w : palavras) {
      const PalavraPreparada palavra(w, hospedeiro_nativo());
      for (std::size_t inicio = 0; inicio < 4; ++inicio) {
        const std::string_view t = std::string_view(texto).substr(inicio);
        const int64_t esperado = ocorrencias_ingenuas(t, w);
        for (std::size_t buffer : {97, 640, 4096})
          for (const std::vector<std::size_t> &cortes :
               {std::vector<std::size_t>{}, std::vector<std::size_t>{1001, 2002}}) {
            const Simulacao s = conta_em_memoria(palavra, t, cortes, buffer, 64);
            ASSERT_EQ(s.total, esperado)
                << "word \"" << w << "\" text " << texto.substr(0, 12) << "... from " << inicio
                << " buffer " << buffer << " cuts " << cortes.size();
          }
      }
    }
}

// Parts that start in a long run of the word's periodic extension and leave
// it at a glitch (a foreign byte, or one of the word's own that shifts the
// phase), cut at random places, read in random buffers, with heads from
// none to long: the join follows the chains to the run's end by arithmetic
// and through the window after it, and must still give the one-pass count.
// Where the chains do meet in the window, no part is read twice.
TEST(Corridas, PartsThatLeaveARunAtAGlitch) {
  const std::string palavras[] = {"aa", "aaa", "aba", "abab", "  ", "    ", "aabaa", "abaaba"};
  std::mt19937_64 gerador(16180);
  for (int volta = 0; volta < 3000; ++volta) {
    const std::string &w = palavras[gerador() % std::size(palavras)];
    // A foreign byte restarts every chain at once: then no part is read
    // twice. One of the word's own bytes may keep chains apart for a while.
    const bool estranho = volta % 2 == 0;
    std::size_t p = 1;
    while (p < w.size() && w.substr(p) != w.substr(0, w.size() - p))
      ++p;
    std::string texto;
    while (texto.size() < 1500) {
      const std::size_t fase = gerador() % p, n = 1 + gerador() % 400;
      for (std::size_t i = 0; i < n; ++i)
        texto += w[(fase + i) % p];
      const std::string glitches = estranho ? "x" : w + "x";
      texto += glitches[gerador() % glitches.size()];
    }
    std::vector<std::size_t> cortes;
    for (std::size_t c = 1 + gerador() % 300; c < texto.size(); c += 1 + gerador() % 500)
      cortes.push_back(c);
    const std::size_t buffer = 1 + gerador() % 200, alem = gerador() % 3 ? 8 : gerador() % 40;
    const PalavraPreparada palavra(w, hospedeiro_nativo());
    const Simulacao s = conta_em_memoria(palavra, texto, cortes, buffer, alem);
    ASSERT_EQ(s.total, ocorrencias_ingenuas(texto, w))
        << "word \"" << w << "\", round " << volta << ", buffer " << buffer << ", head " << alem;
    // (A head or window shorter than the word may end before they meet.)
    if (estranho && alem >= w.size()) {
      ASSERT_EQ(s.recontagens, 0) << "word \"" << w << "\", round " << volta;
    }
  }
}

} // namespace

// Text that repeats itself with a gap between two matches, long enough that
// the kernels count stretches of it by arithmetic, cut into parts and read
// in buffers whose ends fall inside such stretches and inside matches: each
// part's count stops where its text ends, and the join adds the rest. At
// every level the processor has, the portable one included; a word of one
// repeated byte in (a^31 b) too, whose groups of blocks are counted as the
// one before.
TEST(Corridas, RepeatingTextCutInsideItsStretches) {
  const std::string a31b = std::string(31, 'a') + "b";
  const std::string_view casos[][2] = {{"aba", "ab"},     {"aba", "aab"},       {"abab", "ab"},
                                       {"abcda", "abcd"}, {"\r\n\r\n", "\r\n"}, {"aa", a31b}};
  for (const auto &[w, unidade] : casos) {
    std::string texto;
    while (texto.size() < 20000)
      texto += unidade;
    texto[7001] = 'x';
    texto[13000] = w[0];
    for (const Nivel nivel : {Nivel::escalar, Nivel::sse2, Nivel::avx2, Nivel::avx512}) {
      if (nivel > nivel_detectado())
        continue;
      const PalavraPreparada palavra(w, hospedeiro_nativo(), nivel);
      for (const std::size_t corte : {5000, 5001, 5002, 9999})
        for (const std::size_t buffer : {3000, 4097, 8192}) {
          const Simulacao s = conta_em_memoria(palavra, texto, {corte, corte + 6001}, buffer, 8);
          ASSERT_EQ(s.total, ocorrencias_ingenuas(texto, w))
              << "word \"" << w << "\" level " << int(nivel) << " cut " << corte << " buffer "
              << buffer;
        }
    }
  }
}
