// Which level each count runs at: the rule by processor family, as a table
// over the feature bits; prepared words following it; and the detected bits
// against the processor's flags as the Linux kernel lists them.
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "comum.h"
#include "contador/caminhos.h"

namespace {

using ::PrintTo;

// The instruction-set levels, by name.
const std::pair<const char *, Nivel> niveis[] = {{"scalar", Nivel::escalar},
                                                 {"sse2", Nivel::sse2},
                                                 {"avx2", Nivel::avx2},
                                                 {"avx512_dense", Nivel::avx512_denso},
                                                 {"avx512", Nivel::avx512}};

// The rule by processor family: the highest level it runs, but the byte
// count at AVX2 on AVX-512 processors, and the pair prefilter at the dense
// AVX-512 form on those without VBMI2 (Skylake-SP's generation).
struct CasoNiveis {
  const char *nome;
  Recursos recursos;
  Niveis esperado;
};

class Escolha : public testing::TestWithParam<CasoNiveis> {};

TEST_P(Escolha, LevelOfEachCount) {
  const Niveis n = niveis_para(GetParam().recursos);
  EXPECT_EQ(n.caracteres, GetParam().esperado.caracteres);
  EXPECT_EQ(n.byte, GetParam().esperado.byte);
  EXPECT_EQ(n.par, GetParam().esperado.par);
}

constexpr Nivel esc = Nivel::escalar, sse2 = Nivel::sse2, avx2 = Nivel::avx2,
                avx512d = Nivel::avx512_denso, avx512 = Nivel::avx512;

INSTANTIATE_TEST_SUITE_P(
    Table, Escolha,
    testing::Values(CasoNiveis{"NotX86", {false, false, false, false}, {esc, esc, esc}},
                    CasoNiveis{"X86WithoutAvx2", {true, false, false, false}, {sse2, sse2, sse2}},
                    CasoNiveis{"Haswell", {true, true, false, false}, {avx2, avx2, avx2}},
                    // The processor has AVX-512 but the system does not save its state:
                    // detection then reports no AVX-512, and VBMI2 alone changes nothing.
                    CasoNiveis{"Vbmi2WithoutAvx512", {true, true, false, true}, {avx2, avx2, avx2}},
                    CasoNiveis{"SkylakeSP", {true, true, true, false}, {avx512, avx2, avx512d}},
                    CasoNiveis{"IceLakeOrZen4", {true, true, true, true}, {avx512, avx2, avx512}}),
    nome_do_caso<CasoNiveis>);

// Which character kernel each level runs on a processor: at the AVX-512
// levels the one that classifies leads by one byte permute exactly where the
// processor has AVX-512 VBMI (Cannon Lake has it without VBMI2, so with the
// dense pair prefilter), the nibble lookups elsewhere; the other levels
// never take it, whatever the bits say.
TEST(Escolha, CharacterKernelOfEachLevel) {
  if (!recursos_detectados().x86)
    GTEST_SKIP() << "this build has no x86-64 kernels (another processor, or QUORVEX_X86=0)";
#if defined(__x86_64__)
  using Nucleo = int64_t (*)(std::string_view);
  const struct {
    const char *nome;
    Nivel nivel;
    Recursos recursos;
    Nucleo esperado;
  } casos[] = {
      {"IceLakeOrZen4", avx512, {true, true, true, true, true, true}, conta_caracteres_avx512_vbmi},
      {"SkylakeSP", avx512, {true, true, true, false, false, false}, conta_caracteres_avx512},
      {"CannonLake", avx512d, {true, true, true, false, false, true}, conta_caracteres_avx512_vbmi},
      {"SkylakeSPDense", avx512d, {true, true, true, false, false, false}, conta_caracteres_avx512},
      {"Avx2OnAVbmiProcessor", avx2, {true, true, true, true, true, true}, conta_caracteres_avx2},
      {"Sse2OnAVbmiProcessor", sse2, {true, true, true, true, true, true}, conta_caracteres_sse2},
      {"ScalarOnAVbmiProcessor",
       esc,
       {true, true, true, true, true, true},
       conta_caracteres_escalar},
  };
  for (const auto &c : casos)
    EXPECT_EQ(caracteres_do_nivel(c.nivel, c.recursos), c.esperado) << c.nome;
#endif
}

// A prepared word runs at the level asked for, lowered to the one chosen for
// its count on this processor: by default the chosen one.
TEST(Deteccao, PreparedWordsRunAtTheChosenLevel) {
  const Niveis n = niveis_para(recursos_detectados());
  for (const auto &[palavra, escolhido] :
       {std::pair<std::string_view, Nivel>{"", n.caracteres}, {"a", n.byte}, {"ab", n.par}}) {
    SCOPED_TRACE("word \"" + std::string(palavra) + "\"");
    EXPECT_EQ(PalavraPreparada(palavra, hospedeiro_nativo()).nivel(), escolhido);
    for (const auto &[nome, nivel] : niveis)
      EXPECT_EQ(PalavraPreparada(palavra, hospedeiro_nativo(), nivel).nivel(),
                std::min(nivel, escolhido))
          << nome;
  }
}

// The detected features against the flags the Linux kernel lists for the
// processor, which it clears when it does not enable their state.
TEST(Deteccao, DetectionAgreesWithTheKernelsFlags) {
  const Recursos r = recursos_detectados();
#if !defined(__x86_64__)
  GTEST_SKIP() << "the vector kernels are built for x86-64 only";
#endif
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string linha;
  while (std::getline(cpuinfo, linha) && linha.rfind("flags", 0) != 0) {
  }
  if (linha.rfind("flags", 0) != 0)
    GTEST_SKIP() << "no /proc/cpuinfo with the processor's flags on this system";
  std::set<std::string> flags;
  std::istringstream palavras(linha.substr(linha.find(':') + 1));
  for (std::string f; palavras >> f;)
    flags.insert(f);
  const auto tem_flags = [&](std::initializer_list<const char *> nomes) {
    for (const char *nome : nomes)
      if (!flags.count(nome))
        return false;
    return true;
  };
  EXPECT_TRUE(r.x86);
  EXPECT_EQ(r.avx2, tem_flags({"avx2", "popcnt", "bmi1"}));
  EXPECT_EQ(r.avx512, r.avx2 && tem_flags({"avx512f", "avx512bw", "avx512vl", "bmi2"}));
  EXPECT_EQ(r.vbmi2, r.avx512 && tem_flags({"avx512_vbmi2"}));
  EXPECT_EQ(r.vbmi, r.avx512 && tem_flags({"avx512vbmi"}));
  EXPECT_EQ(r.faixas, r.avx512 && tem_flags({"avx512cd", "avx512_vpopcntdq"}));
}

} // namespace
