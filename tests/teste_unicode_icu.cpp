// The generated tables against ICU, over the whole code space. ICU derives its
// data from the same Unicode Character Database files, so any disagreement is a
// fault in the generator (or tables generated from another Unicode version).
#include <string>

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include "texto/unicode_tabelas.h"

namespace {

constexpr char32_t ultimo_codigo = 0x10FFFF;

std::string versao_icu() {
  UVersionInfo v;
  u_getUnicodeVersion(v);
  char texto[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(v, texto);
  return texto;
}

// Walks every code point and reports the first few disagreements in full
// rather than a million identical failures.
template <class Nossa, class DaIcu> int diferencas(Nossa nossa, DaIcu da_icu) {
  int n = 0;
  for (char32_t c = 0; c <= ultimo_codigo; ++c) {
    const auto a = nossa(c);
    const auto b = da_icu(c);
    if (a != b && ++n <= 10)
      ADD_FAILURE() << std::hex << std::uppercase << "U+" << unsigned(c) << ": tables give "
                    << unsigned(a) << ", ICU gives " << unsigned(b);
  }
  return n;
}

} // namespace

// Otherwise the comparisons below would fail on every character one version
// added, which hides what actually went wrong.
TEST(TabelasUnicode, SameUnicodeVersionAsIcu) {
  // ICU may print "15.0" for "15.0.0".
  std::string icu = versao_icu();
  std::string nossa = versao_unicode_tabelas;
  while (icu.size() < nossa.size())
    icu += ".0";
  EXPECT_EQ(nossa, icu) << "regenerate the tables or test against the matching ICU";
}

TEST(TabelasUnicode, SimpleUpperCaseMatchesIcuEverywhere) {
  EXPECT_EQ(diferencas(maiuscula_simples, [](char32_t c) { return char32_t(u_toupper(c)); }), 0);
}

TEST(TabelasUnicode, WhiteSpaceMatchesIcuEverywhere) {
  EXPECT_EQ(diferencas(espaco_branco, [](char32_t c) { return bool(u_isUWhiteSpace(c)); }), 0);
}

// Past the code space there is nothing to map; the lookups must neither read
// outside their tables nor invent a property.
TEST(TabelasUnicode, BeyondTheCodeSpaceNothingMaps) {
  // Low bits that would hit 'a' or a space if the high bits were dropped.
  for (char32_t c : {char32_t(0x110000), char32_t(0x110061), char32_t(0x110020), char32_t(0x1FFFFF),
                     char32_t(0x7FFF0020), char32_t(0xFFFF0061), char32_t(0xFFFFFFFF)}) {
    EXPECT_EQ(maiuscula_simples(c), c);
    EXPECT_FALSE(espaco_branco(c));
  }
}
