// The text routines on hand-picked byte strings. Inputs are written as hex
// escapes so the exact bytes, ill-formed ones included, are visible.
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "comum.h"
#include "contador/caminhos.h"
#include "texto/texto.h"
#include "texto/utf8.h"

using namespace std::string_literals;

namespace {

using ::PrintTo;

// --- decodifica_utf8 --------------------------------------------------------

struct CasoDecodifica {
  const char *nome;
  std::string entrada;
  std::vector<std::pair<char32_t, int>> esperado; // code point and byte length, in order
};

constexpr char32_t fffd = 0xFFFD;
const std::pair<char32_t, int> perdido{fffd, 1}; // one stray byte

class Decodifica : public testing::TestWithParam<CasoDecodifica> {};

TEST_P(Decodifica, EachCharacterAndItsLength) {
  const CasoDecodifica &caso = GetParam();
  std::vector<std::pair<char32_t, int>> obtido;
  for (std::size_t i = 0; i < caso.entrada.size();) {
    const Caractere c = decodifica_utf8(caso.entrada, i);
    obtido.emplace_back(c.codigo, c.comprimento);
    i += c.comprimento;
  }
  EXPECT_EQ(obtido, caso.esperado);
  EXPECT_EQ(conta_caracteres(caso.entrada), int64_t(caso.esperado.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Decodifica,
    testing::Values(
        CasoDecodifica{"AsciiAndNul", "A\x00z"s, {{'A', 1}, {0, 1}, {'z', 1}}},
        CasoDecodifica{"TwoByteBounds", "\xC2\x80\xDF\xBF", {{0x80, 2}, {0x7FF, 2}}},
        CasoDecodifica{"ThreeByteBounds",
                       "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
                       {{0x800, 3}, {0xD7FF, 3}, {0xE000, 3}, {0xFFFF, 3}}},
        CasoDecodifica{
            "FourByteBounds", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {{0x10000, 4}, {0x10FFFF, 4}}},
        CasoDecodifica{"StrayContinuation", "a\x80\xBF", {{'a', 1}, perdido, perdido}},
        CasoDecodifica{"TruncatedTwoAtEnd", "a\xC3", {{'a', 1}, perdido}},
        CasoDecodifica{"TruncatedTwoInMiddle", "\xC3z", {perdido, {'z', 1}}},
        CasoDecodifica{"TruncatedThreeAtEnd", "\xE2\x82", {perdido, perdido}},
        CasoDecodifica{"TruncatedThreeInMiddle", "\xE2\x82\x41", {perdido, perdido, {'A', 1}}},
        CasoDecodifica{"TruncatedFourAtEnd", "\xF0\x9F\x98", {perdido, perdido, perdido}},
        CasoDecodifica{"TruncatedFourInMiddle",
                       "\xF0\x9F\x98\xC3\xA7",
                       {perdido, perdido, perdido, {0xE7, 2}}},
        CasoDecodifica{"OverlongTwo", "\xC0\x80\xC1\xBF", {perdido, perdido, perdido, perdido}},
        CasoDecodifica{"OverlongThree",
                       "\xE0\x80\x80\xE0\x9F\xBF",
                       {perdido, perdido, perdido, perdido, perdido, perdido}},
        CasoDecodifica{"OverlongFour", "\xF0\x80\x80\x80\xF0\x8F\xBF\xBF", std::vector(8, perdido)},
        CasoDecodifica{"Surrogates", "\xED\xA0\x80\xED\xBF\xBF", std::vector(6, perdido)},
        CasoDecodifica{"PastLastCodePoint", "\xF4\x90\x80\x80", std::vector(4, perdido)},
        CasoDecodifica{"BytesF5ToFF", "\xF5\x80\x80\x80\xF8\xFB\xFC\xFD\xFE\xFF",
                       std::vector(10, perdido)}),
    nome_do_caso<CasoDecodifica>);

// Every scalar value survives an encode/decode round trip with the shortest
// length, so the boundaries between lengths are right on both sides.
TEST(CodificaUtf8, EveryScalarValueRoundTrips) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF)
      continue;
    Texto t;
    codifica_utf8(t, c);
    const int esperado = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    const Caractere lido = decodifica_utf8(t, 0);
    ASSERT_EQ(int(t.size()), esperado) << std::hex << unsigned(c);
    ASSERT_EQ(lido.codigo, c);
    ASSERT_EQ(lido.comprimento, esperado);
  }
}

// --- maiusculas -------------------------------------------------------------

struct CasoMaiusculas {
  const char *nome;
  std::string entrada;
  std::string esperado;
};

class Maiusculas : public testing::TestWithParam<CasoMaiusculas> {};

TEST_P(Maiusculas, SimpleMappingCharacterByCharacter) {
  EXPECT_EQ(maiusculas(GetParam().entrada), GetParam().esperado);
}

#define FFFD "\xEF\xBF\xBD"
INSTANTIATE_TEST_SUITE_P(
    Cases, Maiusculas,
    testing::Values(
        CasoMaiusculas{"Empty", "", ""},
        CasoMaiusculas{"Ascii", "abc XYZ 09 {}~\x00"s, "ABC XYZ 09 {}~\x00"s},
        // ação -> AÇÃO
        CasoMaiusculas{"Latin1", "a\xC3\xA7\xC3\xA3o", "A\xC3\x87\xC3\x83O"},
        // ß has only a full mapping (SS), so the simple one leaves it alone.
        CasoMaiusculas{"SharpSStays", "\xC3\x9F", "\xC3\x9F"},
        CasoMaiusculas{"YDiaeresisLeavesLatin1", "\xC3\xBF", "\xC5\xB8"},
        CasoMaiusculas{"DotlessIShrinks", "\xC4\xB1x", "IX"},
        CasoMaiusculas{"TurnedAGrows", "\xC9\x90", "\xE2\xB1\xAF"},
        CasoMaiusculas{"TitlecaseDigraph", "\xC7\x85", "\xC7\x84"},
        // Mkhedruli to Mtavruli; Nuskhuri to Asomtavruli.
        CasoMaiusculas{"Georgian", "\xE1\x83\x90\xE2\xB4\x80", "\xE1\xB2\x90\xE1\x82\xA0"},
        // Cherokee lower case sits far above its upper case.
        CasoMaiusculas{"Cherokee", "\xEA\xAD\xB0\xE1\x8F\xB8", "\xE1\x8E\xA0\xE1\x8F\xB0"},
        CasoMaiusculas{"Deseret", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},
        CasoMaiusculas{"Uncased", "\xE4\xB8\xAD" FFFD, "\xE4\xB8\xAD" FFFD},
        // Which bytes are stray is the decoder's table above; here, that each
        // one becomes its own U+FFFD and the letters around it still change.
        CasoMaiusculas{"StrayBytesEachBecomeFFFD", "a\x80z\xC0\x80\xF5",
                       "A" FFFD "Z" FFFD FFFD FFFD},
        CasoMaiusculas{"TruncatedSequenceBeforeALetter", "\xF0\x9F\x98z\xE2\x82",
                       FFFD FFFD FFFD "Z" FFFD FFFD}),
    nome_do_caso<CasoMaiusculas>);

// --- apara ------------------------------------------------------------------

struct CasoApara {
  const char *nome;
  std::string entrada;
  std::string esperado;
};

class Apara : public testing::TestWithParam<CasoApara> {};

TEST_P(Apara, TrimsWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(apara(GetParam().entrada), GetParam().esperado);
}

// U+0085 = C2 85, U+00A0 = C2 A0, U+2028 = E2 80 A8, U+3000 = E3 80 80.
INSTANTIATE_TEST_SUITE_P(
    Cases, Apara,
    testing::Values(CasoApara{"Empty", "", ""}, CasoApara{"NothingToTrim", "a b", "a b"},
                    CasoApara{"AsciiWhiteSpace", " \t\n\v\f\ra b\r\n ", "a b"},
                    CasoApara{"NonAsciiWhiteSpaceBothEnds",
                              "\xC2\x85\xC2\xA0\xE3\x80\x80\xE2\x80\xA8"
                              "a"
                              "\xE2\x80\xA8\xE3\x80\x80\xC2\xA0\xC2\x85",
                              "a"},
                    CasoApara{"InnerWhiteSpaceKept",
                              "\xE3\x80\x80"
                              "a\xC2\xA0\xC2\x85\xE2\x80\xA8 b"
                              "\xC2\xA0",
                              "a\xC2\xA0\xC2\x85\xE2\x80\xA8 b"},
                    CasoApara{"AllWhiteSpace", " \t\xC2\x85\xC2\xA0\xE3\x80\x80\xE2\x80\xA8", ""},
                    // Zero width space and the Mongolian vowel separator look blank but are
                    // not White_Space; nor is NUL.
                    CasoApara{"LookalikesKept", "\xE2\x80\x8Bx\xE1\xA0\x8E",
                              "\xE2\x80\x8Bx\xE1\xA0\x8E"},
                    CasoApara{"NulKept",
                              " \x00"
                              "a\x00 "s,
                              "\x00"
                              "a\x00"s},
                    CasoApara{"StrayByteAtEndIsNotWhiteSpace", " a \x80", "a \x80"},
                    CasoApara{"StrayByteAtStartIsNotWhiteSpace", "\xFF a ", "\xFF a"},
                    // The first two bytes of U+3000 are two stray bytes, not white space.
                    CasoApara{"TruncatedWhiteSpaceKept", "a \xE3\x80", "a \xE3\x80"}),
    nome_do_caso<CasoApara>);

// --- conta_caracteres -------------------------------------------------------

struct CasoConta {
  const char *nome;
  std::string entrada;
  int64_t esperado;
};

class Conta : public testing::TestWithParam<CasoConta> {};

TEST_P(Conta, OneForEachCharacterOrStrayByte) {
  EXPECT_EQ(conta_caracteres(GetParam().entrada), GetParam().esperado);
}

// Longer inputs put sequences across 16-, 32- and 64-byte boundaries, where a
// routine that works in blocks would go wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conta,
    testing::Values(
        CasoConta{"Empty", "", 0}, CasoConta{"Mixed", "a\xC3\xA7\xE4\xB8\xAD\xF0\x90\x90\xA8", 4},
        CasoConta{"FourByteAcross32", std::string(30, 'a') + "\xF0\x9F\x98\x80" + "bb", 33},
        CasoConta{"ThreeByteAcross16", std::string(15, 'a') + "\xE2\x82\xAC", 16},
        CasoConta{"TruncatedAtBlockEnd", std::string(61, 'a') + "\xF0\x9F\x98" + "b", 65},
        CasoConta{"TruncatedBeforeLeadByte", std::string(31, 'a') + "\xE2\x82\xC3\xA7", 34},
        CasoConta{"StrayAfterLongAscii", std::string(100, 'a') + "\x80", 101},
        CasoConta{"AllStray", std::string(70, '\xFF'), 70},
        CasoConta{"AllContinuation", std::string(70, '\x80'), 70},
        CasoConta{"ManyTwoByte",
                  [] {
                    std::string s;
                    for (int i = 0; i < 500; ++i)
                      s += "\xC3\xA7";
                    return s;
                  }(),
                  500}),
    nome_do_caso<CasoConta>);

// Against the decoder, on every string of up to two bytes and on every string
// of up to four bytes drawn from the bytes where the length rules change.
TEST(ContaCaracteres, AgreesWithTheDecoderOnShortStrings) {
  const auto por_decodificacao = [](std::string_view s) {
    int64_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n)
      i += decodifica_utf8(s, i).comprimento;
    return n;
  };
  std::vector<std::string> amostras{""};
  for (int a = 0; a < 256; ++a) {
    amostras.push_back(std::string(1, char(a)));
    for (int b = 0; b < 256; ++b)
      amostras.push_back(std::string{char(a), char(b)});
  }
  const unsigned char limites[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                   0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4, 0xF5};
  for (unsigned char a : limites)
    for (unsigned char b : limites)
      for (unsigned char c : limites) {
        amostras.push_back(std::string{char(a), char(b), char(c)});
        for (unsigned char d : limites)
          amostras.push_back(std::string{char(a), char(b), char(c), char(d)});
      }
  int falhas = 0;
  for (const std::string &s : amostras) {
    // Also placed after a long ASCII run, for a routine that takes a fast path there.
    for (const std::string &t : {s, std::string(40, 'x') + s}) {
      const int64_t esperado = por_decodificacao(t);
      if (conta_caracteres(t) != esperado && ++falhas <= 10)
        ADD_FAILURE() << testing::PrintToString(t) << ": " << conta_caracteres(t)
                      << " characters, decoder says " << esperado;
    }
  }
  EXPECT_EQ(falhas, 0);
}

} // namespace
