// The few GoogleTest macros the counter's table uses, enough to build that
// table as a Windows program with mingw-w64, for which GoogleTest is not
// available here. Every TEST_P of a suite runs once per value of every
// INSTANTIATE_TEST_SUITE_P of that suite, and every plain TEST once. A failed
// check prints the case, the values, the message and the active SCOPED_TRACE
// texts; an ASSERT_ then ends the current function as GoogleTest's does, an
// EXPECT_ goes on. GTEST_SKIP, in SetUp or in the body, ends the case as
// skipped and prints its reason.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace testing {

class Message {
public:
  template <class T> Message &operator<<(const T &valor) {
    texto_ << valor;
    return *this;
  }
  std::string str() const { return texto_.str(); }

private:
  std::ostringstream texto_;
};

template <class T> struct TestParamInfo {
  const T &param;
  std::size_t index;
};

template <class T> class TestWithParam {
public:
  using ParamType = T;
  virtual ~TestWithParam() = default;
  virtual void SetUp() {}
  virtual void TestBody() = 0;
  // Whether SetUp (a base's, say) has skipped the case already.
  static bool IsSkipped();
  const T &GetParam() const { return *parametro_; }
  const T *parametro_ = nullptr;
};

template <class C> const C &ValuesIn(const C &valores) { return valores; }

// The fixture of a plain TEST.
class Test {
public:
  virtual ~Test() = default;
  virtual void SetUp() {}
  virtual void TestBody() = 0;
};

template <class T> std::string PrintToString(const T &valor) {
  std::ostringstream s;
  s << valor;
  return s.str();
}

namespace interno {

inline int &falhas_do_caso() {
  static int n = 0;
  return n;
}
// Why the current case was skipped; empty while it was not.
inline std::string &pulo_do_caso() {
  static std::string motivo;
  return motivo;
}
} // namespace interno

template <class T> bool TestWithParam<T>::IsSkipped() { return !interno::pulo_do_caso().empty(); }

namespace interno {

inline std::vector<std::string> &rastros() {
  static std::vector<std::string> r;
  return r;
}
inline std::vector<std::function<void(int &, int &, int &)>> &instancias() {
  static std::vector<std::function<void(int &, int &, int &)>> v;
  return v;
}

// The TEST_P bodies of one suite, by name.
template <class Suite> struct Registro {
  static std::vector<std::pair<std::string, std::function<std::unique_ptr<Suite>()>>> &casos() {
    static std::vector<std::pair<std::string, std::function<std::unique_ptr<Suite>()>>> v;
    return v;
  }
};

struct Rastro {
  explicit Rastro(const std::string &texto) { rastros().push_back(texto); }
  explicit Rastro(const Message &m) : Rastro(m.str()) {}
  ~Rastro() { rastros().pop_back(); }
};

struct Falha {
  const char *arquivo;
  int linha;
  std::string comparacao;
  void operator=(const Message &m) const {
    ++falhas_do_caso();
    std::printf("%s:%d: %s %s\n", arquivo, linha, comparacao.c_str(), m.str().c_str());
    for (auto r = rastros().rbegin(); r != rastros().rend(); ++r)
      std::printf("  trace: %s\n", r->c_str());
  }
};

// What GTEST_SKIP() << reason assigns to: marks the case skipped.
struct Pulo {
  void operator=(const Message &m) const {
    pulo_do_caso() = m.str().empty() ? std::string("skipped") : m.str();
  }
};

// Runs SetUp, then the body unless SetUp skipped, and tells how the case went.
template <class T> void roda(T &teste, const std::string &caso, int &aprovados, int &pulados,
                             int &reprovados, const std::string &parametro) {
  falhas_do_caso() = 0;
  pulo_do_caso().clear();
  teste.SetUp();
  if (pulo_do_caso().empty() && falhas_do_caso() == 0)
    teste.TestBody();
  if (falhas_do_caso() != 0) {
    ++reprovados;
    std::printf("FAIL %s%s\n", caso.c_str(), parametro.c_str());
  } else if (!pulo_do_caso().empty()) {
    ++pulados;
    std::printf("SKIP %s: %s\n", caso.c_str(), pulo_do_caso().c_str());
  } else {
    ++aprovados;
  }
}

// The message of a failed comparison, or nothing when `vale` holds.
template <class A, class B>
std::string relacao(bool vale, const A &a, const B &b, const char *ta, const char *op,
                    const char *tb) {
  if (vale)
    return {};
  std::ostringstream s;
  s << ta << op << tb << " failed: " << a << " vs " << b;
  return s.str();
}

template <class A, class B>
std::string compara(const A &a, const B &b, const char *ta, const char *tb) {
  return relacao(a == b, a, b, ta, " == ", tb);
}

template <class A, class B>
std::string menor(const A &a, const B &b, const char *ta, const char *tb) {
  return relacao(a < b, a, b, ta, " < ", tb);
}

template <class A, class B>
std::string ao_menos(const A &a, const B &b, const char *ta, const char *tb) {
  return relacao(!(a < b), a, b, ta, " >= ", tb);
}

template <class A, class B>
std::string ate(const A &a, const B &b, const char *ta, const char *tb) {
  return relacao(!(b < a), a, b, ta, " <= ", tb);
}

inline std::string verdade(bool v, const char *texto) {
  return v ? std::string() : std::string(texto) + " is false";
}

// The plain TESTs, by name.
inline std::vector<std::pair<std::string, std::unique_ptr<Test> (*)()>> &simples() {
  static std::vector<std::pair<std::string, std::unique_ptr<Test> (*)()>> v;
  return v;
}
inline int registra_simples(const char *nome, std::unique_ptr<Test> (*cria)()) {
  simples().emplace_back(nome, cria);
  return 0;
}

template <class Suite> int registra_caso(const char *nome, std::unique_ptr<Suite> (*cria)()) {
  Registro<Suite>::casos().emplace_back(nome, cria);
  return 0;
}

template <class Suite, class Valores, class Nomeia>
int registra_instancia(const char *prefixo, const char *suite, const Valores &valores,
                       Nomeia nomeia) {
  instancias().push_back([=](int &aprovados, int &pulados, int &reprovados) {
    std::size_t i = 0;
    for (const auto &valor : valores) {
      const std::string nome_valor = nomeia(TestParamInfo<typename Suite::ParamType>{valor, i++});
      for (const auto &[nome, cria] : Registro<Suite>::casos()) {
        const std::string caso = std::string(prefixo) + "/" + suite + "." + nome + "/" + nome_valor;
        std::unique_ptr<Suite> teste = cria();
        teste->parametro_ = &valor;
        std::ostringstream parametro;
        // The parameter as the test file prints it, where it says how.
        if constexpr (requires { PrintTo(valor, &parametro); })
          PrintTo(valor, &parametro);
        // Through the base, where SetUp is public whatever the fixture made it.
        roda(static_cast<TestWithParam<typename Suite::ParamType> &>(*teste), caso, aprovados,
             pulados, reprovados, " (" + parametro.str() + ")");
      }
    }
  });
  return 0;
}

} // namespace interno

// Runs every instantiated case; prints and returns the number that failed.
inline int RunAllTests() {
  int aprovados = 0, pulados = 0, reprovados = 0;
  for (auto &instancia : interno::instancias())
    instancia(aprovados, pulados, reprovados);
  for (const auto &[nome, cria] : interno::simples()) {
    const std::unique_ptr<Test> teste = cria();
    interno::roda(*teste, nome, aprovados, pulados, reprovados, "");
  }
  std::printf("%d passed, %d skipped, %d failed\n", aprovados, pulados, reprovados);
  return reprovados;
}

} // namespace testing

#define QUORVEX_JUNTA2(a, b) a##b
#define QUORVEX_JUNTA(a, b) QUORVEX_JUNTA2(a, b)

#define TEST_P(suite, nome)                                                                        \
  class suite##_##nome##_Test : public suite {                                                     \
  public:                                                                                          \
    void TestBody() override;                                                                      \
  };                                                                                               \
  [[maybe_unused]] const int suite##_##nome##_registro =                                           \
      ::testing::interno::registra_caso<suite>(#nome, []() -> std::unique_ptr<suite> {             \
        return std::make_unique<suite##_##nome##_Test>();                                          \
      });                                                                                          \
  void suite##_##nome##_Test::TestBody()

#define TEST(suite, nome)                                                                          \
  class suite##_##nome##_Test : public ::testing::Test {                                           \
  public:                                                                                          \
    void TestBody() override;                                                                      \
  };                                                                                               \
  [[maybe_unused]] const int suite##_##nome##_registro = ::testing::interno::registra_simples(     \
      #suite "." #nome,                                                                            \
      []() -> std::unique_ptr<::testing::Test> { return std::make_unique<suite##_##nome##_Test>(); }); \
  void suite##_##nome##_Test::TestBody()

#define INSTANTIATE_TEST_SUITE_P(prefixo, suite, valores, nomeia)                                  \
  [[maybe_unused]] const int prefixo##_##suite##_instancia =                                       \
      ::testing::interno::registra_instancia<suite>(#prefixo, #suite, valores, nomeia)

#define SCOPED_TRACE(mensagem)                                                                     \
  const ::testing::interno::Rastro QUORVEX_JUNTA(rastro_, __LINE__)(mensagem)

#define ASSERT_EQ(a, b) QUORVEX_CONFERE(::testing::interno::compara((a), (b), #a, #b), return)

// A check whose failure text `falha` computes: empty when it holds.
#define QUORVEX_CONFERE(falha, fim)                                                                \
  if (const std::string quorvex_falha_ = (falha); quorvex_falha_.empty())                          \
    ;                                                                                              \
  else                                                                                             \
    fim ::testing::interno::Falha{__FILE__, __LINE__, quorvex_falha_} = ::testing::Message()

// Ends the case as skipped, with its reason.
#define GTEST_SKIP() return ::testing::interno::Pulo{} = ::testing::Message()

#define EXPECT_EQ(a, b) QUORVEX_CONFERE(::testing::interno::compara((a), (b), #a, #b), )
#define EXPECT_LT(a, b) QUORVEX_CONFERE(::testing::interno::menor((a), (b), #a, #b), )
#define ASSERT_LT(a, b) QUORVEX_CONFERE(::testing::interno::menor((a), (b), #a, #b), return)
#define EXPECT_GE(a, b) QUORVEX_CONFERE(::testing::interno::ao_menos((a), (b), #a, #b), )
#define EXPECT_LE(a, b) QUORVEX_CONFERE(::testing::interno::ate((a), (b), #a, #b), )
#define ASSERT_TRUE(v) QUORVEX_CONFERE(::testing::interno::verdade(bool(v), #v), return)
