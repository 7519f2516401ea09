// The entry file's two helpers: the count as the result line writes it, and
// the status the run exits with.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "comum.h"

std::string converteintparastring(int64_t variavel);
int32_t status_de_saida(int64_t contagem);

namespace {

using ::PrintTo;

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

// The status is the count's low 32 bits read as a signed number, which is
// what ERRORLEVEL shows; the expected values are written out as the numbers
// a batch file sees, not computed.
struct CasoStatus {
  const char *nome;
  int64_t contagem;
  int32_t status;
};

class StatusDeSaida : public testing::TestWithParam<CasoStatus> {};

TEST_P(StatusDeSaida, LowThirtyTwoBitsAsSigned) {
  EXPECT_EQ(status_de_saida(GetParam().contagem), GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(Table, StatusDeSaida,
                         testing::Values(CasoStatus{"Zero", 0, 0}, CasoStatus{"ByteMax", 255, 255},
                                         CasoStatus{"PastOneByte", 256, 256},
                                         // Also STILL_ACTIVE on Windows: still the count.
                                         CasoStatus{"StillActiveCode", 259, 259},
                                         CasoStatus{"ThreeHundred", 300, 300},
                                         CasoStatus{"Int32Max", 2147483647LL, 2147483647},
                                         CasoStatus{"TwoToThe31", 2147483648LL, -2147483648},
                                         CasoStatus{"TwoToThe32", 4294967296LL, 0},
                                         CasoStatus{"TwoToThe32Plus5", 4294967301LL, 5},
                                         CasoStatus{"Int64Max", 9223372036854775807LL, -1}),
                         nome_do_caso<CasoStatus>);

} // namespace
