#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

std::string converteintparastring(int64_t variavel);

struct CasoConversao {
  int64_t valor;
  const char *texto;
};

class Converte : public testing::TestWithParam<CasoConversao> {};

TEST_P(Converte, DecimalWithoutPadding) {
  EXPECT_EQ(converteintparastring(GetParam().valor), GetParam().texto);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Converte,
    testing::Values(CasoConversao{0, "0"}, CasoConversao{7, "7"}, CasoConversao{10, "10"},
                    CasoConversao{1000000, "1000000"}, CasoConversao{2147483648LL, "2147483648"},
                    CasoConversao{4294967302LL, "4294967302"}, CasoConversao{-1, "-1"},
                    CasoConversao{-905, "-905"},
                    CasoConversao{std::numeric_limits<int64_t>::max(), "9223372036854775807"},
                    CasoConversao{std::numeric_limits<int64_t>::min(), "-9223372036854775808"}));
