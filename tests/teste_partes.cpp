// Counting a text that arrives in parts: whatever parts are reported, in
// whatever order, from however many threads, the total must be the one-pass
// count over the whole text. The words cover each way occurrences meet at a
// join: no border (they cannot overlap), a border (the greedy chain depends
// on where the previous part's chain ended), and the empty word (characters,
// where a multi-byte or broken sequence can straddle a join).
#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "comum.h"
#include "contador/contador.h"
#include "contador/partes.h"

namespace {

using namespace std::literals;
using ::PrintTo;

// A reported part: bytes [inicio, inicio + tamanho) of the text as read.
struct Faixa {
  std::size_t inicio;
  std::size_t tamanho;
};

// Words of every kind: without a border (one byte, several bytes, a
// multi-byte character), with a border, and the empty word.
const std::vector<std::string> palavras_de_teste = {
    "a",   "b",   "\x80"s,     "ab",         "ba",
    "aab", "abc", "\xC3\xA7"s, "a\xC3\xA7"s, "",
    "aa",  "aba", "abab",      "aabaa",      "\xC3\xA7\xC3\xA7"s};

// Reports `faixas` of `lido` in the order given, then totals over the first
// `final` bytes of it (the text may have shrunk after a part was read).
int64_t em_partes(std::string_view lido, std::string_view palavra, const std::vector<Faixa> &faixas,
                  std::size_t final) {
  ContagemEmPartes contagem(palavra);
  for (const Faixa &f : faixas)
    contagem.conta_parte(lido.substr(f.inicio, f.tamanho), f.inicio);
  return contagem.total(lido.substr(0, final));
}

// Parts at the given cut points, covering the whole text.
std::vector<Faixa> cortes(std::size_t n, std::vector<std::size_t> pontos) {
  pontos.push_back(n);
  std::vector<Faixa> faixas;
  std::size_t de = 0;
  for (std::size_t p : pontos) {
    faixas.push_back({de, p - de});
    de = p;
  }
  return faixas;
}

struct Caso {
  std::string nome;
  std::string texto;
  std::vector<std::string> palavras;
  std::vector<Faixa> faixas;
  std::size_t final = SIZE_MAX; // bytes of `texto` left when totalling
};

const std::string portugues = "e de e de e, a\xC3\xA7\xC3\xA3o e emo\xC3\xA7\xC3\xA3o de e"s;
const std::string a500 = std::string(500, 'a');
const std::string longo = [] {
  std::string s;
  for (int i = 0; i < 6; ++i)
    s += std::string(700 + 37 * i, 'a') + 'b';
  return s + a500 + 'b' + a500 + 'b' + a500;
}();
// Two-, three- and four-byte characters, then broken forms: a stray
// continuation byte, a truncated sequence, an overlong form, a surrogate and
// a code point past U+10FFFF, each decoding as one character per byte.
const std::string multibyte = "x\xC3\xA7y\xE2\x82\xACz\xF0\x9F\x98\x80w"s;
const std::string quebrado = "\x80q\xE2\x82r\xE0\x80\x80s\xED\xA0\x80t\xF4\x90\x80\x80u\xC3"s;

std::vector<Faixa> um_byte_cada(std::size_t n) {
  std::vector<Faixa> v;
  for (std::size_t i = 0; i < n; ++i)
    v.push_back({i, 1});
  return v;
}

std::vector<Caso> casos() {
  const std::vector<std::string> todas = palavras_de_teste;
  return {
      {"OverlapsAtOddCuts", "aaaaaaaaaaabababababa", todas, cortes(21, {1, 3, 4, 9, 10, 15, 18})},
      {"PortugueseWithBorderedWord",
       portugues,
       {"e de e", "e", "de", "", "\xC3\xA7\xC3\xA3o"},
       cortes(portugues.size(), {3, 5, 7, 14, 15, 27})},
      {"LongBorderedWord",
       longo,
       {a500 + "b" + a500, "ab", "ba", "aa"},
       cortes(longo.size(), {1, 700, 1200, 2500, 3000, 4601, 4650, 5000})},
      {"MultibyteSplitInsideEachCharacter", multibyte, todas, um_byte_cada(multibyte.size())},
      {"MultibyteCutAtEachByteOfTheFourByteForm", multibyte, todas,
       cortes(multibyte.size(), {8, 9, 10, 11})},
      {"BrokenUtf8OneBytePerPart", quebrado, todas, um_byte_cada(quebrado.size())},
      {"BrokenUtf8CutMidForms", quebrado, todas, cortes(quebrado.size(), {1, 4, 7, 12, 17, 18})},
      {"PartsInReverseOrder", multibyte + "abab", todas, {{13, 4}, {9, 4}, {6, 3}, {3, 3}, {0, 3}}},
      {"GapsLeftForTheEnd", multibyte + "aabaab", todas, {{2, 3}, {9, 2}, {15, 3}}},
      {"GapAtStartAndEnd", "aaaabaaaab", todas, {{3, 4}}},
      {"PartRunsPastTheShrunkText", multibyte + "aaaa", todas, cortes(17, {6, 12}), 14},
      {"PartStartsPastTheShrunkText", "abababab\xC3\xA7", todas, cortes(10, {5, 9}), 5},
      {"OverlappingParts",
       "aabaab\xE2\x82\xAC"
       "abaa",
       todas,
       {{0, 5}, {3, 6}, {4, 2}, {7, 3}, {9, 4}}},
      {"SamePartTwice",
       "abab\xC3\xA7"
       "aa",
       todas,
       {{2, 4}, {0, 2}, {2, 4}, {6, 1}}},
      {"OnePart", multibyte + "aab", todas, {{0, 16}}},
      {"NoParts", multibyte + "aab", todas, {}},
      {"EmptyPartsEverywhere",
       "ab\xC3\xA7"
       "ab",
       todas,
       {{0, 0}, {0, 2}, {2, 0}, {3, 0}, {2, 4}, {6, 0}}},
      {"EmptyText", "", todas, {{0, 0}}},
  };
}

class Partes : public testing::TestWithParam<Caso> {};

TEST_P(Partes, TotalEqualsOnePassCount) {
  const Caso &caso = GetParam();
  const std::size_t final = std::min(caso.final, caso.texto.size());
  const std::string_view inteiro = std::string_view(caso.texto).substr(0, final);
  for (const Faixa &f : caso.faixas)
    ASSERT_LE(f.inicio + f.tamanho, caso.texto.size()) << "the table reads past its own text";
  for (const std::string &palavra : caso.palavras)
    EXPECT_EQ(em_partes(caso.texto, palavra, caso.faixas, final),
              conta_ocorrencias(inteiro, palavra))
        << "word \"" << palavra << "\"";
}

INSTANTIATE_TEST_SUITE_P(Tabela, Partes, testing::ValuesIn(casos()), nome_do_caso<Caso>);

// Every way to cut short texts into consecutive parts, each set of cut
// points once: every straddle a join can make within these texts.
TEST(PartesExaustivo, EveryCutOfShortTexts) {
  const std::string textos[] = {"aabaabaa", "abababab", "\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80"s,
                                "a\x80\xE2\x82\xC3\xF4\x90\x80\x80"s, "e de e de"};
  for (const std::string &texto : textos)
    for (const std::string &palavra :
         std::vector<std::string>{"", "a", "aa", "ab", "aab", "aba", "e de", "\xE2\x82\xAC"s,
                                  "e de e", "\x80\x80"s, "\xC3"s})
      for (unsigned mascara = 0; mascara < 1u << (texto.size() - 1); ++mascara) {
        std::vector<std::size_t> pontos;
        for (std::size_t i = 1; i < texto.size(); ++i)
          if (mascara >> (i - 1) & 1)
            pontos.push_back(i);
        ASSERT_EQ(em_partes(texto, palavra, cortes(texto.size(), pontos), texto.size()),
                  conta_ocorrencias(texto, palavra))
            << "text \"" << texto << "\", word \"" << palavra << "\", cuts mask " << mascara;
      }
}

// A text over a small alphabet where matches, overlaps and straddling
// multi-byte characters abound.
std::string texto_aleatorio(std::mt19937 &gerador, std::size_t n) {
  static const std::string_view pedacos[] = {"a", "a", "b", "\xC3\xA7", "\x80", "\xE2\x82\xAC"};
  std::uniform_int_distribution<std::size_t> qual(0, std::size(pedacos) - 1);
  std::string s;
  while (s.size() < n)
    s += pedacos[qual(gerador)];
  return s;
}

// Random cuts, some parts dropped, the rest shuffled.
std::vector<Faixa> faixas_aleatorias(std::mt19937 &gerador, std::size_t n, std::size_t maior) {
  std::uniform_int_distribution<std::size_t> tamanho(0, maior);
  std::vector<Faixa> faixas;
  for (std::size_t de = 0; de < n;) {
    const std::size_t t = std::min(n - de, tamanho(gerador));
    if (gerador() % 8 != 0)
      faixas.push_back({de, t});
    de += t;
  }
  std::shuffle(faixas.begin(), faixas.end(), gerador);
  return faixas;
}

TEST(PartesAleatorias, RandomCutsOrderAndGaps) {
  std::mt19937 gerador(12);
  for (int rodada = 0; rodada < 400; ++rodada) {
    const std::string texto = texto_aleatorio(gerador, 1 + gerador() % 200);
    const auto faixas = faixas_aleatorias(gerador, texto.size(), 1 + gerador() % 12);
    for (const std::string &palavra : palavras_de_teste)
      ASSERT_EQ(em_partes(texto, palavra, faixas, texto.size()), conta_ocorrencias(texto, palavra))
          << "round " << rodada << ", word \"" << palavra << "\"";
  }
}

// Several threads report their parts at once; many small parts make the
// reports themselves collide.
TEST(PartesAoMesmoTempo, ConcurrentReportsFromSeveralThreads) {
  std::mt19937 gerador(7);
  const std::string texto = texto_aleatorio(gerador, 200000);
  const auto faixas = faixas_aleatorias(gerador, texto.size(), 64);
  constexpr unsigned linhas = 8;
  for (const std::string &palavra : palavras_de_teste) {
    ContagemEmPartes contagem(palavra);
    std::vector<std::thread> threads;
    for (unsigned l = 0; l < linhas; ++l)
      threads.emplace_back([&, l] {
        for (std::size_t i = l; i < faixas.size(); i += linhas)
          contagem.conta_parte(std::string_view(texto).substr(faixas[i].inicio, faixas[i].tamanho),
                               faixas[i].inicio);
      });
    for (std::thread &t : threads)
      t.join();
    EXPECT_EQ(contagem.total(texto), conta_ocorrencias(texto, palavra))
        << "word \"" << palavra << "\"";
  }
}

} // namespace
