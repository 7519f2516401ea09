// Every path of the occurrence counter and of the character counter, each
// checked against a plain reference on adversarial tables and on seeded
// random inputs. Texts are copied to the very end of their own heap block, at
// varying offsets so that vector loads meet every alignment (an over-read is
// a fault under the address sanitizer), and in front of an inaccessible page
// (an over-read faults in any build).
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "comum.h"
#include "contador/caminhos.h"
#include "contador/nucleos.h"
#include "contador/par.h"
#include "contador/periodico.h"
#include "contador/rastro.h"
#include "hospedeiro/hospedeiro.h"
#include "referencia.h"

namespace {

using namespace std::literals;
using ::PrintTo;

// A text alone at the end of a heap block, `deslocamento` bytes into it.
class Copia {
public:
  Copia(std::string_view s, std::size_t deslocamento)
      : bloco_(new char[s.size() + deslocamento]), vista_(bloco_.get() + deslocamento, s.size()) {
    s.copy(bloco_.get() + deslocamento, s.size());
  }
  std::string_view vista() const { return vista_; }

private:
  std::unique_ptr<char[]> bloco_;
  std::string_view vista_;
};

#ifndef _WIN32
// A text that ends where an inaccessible page begins, as a file mapped or
// allocated by the host may: reading one byte past it faults in any build,
// not only under the address sanitizer.
class CopiaNaPagina {
public:
  explicit CopiaNaPagina(std::string_view s) {
    const std::size_t pagina = std::size_t(sysconf(_SC_PAGESIZE));
    paginas_ = (s.size() + pagina - 1) / pagina * pagina + pagina;
    void *mapa =
        mmap(nullptr, paginas_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapa == MAP_FAILED)
      throw std::runtime_error("mmap");
    base_ = static_cast<char *>(mapa);
    char *guarda = base_ + paginas_ - pagina;
    mprotect(guarda, pagina, PROT_NONE);
    s.copy(guarda - s.size(), s.size());
    vista_ = {guarda - s.size(), s.size()};
  }
  ~CopiaNaPagina() { munmap(base_, paginas_); }
  CopiaNaPagina(const CopiaNaPagina &) = delete;
  CopiaNaPagina &operator=(const CopiaNaPagina &) = delete;
  std::string_view vista() const { return vista_; }

private:
  char *base_;
  std::size_t paginas_;
  std::string_view vista_;
};
#endif

// Runs `conta` on copies of the text placed both ways, expecting `esperado`.
template <class Conta>
void em_cada_copia(std::string_view texto, std::size_t deslocamento, int64_t esperado,
                   Conta conta) {
  const Copia copia(texto, deslocamento);
  ASSERT_EQ(conta(copia.vista()), esperado) << "heap copy at offset " << deslocamento;
#ifndef _WIN32
  const CopiaNaPagina na_pagina(texto);
  ASSERT_EQ(conta(na_pagina.vista()), esperado) << "copy ending at a page boundary";
#endif
}

bool tem(Nivel nivel) { return nivel <= nivel_detectado(); }

// Why this processor (or this build) cannot run `nivel`, or nullptr when it can.
const char *falta(Nivel nivel) {
  if (tem(nivel))
    return nullptr;
  if (!recursos_detectados().x86)
    return "this build has no x86-64 kernels (another processor, or QUORVEX_X86=0)";
  return nivel == Nivel::avx2 ? "this processor has no AVX2 with POPCNT and BMI1"
                              : "this processor has no AVX-512 (F, BW, VL, BMI2) that its system "
                                "enables";
}

// Every level is a case of its own on every machine: one the processor
// lacks shows up as skipped, with its reason, instead of dropping out of the
// list unseen.
template <class T> class PorNivel : public testing::TestWithParam<T> {
protected:
  void SetUp() override {
    if (const char *motivo = falta(this->GetParam().nivel))
      GTEST_SKIP() << motivo;
  }
};

// One way of counting, with the word lengths it accepts.
struct Caminho {
  std::string nome;
  std::size_t minimo, maximo;
  std::function<int64_t(std::string_view, std::string_view)> conta;
  Nivel nivel = Nivel::escalar; // the level it needs
};

Caminho pela_frente(std::string nome, Nivel nivel) {
  return {
      nome, 0, SIZE_MAX,
      [nivel](std::string_view t, std::string_view w) { return conta_ocorrencias(t, w, nivel); },
      nivel};
}

Caminho por_byte(std::string nome, Nivel nivel) {
  return {nome, 1, 1,
          [nivel](std::string_view t, std::string_view w) {
            return conta_byte(t, (unsigned char)w[0], nivel);
          },
          nivel};
}

Caminho por_par(std::string nome, Nivel nivel, uint64_t folga) {
  return {nome, 2, SIZE_MAX,
          [nivel, folga](std::string_view t, std::string_view w) {
            return conta_par(t, w, nivel, folga);
          },
          nivel};
}

// The instruction-set levels, by the names the test cases carry.
const std::pair<const char *, Nivel> niveis[] = {{"scalar", Nivel::escalar},
                                                 {"sse2", Nivel::sse2},
                                                 {"avx2", Nivel::avx2},
                                                 {"avx512_dense", Nivel::avx512_denso},
                                                 {"avx512", Nivel::avx512}};

// Every method at every level, and Two-Way on its own.
std::vector<Caminho> caminhos() {
  std::vector<Caminho> v{{"two_way", 1, SIZE_MAX, [](std::string_view t, std::string_view w) {
                            return conta_duas_vias(t, w);
                          }}};
  for (const auto &[nome, nivel] : niveis) {
    v.push_back(pela_frente("front_"s + nome, nivel));
    v.push_back(por_byte("byte_"s + nome, nivel));
    v.push_back(por_par("pair_"s + nome, nivel, folga_padrao));
    // No budget: false candidates hand over to Two-Way almost at once.
    v.push_back(por_par("pair_"s + nome + "_no_budget", nivel, 0));
  }
  return v;
}

struct Caso {
  std::string texto, palavra;
};

std::string repete(std::string_view s, std::size_t vezes) {
  std::string r;
  for (std::size_t i = 0; i < vezes; ++i)
    r += s;
  return r;
}

std::string aleatorio(std::mt19937_64 &gerador, std::string_view alfabeto, std::size_t tamanho) {
  std::uniform_int_distribution<std::size_t> escolhe(0, alfabeto.size() - 1);
  std::string s(tamanho, '\0');
  for (char &c : s)
    c = alfabeto[escolhe(gerador)];
  return s;
}

// `unidade` repeated to `tamanho` bytes, with `palavra` written over it at
// each of `onde` (a planted match, or one that overlaps the next).
std::string periodico(std::string_view unidade, std::size_t tamanho, std::string_view palavra = {},
                      std::initializer_list<std::size_t> onde = {}) {
  std::string t = repete(unidade, tamanho / unidade.size() + 1).substr(0, tamanho);
  for (const std::size_t i : onde)
    t.replace(i, palavra.size(), palavra);
  return t;
}

// Random two-letter text with a word's wide-plan bytes written in wherever
// they fit with what is already written, at least `passo` bytes apart: the
// densest false candidates that plan can be given, each a near miss of the
// word in the bytes it does not compare. The plan is the one fitted to the
// planted text (planting moves the letters' counts, which can move the
// plan: a few rounds settle it). Real copies of the word go at `onde`.
std::string plantado(std::string_view palavra, std::size_t tamanho, std::size_t passo,
                     std::initializer_list<std::size_t> onde) {
  std::mt19937_64 gerador(tamanho + passo);
  const std::string base = aleatorio(gerador, "ab", tamanho);
  std::string t = base;
  std::vector<uint32_t> falha(palavra.size());
  const Quebra quebra = quebra_mais_cara(palavra, falha.data());
  PlanoPar plano = amplo(planeja_par_no_texto(palavra, periodo_de(palavra), t, quebra));
  for (int volta = 0; volta < 4; ++volta) {
    t = base;
    std::vector<bool> fixo(tamanho);
    for (std::size_t i = 0, proximo = 0; i + palavra.size() <= tamanho; ++i) {
      bool cabe = i >= proximo;
      for (int k = 0; k < plano.nc && cabe; ++k)
        cabe = !fixo[i + plano.pos[k]] || Byte(t[i + plano.pos[k]]) == plano.byte[k];
      if (!cabe)
        continue;
      for (int k = 0; k < plano.nc; ++k) {
        t[i + plano.pos[k]] = char(plano.byte[k]);
        fixo[i + plano.pos[k]] = true;
      }
      proximo = i + passo;
    }
    const PlanoPar outro = amplo(planeja_par_no_texto(palavra, periodo_de(palavra), t, quebra));
    if (std::equal(outro.pos, outro.pos + outro.nc, plano.pos))
      break;
    plano = outro;
  }
  for (const std::size_t i : onde)
    t.replace(i, palavra.size(), palavra);
  return t;
}

// Near misses: the word differs from a periodic text in a byte or two, so
// that the prefilter's pair is in place at every other start (or every
// ninth, or twentieth) but the word itself only where a copy is planted.
// Long enough for the pair, then the wide plan, to hand over at the default
// budget: a text of period 2 stops the pair only (the wide plan breaks that
// period). A long word whose odd byte lies far in, in text of its period
// (9, 20, 80), would cost a compare of hundreds of bytes at every period,
// unless the plan looks where the word breaks the period. Near misses
// planted in random text stop the pair only.
std::vector<Caso> quase_iguais() {
  const std::string quase = "aaabababababababababa";                 // 21 bytes
  const std::string borda = "aab" + repete("ab", 9) + "aab";         // border "aab"
  const std::string p41 = repete("ab", 20) + "b";                    // (ab)^20 b
  const std::string nove = "abcdefghi";                              // period 9
  const std::string em_nove = repete(nove, 60).replace(530, 1, "a"); // odd byte at 530
  const std::string unidade_500 = repete("ab", 500) + "b", unidade_400 = repete("ab", 400) + "b";
  const std::string longa_65 = "bbabaaaabbabaaaabbabaaabaaaaaaaabbaaaabbabbaababbababbbbbabbaabab";
  const std::string vinte = "kdjeuwyqpcmvnzbxlgto";                    // period 20
  const std::string em_vinte = repete(vinte, 30).replace(590, 1, "p"); // odd byte at 590
  const std::string oitenta =
      vinte + "ABCDEFGHIJKLMNOPQRST" + "0123456789!@#$%&*()=" + "aifhrs+-/,;:<>?[]{}~";
  const std::string em_oitenta = repete(oitenta, 8).replace(630, 1, "k"); // odd byte at 630
  return {
      {periodico(unidade_500, 40000, quase, {7, 20000, 39979}), quase},
      {periodico(unidade_400, 40000, quase, {5000, 5021, 5042}), quase},
      {periodico(unidade_400, 40000, borda, {3001, 3022, 3043, 31000}), borda},
      {periodico("ab", 40000, p41, {100, 141, 25000}), p41},
      {periodico(unidade_400, 40000), "ababababababababababbab"},
      {periodico(nove, 90000, em_nove, {9, 549, 60001, 89460}), em_nove},
      // Near misses planted in random two-letter text, as densely as the
      // wide plan's bytes fit, for a word longer than that plan (it then
      // verifies each) and one it compares whole.
      {plantado("abbabaabbbababbabbaab", 40000, 1, {3, 20011, 39900}), "abbabaabbbababbabbaab"},
      {plantado("abbabaabbbaba", 40000, 1, {0, 17, 30000}), "abbabaabbbaba"},
      {plantado(repete("abbab", 13), 40000, 1, {64, 20000}), repete("abbab", 13)},
      {plantado(longa_65, 40000, 1, {64, 20000, 39935}), longa_65},
      // Text of period 20 and a word of it with its odd byte far in, where
      // the plan by rare bytes does not look.
      {periodico(vinte, 90000, em_vinte, {20, 700, 60001, 89200}), em_vinte},
      // The same with period 80, longer than any the plan breaks: Two-Way's
      // text.
      {periodico(oitenta, 90000, em_oitenta, {80, 1000, 60001, 89200}), em_oitenta},
  };
}

std::vector<Caso> adversarios() {
  const std::string a500 = std::string(500, 'a');
  std::mt19937_64 gerador(7);
  const std::string longa = aleatorio(gerador, "ab", 70000); // longer than 64 KiB
  std::vector<Caso> c{
      {"aaaa", "aa"},
      {"aaa", "aa"},
      {"aaaaa", "aa"},
      {std::string(1000, 'a'), "aa"},
      {std::string(1001, 'a'), "aaa"},
      // Runs of the repeated byte that start on odd offsets, so that a run
      // spanning whole blocks begins mid-block.
      {"x" + std::string(1000, 'a'), "aa"},
      {"b" + std::string(129, 'a') + "b" + std::string(300, 'a'), "aa"},
      {"abababab", "abab"},
      {"abababa", "aba"},
      {"aabaabaabaab", "aab"},
      {"abcabcabcabd", "abcabcabd"},
      {"zqzqzqzqz", "zqz"},
      {"abc", "abc"},
      {"ab", "abc"},
      {"", "a"},
      {"", "ab"},
      {std::string(100, 'x') + "needle", "needle"},
      {std::string(100, 'x') + "ne", "ne"},
      {"a\0b\0a\0b\0"s, "\0b"s},
      {"\0\0\0\0\0"s, "\0\0"s},
      {"\0\0\0\0\0"s, "\0"s},
      {"\xFF\xFF\xFF\xFE\xFF\xFF", "\xFF\xFF"},
      {"\xFF\x00\xFF\x00\xFF"s, "\xFF"},
      {"banana", "a"},
      {"banana", "ana"},
      {"a\nb\na\nb", "\na"},
      {"ção não são", "ção"},
      {"ção não são", "ã"},
      {std::string(3000, 'a'), a500 + "b" + a500},
      {std::string(700, 'a') + a500 + "b" + a500 + a500 + "b" + a500, a500 + "b" + a500},
      {a500 + "b" + a500 + "b" + a500, a500 + "b" + a500},
      {longa + longa + "ab" + longa, longa},
      {longa.substr(1) + longa, longa},
      {repete("ab", 100000), repete("ab", 35000)},
      {std::string(200001, 'a'), std::string(70000, 'a')},
      {repete("e the", 1000) + " quixote e", "e quixote e"},
      // The empty word counts characters.
      {"", ""},
      {"abc", ""},
      {"ção", ""},
      {"\xE2\x82\x41", ""},
  };
  for (Caso &q : quase_iguais())
    c.push_back(std::move(q));
  return c;
}

class Busca : public PorNivel<Caminho> {
protected:
  bool aceita(std::string_view palavra) const {
    return palavra.size() >= GetParam().minimo && palavra.size() <= GetParam().maximo;
  }
  void confere(std::string_view texto, std::string_view palavra, std::size_t deslocamento) {
    if (!aceita(palavra))
      return;
    SCOPED_TRACE(testing::Message()
                 << "text of " << texto.size() << " bytes, word of " << palavra.size() << " bytes");
    em_cada_copia(texto, deslocamento, ocorrencias_ingenuas(texto, palavra),
                  [&](std::string_view t) { return GetParam().conta(t, palavra); });
  }
};

TEST_P(Busca, AdversarialCases) {
  for (const Caso &caso : adversarios())
    for (std::size_t deslocamento : {0, 1, 15, 33})
      confere(caso.texto, caso.palavra, deslocamento);
}

// A word at every position around the 16/32/64-byte vector edges and at the
// very end of the text, alone and next to a copy of itself.
TEST_P(Busca, WordAtEveryPosition) {
  for (const std::string &palavra :
       {"q"s, "xy"s, "xyz"s, "aa"s, "aab"s, "abcabca"s, "abcdefghijklmnopqrst"s}) {
    for (std::size_t pos = 0; pos <= 140; ++pos) {
      const std::string fundo(pos, '.');
      confere(fundo + palavra, palavra, pos % 7);
      confere(fundo + palavra + "...", palavra, 0);
      confere(fundo + palavra + palavra.substr(0, palavra.size() - 1), palavra, 3);
      confere(fundo + palavra + palavra, palavra, 0);
    }
  }
}

// Small alphabets make matches and false candidates frequent, which is
// where overlap handling and the hand-over to Two-Way can go wrong.
TEST_P(Busca, RandomTextsOverSmallAlphabets) {
  std::mt19937_64 gerador(20240531);
  const std::string_view alfabetos[] = {"a", "ab", "abc", "a\0\xFF"sv, "ab\n"};
  for (int volta = 0; volta < 600; ++volta) {
    const std::string_view alfabeto = alfabetos[gerador() % std::size(alfabetos)];
    const std::string texto = aleatorio(gerador, alfabeto, gerador() % 700);
    std::string palavra;
    if (gerador() % 2 && !texto.empty()) {
      const std::size_t inicio = gerador() % texto.size();
      palavra = texto.substr(inicio, 1 + gerador() % 20);
    } else {
      palavra = aleatorio(gerador, alfabeto, 1 + gerador() % 12);
    }
    confere(texto, palavra, gerador() % 64);
  }
}

// Texts long enough for the kernels to judge stretches of blocks as dense or
// sparse and to switch between the two ways of comparing, with matches
// thinning out and thickening again along the text.
TEST_P(Busca, LongTextsOfVaryingDensity) {
  std::mt19937_64 gerador(4242);
  for (int volta = 0; volta < 12; ++volta) {
    std::string texto;
    while (texto.size() < 150000) {
      const bool denso = gerador() % 2;
      texto +=
          aleatorio(gerador, denso ? "ab" : "abcdefghijklmnopqrstuvwxyz", 1 + gerador() % 40000);
    }
    const std::string palavra = aleatorio(gerador, "ab", 2 + gerador() % 7);
    confere(texto, palavra, gerador() % 64);
  }
}

// A clean stretch of every length, then near misses with matches among
// them: with no budget the prefilter hands over at the first few false
// candidates, so the hand-over falls at every offset from a block's start and
// at every distance from a match; with the default one, further on.
TEST_P(Busca, NearMissesAfterACleanStretchOfEveryLength) {
  const std::string quase = "aaabababababababababa";
  const std::string borda = "aab" + repete("ab", 9) + "aab";
  const std::string unidade = repete("ab", 60) + "b";
  for (std::size_t k = 0; k <= 140; ++k) {
    const std::size_t a = k % 29, b = 3 * k % 61;
    confere(std::string(k, 'x') + periodico(unidade, 2500, quase, {a, 400 + b, 2400}), quase,
            k % 5);
    confere(std::string(k, 'x') + periodico(unidade, 2500, borda, {a, a + 21, 900 + b}), borda, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, Busca, testing::ValuesIn(caminhos()), nome_do_caso<Caminho>);

// Where the last match ends: a count that goes on in the next buffer starts
// there for a word that can overlap itself, so every level and the hand-over
// to Two-Way must agree with the plain greedy scan.
std::size_t fim_da_ultima(std::string_view texto, std::string_view palavra) {
  std::size_t fim = 0;
  for (std::size_t i = 0; i + palavra.size() <= texto.size();)
    if (texto.compare(i, palavra.size(), palavra) == 0) {
      i += palavra.size();
      fim = i;
    } else {
      ++i;
    }
  return fim;
}

struct NivelNomeado {
  std::string nome;
  Nivel nivel;
  // At the AVX-512 level, whether a repeated byte may go in vector lanes
  // (where the processor has them): off, the block loop of processors
  // without AVX-512 CD and VPOPCNTDQ.
  bool faixas = true;
};

std::vector<NivelNomeado> todos_os_niveis() {
  std::vector<NivelNomeado> v;
  for (const auto &[nome, nivel] : niveis)
    v.push_back({nome, nivel});
  return v;
}

class FimDaUltima : public PorNivel<NivelNomeado> {};

TEST_P(FimDaUltima, WordsWithABorderAtEveryBudget) {
  std::vector<Caso> casos;
  for (const Caso &c : adversarios())
    if (tem_borda(c.palavra))
      casos.push_back(c);
  std::mt19937_64 gerador(99);
  for (int volta = 0; volta < 300; ++volta) {
    std::string palavra = "a";
    palavra += aleatorio(gerador, "ab", gerador() % 10);
    palavra += 'a';
    casos.push_back({aleatorio(gerador, gerador() % 2 ? "ab" : "aab", gerador() % 3000), palavra});
  }
  for (const Caso &c : casos)
    for (const uint64_t folga : {folga_padrao, uint64_t(0)}) {
      const PalavraPreparada palavra(c.palavra, hospedeiro_nativo(), GetParam().nivel, folga);
      const Achados a = palavra.conta(c.texto);
      ASSERT_EQ(a.proximo, fim_da_ultima(c.texto, c.palavra))
          << "folga " << folga << ", word of " << c.palavra.size() << " bytes, text of "
          << c.texto.size();
      ASSERT_EQ(a.total, ocorrencias_ingenuas(c.texto, c.palavra));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, FimDaUltima, testing::ValuesIn(todos_os_niveis()),
                         nome_do_caso<NivelNomeado>);

// Which method counts which stretch: the level's pair kernel, run as the
// front runs it (with the plan fitted to the text), and from where it hands
// over, the same kernel with the word's wide plan.
Parcial nucleo(Nivel nivel, std::string_view texto, const PlanoPar &plano) {
  return nucleos_do_nivel(nivel).par(texto, plano, folga_padrao);
}

struct Entrega {
  std::string nome;
  std::string texto, palavra;
  bool par_desiste, amplo_desiste; // whether the pair, then the wide plan, hand over
};

std::vector<Entrega> entregas() {
  std::mt19937_64 gerador(31337);
  const std::vector<Caso> q = quase_iguais();
  std::string prosa = aleatorio(gerador, "abcdefghijklmnopqrstuvwxyz     ", 200000);
  prosa.replace(123456, 19, "extraordinariamente");
  std::string binario = aleatorio(gerador, "ab", 200000);
  binario.replace(77777, 21, q[0].palavra);
  return {
      // The word's rarest bytes, and those where it breaks period 1, are in
      // place at every other start of "abab"; the pair fitted to the text is
      // where it breaks period 2 (its second 'a' and first 'b'), never in
      // place together there, so the pair alone counts it.
      {"period_2_near_miss", q[0].texto, q[0].palavra, false, false},
      {"period_2_near_miss_with_a_border", q[2].texto, q[2].palavra, false, false},
      // The pair fitted to "abab" takes the word's "bb": never in place.
      {"ab_repeated_and_a_longer_word", q[3].texto, q[3].palavra, false, false},
      // The word's odd byte lies hundreds of bytes into it, where a pair
      // of rare bytes would not look. Every pair of the word's bytes before
      // it is in place at one start in 9 (or, below, 20); the pair fitted
      // to the text is the two bytes where the word breaks its period (530
      // and 521; 590 and 570), never in place together.
      {"period_9_near_miss", q[5].texto, q[5].palavra, false, false},
      {"period_20_near_miss", q[10].texto, q[10].palavra, false, false},
      // Period 80, past the periods the wide plan breaks, the same: no
      // near miss of either text reaches the wide plan, let alone Two-Way
      // (which the pair with no budget reaches in the Busca tables).
      {"period_80_near_miss", q[11].texto, q[11].palavra, false, false},
      // Near misses planted at every start where the wide plan's bytes fit:
      // they stop the pair, while the wide plan's false candidates cannot
      // come closer than the periods it breaks, too few to stop it.
      {"planted_near_misses", q[6].texto, q[6].palavra, true, false},
      {"planted_near_misses_of_a_word_of_65_bytes", q[9].texto, q[9].palavra, true, false},
      // A word of period 5: its plan compares a byte of every residue mod 5,
      // so its bytes planted wherever they fit make the text repeat the word
      // (matches, not near misses) and the pair never hands over.
      {"planted_bytes_of_a_periodic_word", q[8].texto, q[8].palavra, false, false},
      // Two letters at random: the pair is in place at a quarter of the starts,
      // all eight bytes at one in 256.
      {"random_two_letters", binario, q[0].palavra, true, false},
      // Where the pair is rare the charge never adds up.
      {"prose_like_letters", prosa, "extraordinariamente", false, false},
  };
}

// Where the text repeats a short period that the word keeps for a while,
// the pair fitted to the text must be one that the period cannot hold:
// otherwise it is in place at a start in every period and each is a false
// candidate. Counted here by the pair's own definition, start by start.
TEST(PlanoNoTexto, FittedPairIsRarelyInPlaceInTextOfAShortPeriod) {
  const std::vector<Caso> q = quase_iguais();
  struct Linha {
    const char *nome;
    const Caso &caso;
  };
  const Linha linhas[] = {
      {"near_miss_breaking_period_1_first", q[0]}, // aaabab... in (ab)^500 b
      {"near_miss_with_a_border", q[2]},           // aab(ab)^9aab in (ab)^400 b
      {"word_with_bb_in_ab", q[3]},                // (ab)^20 b in (ab)*
  };
  for (const Linha &l : linhas) {
    SCOPED_TRACE(l.nome);
    const std::string_view amostra = std::string_view(l.caso.texto).substr(0, 65536);
    const std::string &w = l.caso.palavra;
    std::vector<uint32_t> falha(w.size());
    const PlanoPar p =
        planeja_par_no_texto(w, periodo_de(w), amostra, quebra_mais_cara(w, falha.data()));
    ASSERT_LT(p.pos[0], w.size());
    ASSERT_LT(p.pos[1], w.size());
    std::size_t em_lugar = 0;
    for (std::size_t i = 0; i + w.size() <= amostra.size(); ++i)
      em_lugar += amostra[i + p.pos[0]] == w[p.pos[0]] && amostra[i + p.pos[1]] == w[p.pos[1]];
    EXPECT_LE(em_lugar * 64, amostra.size())
        << "pair at " << p.pos[0] << " and " << p.pos[1] << " in place at " << em_lugar;
  }
}

class Entregas : public PorNivel<NivelNomeado> {};

TEST_P(Entregas, EachMethodTakesOverOnTheTextItExistsFor) {
  for (const Entrega &e : entregas()) {
    SCOPED_TRACE(e.nome);
    const std::string_view texto = e.texto;
    std::vector<uint32_t> falha(e.palavra.size());
    const PlanoPar plano =
        planeja_par_no_texto(e.palavra, periodo_de(e.palavra), texto.substr(0, 65536),
                             quebra_mais_cara(e.palavra, falha.data()));
    ASSERT_TRUE(tem_amplo(plano));
    const Parcial par = nucleo(GetParam().nivel, texto, plano);
    ASSERT_EQ(par.desistiu != SIZE_MAX, e.par_desiste) << "pair stopped at " << par.desistiu;
    // Counts from a prefix, then hands the rest on: both together must be the
    // whole count, wherever the hand-over fell.
    const int64_t esperado = ocorrencias_ingenuas(texto, e.palavra);
    if (!e.par_desiste) {
      EXPECT_EQ(par.total, esperado);
      continue;
    }
    // A false candidate is charged what it costs, so near misses at every
    // other start stop the pair within its budget, not far into the text.
    EXPECT_LT(par.desistiu, std::size_t(16384));
    EXPECT_EQ(par.total, ocorrencias_ingenuas(texto.substr(0, par.desistiu), e.palavra));
    const std::string_view resto = texto.substr(par.desistiu);
    const Parcial largo = nucleo(GetParam().nivel, resto, amplo(plano));
    ASSERT_EQ(largo.desistiu != SIZE_MAX, e.amplo_desiste)
        << "wide plan stopped at " << largo.desistiu;
    if (!e.amplo_desiste) {
      EXPECT_EQ(par.total + largo.total, esperado);
    }
    // And the front, which chains them and Two-Way, counts them all.
    EXPECT_EQ(conta_par(texto, e.palavra, GetParam().nivel), esperado);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Entregas, testing::ValuesIn(todos_os_niveis()),
                         nome_do_caso<NivelNomeado>);

// Words that overlap themselves, in runs of their own periodic extension
// (a run of spaces, of "a", of "abab..."): the kernels count such runs a
// chain at a time. Every run length and every start around the 64-byte
// blocks and the 16 KiB stretches, ended by every kind of glitch (a foreign
// byte, or one of the word's own that shifts the phase), against the plain
// greedy scan, and every level against the portable one.
// Among them strides of every kind the kernels tell apart: runs of one byte
// with a stride of 2, 4 or 8 (a power of two) and of 3; longer periods with
// strides of 4, 6, 8, 9, 10, 12 and 14 (the longest an exact word has:
// "abcdefga"), among them every period and stride that dense blocks count
// by phase (par.h, bloco_cadeias: period 2 with strides 4, 6 and 8, 3 with
// 6, 4 with 8); and a word longer than the exact compare.
const std::string_view palavras_com_borda[] = {
    "aa",      "aaa",     "aba",      "abab",        "  ",       "    ",   "--",
    "==",      "00",      "\t\t",     "aabaa",       "abaab",    "abaaba", "aaaaaaaa",
    "e de e",  "abcabca", "abcdefga", "abcabcabcab", "\r\n\r\n", "-=-=",   "ababa",
    "abababa", "abcab",   "abcda",    "abcdefab"};

// The word's smallest period, by the definition: the least d with
// w[i] = w[i + d] wherever both exist.
std::size_t periodo_ingenuo(std::string_view w) {
  std::size_t d = 1;
  while (d < w.size() && w.substr(d) != w.substr(0, w.size() - d))
    ++d;
  return d;
}

// `n` bytes of the word's periodic extension, from phase `fase`.
std::string extensao(std::string_view w, std::size_t fase, std::size_t n) {
  const std::size_t p = periodo_ingenuo(w);
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i)
    s[i] = w[(fase + i) % p];
  return s;
}

// Prose of short words, the commonest ones among them, where " de ", " a ",
// " o " and " e " are dense but never follow themselves: a block of it has no
// two candidates of one of them a period apart.
std::string prosa_curta(std::size_t tamanho, uint64_t semente) {
  std::mt19937_64 gerador(semente);
  const std::string_view palavras[] = {"de",  "a",  "o",  "e",  "casa", "que",
                                       "uma", "do", "da", "em", "não",  "se"};
  std::string t;
  std::size_t anterior = std::size(palavras);
  while (t.size() < tamanho) {
    std::size_t k;
    do
      k = gerador() % std::size(palavras);
    while (k == anterior);
    anterior = k;
    t += palavras[k];
    t += gerador() % 12 ? " " : ", ";
  }
  return t;
}

class Corridas : public PorNivel<NivelNomeado> {
protected:
  void confere(std::string_view texto, std::string_view palavra) {
    const Achados a = PalavraPreparada(palavra, hospedeiro_nativo(), GetParam().nivel).conta(texto);
    const Achados portatil =
        PalavraPreparada(palavra, hospedeiro_nativo(), Nivel::escalar).conta(texto);
    ASSERT_EQ(a.total, ocorrencias_ingenuas(texto, palavra))
        << "word \"" << palavra << "\", text of " << texto.size();
    ASSERT_EQ(a.proximo, fim_da_ultima(texto, palavra)) << "word \"" << palavra << "\"";
    ASSERT_EQ(a.total, portatil.total);
  }
};

TEST_P(Corridas, RunsOfEveryLengthAtEveryStartAroundBlocks) {
  for (const std::string_view palavra : palavras_com_borda) {
    const std::string glitches[] = {"x", std::string(1, palavra[0]), std::string(1, palavra.back()),
                                    "xx"};
    for (std::size_t inicio = 0; inicio < 70; inicio += 3)
      for (std::size_t n = 1; n <= 140; ++n) {
        const std::string &g = glitches[(inicio + n) % std::size(glitches)];
        const std::string texto = std::string(inicio, '.') + extensao(palavra, n % 3, n) + g +
                                  extensao(palavra, 0, 200 - n) + g + extensao(palavra, 1, n);
        confere(texto, palavra);
      }
  }
}

// Runs that cross the 16 KiB stretches in which the kernels judge density,
// and long runs with one glitch per 64 KiB or per few bytes.
TEST_P(Corridas, LongRunsAcrossStretchesWithGlitches) {
  for (const std::string_view palavra : palavras_com_borda) {
    for (const std::size_t corte : {16383, 16384, 16385, 16390, 32768 + 63, 65536 - 1}) {
      std::string texto = extensao(palavra, 0, 140000);
      texto[corte] = 'x';
      texto[corte + 65536] = palavra[0];
      confere(texto, palavra);
    }
  }
}

// Text that repeats itself with a gap between two matches (the text's own
// period or a multiple of it): "aba" every 4 bytes in "abab...", every 3 in
// "aabaab..." and "abaaba...", every 4 standing apart in "abaxabax...";
// chained words of longer periods. Past the first stretch the kernels count
// such text by arithmetic, block after block (par.h, conta_repeticao), so a
// glitch at every offset across three block edges (a foreign byte, or the
// word's first or last byte) and the text's end at every offset of two
// blocks show where the arithmetic must stop and the blocks go on: a
// glitch inside the last match, at a block's first or last byte, within the
// 128 bytes the text ends in.
struct Repetido {
  std::string_view palavra, unidade;
};
const Repetido repetidos[] = {{"aba", "ab"},        {"aba", "aab"},     {"aba", "aba"},
                              {"aba", "abax"},      {"aba", "abaab"},   {"abab", "ab"},
                              {"ababa", "ab"},      {"abaab", "abaab"}, {"abcda", "abcd"},
                              {"\r\n\r\n", "\r\n"}, {"-=-=", "-="},     {"abcabca", "abc"}};
// Words of one repeated byte in text whose period divides a block, whose
// groups of blocks the vector kernels count as the one before: up to the
// glitch, where a block's mask or the run into the group changes.
const Repetido repetidos_de_um_byte[] = {{"aa", "a31b"},  {"aaa", "a31b"}, {"aaaaa", "a15b"},
                                         {"a17", "a31b"}, {"a37", "a31b"}, {"aa", "ab"},
                                         {"aaa", "a7b"}};

// "a31b" for 31 a's and a b: the rows above stay readable.
std::string por_extenso(std::string_view s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::size_t k = 0, j = i + 1;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9')
      k = 10 * k + std::size_t(s[j++] - '0');
    r.append(j > i + 1 ? k : 1, s[i]);
    i = j - 1;
  }
  return r;
}

TEST_P(Corridas, RepeatingTextWithAGlitchAtEveryOffset) {
  std::vector<Repetido> todos(std::begin(repetidos), std::end(repetidos));
  todos.insert(todos.end(), std::begin(repetidos_de_um_byte), std::end(repetidos_de_um_byte));
  for (const Repetido &rr : todos) {
    const std::string palavra = por_extenso(rr.palavra), unidade = por_extenso(rr.unidade);
    const Repetido r{palavra, unidade};
    const std::string glitches[] = {"x", std::string(1, r.palavra[0]),
                                    std::string(1, r.palavra.back())};
    std::string longo;
    while (longo.size() < 4000)
      longo += r.unidade;
    for (std::size_t o = 0; o < 200; ++o) {
      std::string texto = longo.substr(0, 3000 + o * 37 % 130);
      texto[1900 + o] = glitches[o % 3][0];
      confere(texto, r.palavra);
    }
  }
}

// Short bordered words in prose (" de ", " a "), whose dense blocks mostly
// have no two candidates a period apart and are counted by a popcount, with
// a chain of the word (" de de de") planted across a block's edge, a
// stretch's edge and the text's last bytes, at every offset from ten bytes
// before to ten after and of one to four matches: a chain that starts at a
// block's very first byte or ends at its last, one that starts in a block
// with no chain of two and goes on into the next, the last match of a text
// inside a block counted by popcount.
TEST_P(Corridas, BorderedWordsInProseWithChainsAcrossEdges) {
  const std::string prosa = prosa_curta(20000, 3);
  for (const std::string_view palavra : {" de ", " a "}) {
    const std::size_t p = periodo_ingenuo(palavra);
    for (const std::size_t borda :
         {std::size_t(4096), std::size_t(64 * 16 + 16384), prosa.size() - 128, prosa.size() - 64})
      for (std::size_t n = 1; n <= 4; ++n) {
        const std::string cadeia = extensao(palavra, 0, n * p + 1);
        for (std::size_t o = borda - 10; o <= borda + 10 && o + cadeia.size() <= prosa.size();
             ++o) {
          std::string texto = prosa;
          texto.replace(o, cadeia.size(), cadeia);
          SCOPED_TRACE("chain of " + std::to_string(n) + " at " + std::to_string(o));
          confere(texto, palavra);
        }
      }
  }
}

// Random runs of random lengths and phases, glued by random glitches, long
// enough to switch the kernels between their sparse and dense loops.
TEST_P(Corridas, RandomRunsAndGlitches) {
  std::mt19937_64 gerador(271828);
  for (int volta = 0; volta < 60; ++volta) {
    const std::string_view palavra = palavras_com_borda[gerador() % std::size(palavras_com_borda)];
    const std::string alfabeto = std::string(palavra) + "x";
    std::string texto;
    const std::size_t maximo = 1 + gerador() % 300;
    while (texto.size() < 40000) {
      texto += extensao(palavra, gerador() % 8, 1 + gerador() % maximo);
      texto += aleatorio(gerador, alfabeto, 1 + gerador() % 3);
    }
    confere(texto, palavra);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Corridas, testing::ValuesIn(todos_os_niveis()),
                         nome_do_caso<NivelNomeado>);

// Texts where a word's candidates are dense, the ones the portable kernel
// counts in 64-start blocks of 64-bit words rather than one memchr at a
// time: indented lines, runs of "a" of 1 to 70, "aab" repeated, separator
// lines of "-", words with a border and without, long words whose pair is
// in place far more often than the word. The alphabets of the random rows
// hold bytes one bit away from the word's (0x01 and 0x80 apart), where a
// zero-byte test with false positives (a borrow into the next byte) or one
// blind to the top bit would find a candidate that is not there.
struct Denso {
  std::string nome, texto, palavra;
};

std::string linhas_recuadas(std::mt19937_64 &gerador, std::size_t tamanho) {
  std::string t;
  while (t.size() < tamanho)
    t += std::string(gerador() % 21, ' ') + aleatorio(gerador, "abc (){};=", 1 + gerador() % 30) +
         "\n";
  return t;
}

// Words of 17 to 64 bytes (and one past) on log lines, their pair in place
// about once a block: every other line holds the word, the others a near
// miss wrong in one byte of it, each byte in turn, so that a compare that
// skipped a byte of the word, or looked one past it, counts a near miss.
// Lines of 20 to 99 bytes put the candidates at every place of a block and
// of the text's end. And a word with a border whose overlapping matches
// fall in two blocks, where greedy counts only the first.
struct EmLinhas {
  std::string nome, texto, palavra;
};
std::vector<EmLinhas> em_linhas() {
  std::mt19937_64 gerador(4949);
  std::vector<EmLinhas> v;
  const std::string frase =
      "usuario joao.silva sessao 1 INFO servico iniciado no terminal 7 da sala 2";
  for (const std::size_t m : {17, 18, 31, 32, 33, 49, 63, 64, 65}) {
    const std::string w = frase.substr(0, m);
    std::string t;
    for (std::size_t k = 0; t.size() < 30000; ++k) {
      std::string linha = w;
      if (k % 2)
        linha[k / 2 % m] ^= 0x20;
      t += aleatorio(gerador, "abcdefgh \r\n", 20 + gerador() % 80) + linha;
    }
    v.push_back({std::to_string(m) + "_bytes_on_log_lines", t, w});
  }
  std::string sobrepostos;
  while (sobrepostos.size() < 30000)
    sobrepostos += aleatorio(gerador, "abcdefgh \n", 20 + gerador() % 80) +
                   (gerador() % 2 ? "usuario joao.silva usuario joao.silva usuario"
                                  : "usuario joao.silva usuario");
  v.push_back({"overlapping_names_across_blocks", sobrepostos, "usuario joao.silva usuario"});
  return v;
}

std::vector<Denso> densos() {
  std::mt19937_64 gerador(8080);
  const std::string recuado = linhas_recuadas(gerador, 6000);
  std::string corridas_a, separadores, aab;
  for (std::size_t n = 1; n <= 70; ++n)
    corridas_a += std::string(n, 'a') + (n % 3 ? "b" : "ba");
  while (separadores.size() < 5000)
    separadores += std::string(1 + gerador() % 80, '-') + "\n" +
                   aleatorio(gerador, "ab- ", gerador() % 40) + "\n";
  while (aab.size() < 5000)
    aab += gerador() % 40 ? "aab" : "ab";
  // Zero-padded numbers, 8 to 24 digits wide; runs of two bytes side by
  // side, where a run of the other byte must count nothing.
  std::string zeros, lado_a_lado;
  while (zeros.size() < 5000) {
    const std::string n = std::to_string(gerador() % (uint64_t(1) << (gerador() % 40)));
    zeros += std::string(8 + gerador() % 17 - std::min<std::size_t>(n.size(), 8), '0') + n + ";";
  }
  // Runs of dashes far apart in letters, one ending the text: the portable
  // kernel looks for the next dash past blocks without one.
  std::string longe;
  while (longe.size() < 20000)
    longe +=
        aleatorio(gerador, "abcdefgh \n", gerador() % 900) + std::string(38 + gerador() % 12, '-');
  // Runs of exactly 40 dashes that start right after a block without one.
  std::string bloco_a_bloco;
  for (std::size_t k = 0; bloco_a_bloco.size() < 5000; ++k)
    bloco_a_bloco += std::string(40, '-') + std::string(24 + 64 * (1 + k % 3), 'x');
  while (lado_a_lado.size() < 5000)
    lado_a_lado += std::string(1 + gerador() % 30, gerador() % 2 ? '=' : '-');
  std::string registro, cadeias_abc;
  while (registro.size() < 6000)
    registro += "2026-12-1" + std::to_string(5 + gerador() % 2) + " 1" +
                std::to_string(gerador() % 10) + ":00 " +
                aleatorio(gerador, "abc 2026-", gerador() % 60) + "\n";
  while (cadeias_abc.size() < 5000)
    cadeias_abc += gerador() % 3 ? "abcdefg" : gerador() % 2 ? "abc" : "ab";
  // Words of 9 to 16 bytes without a border, each compared whole in its
  // dense stretches: its matches among near misses that differ from it in
  // one byte, any of them, so a byte left out of the compare, or one too
  // many, changes the count.
  const std::string digitos = "0123456789abcdef";
  std::vector<std::string> quase_inteiras;
  for (std::size_t m = 9; m <= 16; ++m) {
    const std::string w = digitos.substr(0, m);
    std::string t;
    while (t.size() < 3000) {
      std::string copia = w;
      if (gerador() % 2)
        copia[gerador() % m] = digitos[gerador() % 16];
      t += copia + std::string(gerador() % 3, 'x');
    }
    quase_inteiras.push_back(t);
  }
  // The same for 17 to 32 bytes, slid over whole in dense stretches at the
  // levels that slide, over several stretches of blocks (16 KiB each), so
  // that matches cross blocks and stretches at every phase.
  const std::string digitos32 = digitos + "ghijklmnopqrstuv";
  std::vector<std::string> quase_longas;
  for (std::size_t m = 17; m <= 32; ++m) {
    const std::string w = digitos32.substr(0, m);
    std::string t;
    while (t.size() < 40000) {
      std::string copia = w;
      if (gerador() % 4 == 0)
        copia[gerador() % m] = digitos32[gerador() % 32];
      t += copia + std::string(gerador() % 3, 'x');
    }
    quase_longas.push_back(t);
  }
  // Runs of 1 to 60 "a", each ended by "b", with one run in every stretch
  // broken by a "c": a^20 b is in most of them, and a glitch may cut a
  // match anywhere in a block.
  std::string corridas_longas;
  while (corridas_longas.size() < 60000) {
    std::string corrida = std::string(1 + gerador() % 60, 'a') + "b";
    if (corridas_longas.size() % 16384 < 40)
      corrida[gerador() % corrida.size()] = 'c';
    corridas_longas += corrida;
  }
  // A word that is mostly one run of dashes with bytes before and after it
  // (counted by doublings of the run where the level has 64-byte
  // registers), among copies whose run is a byte short or long or whose
  // other bytes are one letter off: its run is cut at every place in a
  // block, and a byte left out of the compare changes the count.
  // (Their own generator: the rows after them keep their texts.)
  std::mt19937_64 rotulos(91);
  const auto rotulado = [&](const std::string &antes, std::size_t corrida,
                            const std::string &depois) {
    std::string t;
    while (t.size() < 40000) {
      std::string a = antes, d = depois;
      if (!a.empty() && rotulos() % 6 == 0)
        a[rotulos() % a.size()] ^= 0x20;
      if (!d.empty() && rotulos() % 6 == 0)
        d[rotulos() % d.size()] ^= 0x20;
      t += a + std::string(corrida + rotulos() % 3 - 1, '-') + d;
    }
    return std::pair(t, antes + std::string(corrida, '-') + depois);
  };
  const auto [rotulo_14, palavra_14] = rotulado("x", 14, "yz");
  const auto [rotulo_15, palavra_15] = rotulado("x", 15, "yz");
  const auto [rotulo_20, palavra_20] = rotulado("x", 20, "yz");
  const auto [rotulo_29, palavra_29] = rotulado("x", 29, "yz");
  const auto [corrida_rotulo, palavra_corrida_rotulo] = rotulado("", 21, "yz");
  const auto [rotulo_corrida, palavra_rotulo_corrida] = rotulado("yzx", 17, "");
  // Dense, then sparse for longer than a stretch, then dense again: the
  // loop must leave its dense stretches and come back to them.
  std::string denso_ralo_denso;
  const auto linhas_de_data = [&] {
    for (const std::size_t fim = denso_ralo_denso.size() + 20000; denso_ralo_denso.size() < fim;)
      denso_ralo_denso += (gerador() % 4 ? "2026-12-16 " : "2026-12-15 ") +
                          aleatorio(gerador, "abc 2026-", gerador() % 50) + "\n";
  };
  linhas_de_data();
  denso_ralo_denso += aleatorio(gerador, "abcdefghij -\n", 24000);
  linhas_de_data();
  // The same with a user name of 18 bytes on a third of a log's lines.
  std::string usuarios;
  const auto linhas_de_usuario = [&] {
    for (const std::size_t fim = usuarios.size() + 20000; usuarios.size() < fim;)
      usuarios += std::string("2026-12-16 usuario ") +
                  (gerador() % 3 ? "maria.souza " : "joao.silva ") +
                  aleatorio(gerador, "abc jos.", gerador() % 40) + "\n";
  };
  linhas_de_usuario();
  usuarios += aleatorio(gerador, "abcdefghij -\n", 24000);
  linhas_de_usuario();
  // Names one after another, where a word that begins and ends with
  // "usuario" overlaps the next.
  std::string usuarios_seguidos;
  while (usuarios_seguidos.size() < 40000)
    usuarios_seguidos += gerador() % 5 ? "usuario joao.silva " : "usuario maria ";
  const std::string perto_de_a = "aa`\xE1\xE0`"; // 'a', 'a' ^ 0x01, 'a' ^ 0x80, 'a' ^ 0x81
  const std::string perto_de_espaco = "  !\xA0\xA1";
  std::vector<Denso> v = {
      {"two_spaces_indented", recuado, "  "},
      {"four_spaces_indented", recuado, "    "},
      {"eight_spaces_indented", recuado, "        "},
      {"indent_then_token", recuado, "  {"},
      {"aa_in_runs", corridas_a, "aa"},
      {"aaa_in_runs", corridas_a, "aaa"},
      {"ab_in_runs", corridas_a, "ab"},
      {"aba_in_aab", aab, "aba"},
      {"aab_in_aab", aab, "aab"},
      {"dashes", separadores, "--"},
      {"three_dashes", separadores, "---"},
      {"dash_space", separadores, "- "},
      {"aa_one_bit_away", aleatorio(gerador, perto_de_a, 5000), "aa"},
      {"a_grave_a_one_bit_away", aleatorio(gerador, perto_de_a, 5000), "a`a"},
      {"no_border_one_bit_away", aleatorio(gerador, perto_de_a, 5000), "a\xE1"},
      {"spaces_one_bit_away", aleatorio(gerador, perto_de_espaco, 5000), "  "},
      {"nul_bytes", aleatorio(gerador, "\0\0\x01\x80"s, 5000), "\0\0"s},
      {"ff_bytes", aleatorio(gerador, "\xFF\xFF\xFE\x7F", 5000), "\xFF\xFF"},
      // Longer than the exact compare: the pair is in place in every run,
      // the word only where its "b" is.
      {"long_word_in_runs", corridas_a, "aaaaaaaaaaab"},
      {"long_word_indented", recuado, "          {"},
      {"longer_word_in_runs", corridas_a, std::string(19, 'a') + "b"},
      // Up to 16 bytes the whole word is compared and the mask counted:
      // a date on most lines of a log, a number among zero-padded ones, and
      // a word with a border whose candidates overlap ("abc" chains).
      {"date_in_log_lines", registro, "2026-12-16"},
      {"padded_number", zeros, "0000000001"},
      {"sixteen_byte_word_with_a_border", cadeias_abc, "abcdefgabcdefgab"},
      {"ten_byte_word_with_a_border", cadeias_abc, "abcdefgabc"},
      {"nine_bytes_among_near_misses", quase_inteiras[0], digitos.substr(0, 9)},
      {"ten_bytes_among_near_misses", quase_inteiras[1], digitos.substr(0, 10)},
      {"eleven_bytes_among_near_misses", quase_inteiras[2], digitos.substr(0, 11)},
      {"twelve_bytes_among_near_misses", quase_inteiras[3], digitos.substr(0, 12)},
      {"thirteen_bytes_among_near_misses", quase_inteiras[4], digitos.substr(0, 13)},
      {"fourteen_bytes_among_near_misses", quase_inteiras[5], digitos.substr(0, 14)},
      {"fifteen_bytes_among_near_misses", quase_inteiras[6], digitos.substr(0, 15)},
      {"sixteen_bytes_among_near_misses", quase_inteiras[7], digitos},
      {"dates_dense_sparse_dense", denso_ralo_denso, "2026-12-16"},
      {"user_name_dense_sparse_dense", usuarios, "usuario joao.silva"},
      {"runs_with_a_glitch_per_stretch", corridas_longas, std::string(20, 'a') + "b"},
      {"runs_with_a_glitch_per_stretch_17", corridas_longas, std::string(16, 'a') + "b"},
      {"runs_with_a_glitch_per_stretch_32", corridas_longas, std::string(31, 'a') + "b"},
      {"runs_with_a_glitch_per_stretch_33", corridas_longas, std::string(32, 'a') + "b"},
      {"labelled_run_of_14", rotulo_14, palavra_14},
      {"labelled_run_of_15", rotulo_15, palavra_15},
      {"labelled_run_of_20", rotulo_20, palavra_20},
      {"labelled_run_of_29", rotulo_29, palavra_29},
      {"run_then_label", corrida_rotulo, palavra_corrida_rotulo},
      {"label_then_run", rotulo_corrida, palavra_rotulo_corrida},
      // Long words with a border, whose matches may overlap: never slid.
      {"long_word_with_a_border_in_chains", cadeias_abc, "abcdefgabcdefgabcdefgab"},
      {"user_name_with_a_border", usuarios_seguidos, "usuario joao.silva usuario"},
      {"17_bytes_among_near_misses", quase_longas[0], digitos32.substr(0, 17)},
      {"18_bytes_among_near_misses", quase_longas[1], digitos32.substr(0, 18)},
      {"19_bytes_among_near_misses", quase_longas[2], digitos32.substr(0, 19)},
      {"20_bytes_among_near_misses", quase_longas[3], digitos32.substr(0, 20)},
      {"21_bytes_among_near_misses", quase_longas[4], digitos32.substr(0, 21)},
      {"22_bytes_among_near_misses", quase_longas[5], digitos32.substr(0, 22)},
      {"23_bytes_among_near_misses", quase_longas[6], digitos32.substr(0, 23)},
      {"24_bytes_among_near_misses", quase_longas[7], digitos32.substr(0, 24)},
      {"25_bytes_among_near_misses", quase_longas[8], digitos32.substr(0, 25)},
      {"26_bytes_among_near_misses", quase_longas[9], digitos32.substr(0, 26)},
      {"27_bytes_among_near_misses", quase_longas[10], digitos32.substr(0, 27)},
      {"28_bytes_among_near_misses", quase_longas[11], digitos32.substr(0, 28)},
      {"29_bytes_among_near_misses", quase_longas[12], digitos32.substr(0, 29)},
      {"30_bytes_among_near_misses", quase_longas[13], digitos32.substr(0, 30)},
      {"31_bytes_among_near_misses", quase_longas[14], digitos32.substr(0, 31)},
      {"32_bytes_among_near_misses", quase_longas[15], digitos32.substr(0, 32)},
      // One repeated byte longer than the exact compare, counted by its runs
      // from the start: runs end on every vector and block edge here.
      {"twelve_spaces_indented", recuado, std::string(12, ' ')},
      {"sixteen_spaces_indented", recuado, std::string(16, ' ')},
      {"forty_dashes", separadores, std::string(40, '-')},
      {"nine_dashes", separadores, std::string(9, '-')},
      {"ten_zeros_padded", zeros, std::string(10, '0')},
      {"equals_beside_dashes", lado_a_lado, std::string(9, '=')},
      {"dashes_far_apart", longe, std::string(40, '-')},
      {"dashes_a_block_apart", bloco_a_bloco, std::string(40, '-')},
      {"dashes_beside_equals", lado_a_lado, std::string(20, '-')},
  };
  // Words of 33 to 64 bytes, each byte of which a near miss gets wrong in
  // turn, among their matches: the compare past the first 32 bytes must
  // look at every one of them (and past 64, the rest too).
  for (const std::size_t m : {33, 40, 48, 57, 63, 64, 65}) {
    std::string w;
    for (std::size_t k = 0; k < m; ++k)
      w += char('A' + k % 26);
    std::string t;
    for (std::size_t k = 0; k < m; ++k) {
      std::string quase = w;
      quase[k] = '#';
      t += quase + w + std::string(k % 3, 'x');
    }
    v.push_back({std::to_string(m) + "_bytes_wrong_in_one_byte", t, w});
  }
  for (auto &[nome, texto, palavra] : em_linhas())
    v.push_back({nome, texto, palavra});
  return v;
}

class Densos : public PorNivel<NivelNomeado> {};

// Every row at every offset modulo 8, in place and behind a prefix of 1 to
// 7 bytes, so the blocks begin at every alignment and cut the runs at every
// place; every level must agree with the reference and with the portable one.
TEST_P(Densos, DenseWordsAtEveryOffset) {
  const Nivel nivel = GetParam().nivel;
  for (const Denso &d : densos()) {
    SCOPED_TRACE(d.nome);
    for (std::size_t deslocamento = 0; deslocamento < 8; ++deslocamento) {
      const std::string texto = std::string(deslocamento, 'x') + d.texto;
      const int64_t esperado = ocorrencias_ingenuas(texto, d.palavra);
      em_cada_copia(texto, deslocamento, esperado,
                    [&](std::string_view t) { return conta_par(t, d.palavra, nivel); });
      em_cada_copia(texto, deslocamento, esperado,
                    [&](std::string_view t) { return conta_par(t, d.palavra, Nivel::escalar); });
      if (tem_borda(d.palavra)) {
        const PalavraPreparada palavra(d.palavra, hospedeiro_nativo(), nivel);
        ASSERT_EQ(palavra.conta(texto).proximo, fim_da_ultima(texto, d.palavra));
      }
    }
  }
}

// The portable kernel alone, with no budget for false candidates: wherever
// it hands over (a long word, between its dense matches), what it counted
// is exactly the matches before that point; an exact word never hands over.
TEST(DensosPortatil, HandOverCountsEveryMatchBeforeIt) {
  int entregas = 0;
  for (const Denso &d : densos()) {
    // A word of one repeated byte never reaches the pair: the front counts
    // it by its runs from the start (its rows run through the front above).
    if (periodo_ingenuo(d.palavra) == 1)
      continue;
    SCOPED_TRACE(d.nome);
    // (Planned as the front plans for this level, which cannot slide: a
    // word of 9 to 16 bytes by its pair first.)
    const PlanoPar plano = planeja_par(d.palavra, periodo_de(d.palavra), {}, false);
    for (const uint64_t folga : {folga_padrao, uint64_t(0)}) {
      const Parcial p = conta_par_escalar(d.texto, plano, folga);
      entregas += p.desistiu != SIZE_MAX;
      const std::size_t ate = std::min(p.desistiu, d.texto.size());
      EXPECT_EQ(p.total, ocorrencias_ingenuas(std::string_view(d.texto).substr(0, ate), d.palavra))
          << "handed over at " << p.desistiu;
    }
  }
  // (The long words' rows are there to hand over: short runs before a "b"
  // put their pair in place where the word is not.)
  EXPECT_LT(0, entregas);
}

// Each level's pair kernel alone on the log lines, with budgets down to
// none and no allowance per byte, so that it hands over at the first false
// candidate it is charged for: what it counted is exactly the matches
// before that point, and with the default budget it counts them all.
TEST_P(Densos, LongWordsOnLogLinesHandOverAfterEveryMatchBeforeIt) {
  const NucleoPar par = nucleos_do_nivel(GetParam().nivel).par;
  int entregas = 0;
  for (const EmLinhas &e : em_linhas()) {
    SCOPED_TRACE(e.nome);
    PlanoPar plano = planeja_par_no_texto(e.palavra, periodo_de(e.palavra), e.texto);
    for (const uint64_t permitido : {plano.permitido, uint64_t(0)})
      for (const uint64_t folga : {folga_padrao, uint64_t(5000), uint64_t(0)}) {
        plano.permitido = permitido;
        const Parcial p = par(e.texto, plano, folga);
        entregas += p.desistiu != SIZE_MAX;
        if (permitido != 0 && folga == folga_padrao) {
          EXPECT_EQ(p.desistiu, SIZE_MAX);
        }
        const std::size_t ate = std::min(p.desistiu, e.texto.size());
        EXPECT_EQ(p.total,
                  ocorrencias_ingenuas(std::string_view(e.texto).substr(0, ate), e.palavra))
            << "handed over at " << p.desistiu << ", allowance " << permitido << ", budget "
            << folga;
      }
  }
  EXPECT_LT(0, entregas);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Densos, testing::ValuesIn(todos_os_niveis()),
                         nome_do_caso<NivelNomeado>);

// Strongly periodic words (smallest period p, 2p <= m), counted by the runs
// of their period (periodico.h): each level's kernel directly, against the
// plain greedy scan and against the portable kernel, on texts that repeat
// the word's period with glitches at every spacing that matters (1 byte
// apart, m-p-1 and m-p apart, on vector and 64-byte block edges), random
// text over the word's letters, planted near misses, and runs touching the
// text's ends; and each started with matches already counted up to some
// `proximo`.
Achados nucleo_periodico(Nivel nivel, std::string_view texto, const PlanoPeriodico &plano,
                         std::size_t proximo) {
  return nucleos_do_nivel(nivel).periodico(texto, plano, proximo);
}
Achados nucleo_periodico(const NivelNomeado &nivel, std::string_view texto,
                         const PlanoPeriodico &plano, std::size_t proximo) {
  return nucleos_do_nivel(nivel.nivel, nivel.faixas).periodico(texto, plano, proximo);
}

// A word of smallest period p and length m: a primitive block of p letters
// ("a" alone for p = 1) repeated.
std::string palavra_de_periodo(std::mt19937_64 &gerador, std::size_t p, std::size_t m) {
  for (;;) {
    const std::string u = p == 1 ? "a" : aleatorio(gerador, "ab", p);
    std::string w = repete(u, m / p + 1).substr(0, m);
    if (periodo_ingenuo(w) == p)
      return w;
  }
}

struct TextoPeriodico {
  std::string nome, texto;
};

// The texts each word is counted in.
std::vector<TextoPeriodico> textos_periodicos(std::mt19937_64 &gerador, std::string_view w,
                                              std::size_t p) {
  const std::size_t m = w.size(), k = m - p; // k: the shortest run that holds the word
  std::vector<TextoPeriodico> v;
  // The word's period with glitches: each spacing in turn, from several phases.
  const std::size_t espacos[] = {1,  2,  k - 1 + (k == 1), k, k + 1, m - 1, m, m + 1, 63,
                                 64, 65, 3 * m + 7};
  for (const char glitch : {'x', 'b', '\xe1'})
    for (std::size_t fase = 0; fase < 3; ++fase) {
      std::string t = extensao(w, fase * 7 % p, 4000);
      std::size_t i = fase * 5;
      for (std::size_t j = 0; i < t.size(); ++j, i += espacos[j % std::size(espacos)])
        t[i] = t[i] == glitch ? 'c' : glitch;
      v.push_back({"glitches_by_spacing"s + glitch + std::to_string(fase), t});
    }
  // Glitches on the edges of vectors and blocks, alone and in pairs.
  {
    std::string t = extensao(w, 1 % p, 1200);
    for (const std::size_t i : {15, 16, 31, 32, 63, 64, 65, 127, 128, 191, 192, 193, 320, 383, 384})
      t[i] = 'x';
    v.push_back({"glitches_on_block_edges", t});
  }
  // Foreign bytes m and m + 1 apart: the m - 1 bytes between two of them one
  // too few to hold the word, the m between the next two just enough (in the
  // glitches, runs of k - 1 and k), one after another at every alignment.
  {
    std::string t = extensao(w, 0, 5000);
    for (std::size_t i = 3, j = 0; i < t.size(); i += m + (j++ % 2))
      t[i] = 'x';
    v.push_back({"runs_just_short_and_just_long", t});
  }
  // Every gap just enough, from an odd and an even start: in the glitches,
  // runs of k alone between short ones, at every alignment in the blocks.
  for (const std::size_t inicio : {3, 4}) {
    std::string t = extensao(w, 0, 5000);
    for (std::size_t i = inicio; i < t.size(); i += m + 1)
      t[i] = 'x';
    v.push_back({"runs_just_long_from_" + std::to_string(inicio), t});
  }
  // One gap of m bytes between foreign bytes three apart, at every offset in
  // the 64-byte blocks: in the glitches, a lone run of k among short ones.
  {
    const std::size_t espaco = 128 + m;
    std::string t = extensao(w, 0, espaco * 65);
    std::vector<bool> no_vao(t.size(), false);
    for (std::size_t j = 0; j < 64; ++j) {
      const std::size_t a = ((espaco * j + j) / p + 1) * p - 1; // the word fits from a + 1
      for (std::size_t i = a + 1; i <= a + m; ++i)
        no_vao[i] = true;
    }
    for (std::size_t i = 0; i < t.size(); ++i)
      if (!no_vao[i] && (i % 3 == 0 || (i + 1 < t.size() && no_vao[i + 1]) || (i && no_vao[i - 1])))
        t[i] = 'x';
    v.push_back({"lone_gaps_just_long_at_every_offset", t});
  }
  v.push_back({"random_over_its_letters", aleatorio(gerador, "ab", 3000)});
  // Near misses planted in random letters: the word with one byte changed,
  // and now and then the word itself.
  {
    std::string t;
    while (t.size() < 6000) {
      std::string c(w);
      if (gerador() % 4)
        c[gerador() % m] = c[gerador() % m] == 'a' ? 'b' : 'a';
      t += c + aleatorio(gerador, "ab", gerador() % 5);
    }
    v.push_back({"planted_near_misses", t});
  }
  // Runs from the first byte, up to the last, and across block edges.
  for (const std::size_t n : {m, m + 1, std::size_t(63), std::size_t(64), std::size_t(65),
                              std::size_t(127), std::size_t(128), std::size_t(129), 3 * m + 64})
    if (n >= m) {
      v.push_back({"whole_text_of_" + std::to_string(n), extensao(w, 0, n)});
      v.push_back({"run_at_the_end_" + std::to_string(n), "xyz" + extensao(w, 2 % p, n)});
      v.push_back({"run_at_the_start_" + std::to_string(n), extensao(w, 0, n) + "zyx"});
    }
  return v;
}

class Periodicas : public PorNivel<NivelNomeado> {};

TEST_P(Periodicas, EveryPeriodLengthAndTextAgainstTheGreedyScan) {
  std::mt19937_64 gerador(5);
  for (const std::size_t p : {1, 2, 3, 5, 7, 20, 31, 32, 33, 64})
    for (const std::size_t m : {2 * p, 2 * p + 1, 3 * p - 1, 3 * p, 4 * p + 1, 5 * p + 3}) {
      if (m < 2 * p)
        continue;
      const std::string w = palavra_de_periodo(gerador, p, m);
      const PlanoPeriodico plano = planeja_periodico(w, p);
      for (const TextoPeriodico &c : textos_periodicos(gerador, w, p))
        for (const std::size_t proximo :
             {std::size_t(0), std::size_t(1), p, m - 1, c.texto.size() / 2}) {
          SCOPED_TRACE("period " + std::to_string(p) + ", word of " + std::to_string(m) + ", " +
                       c.nome + ", counting from " + std::to_string(proximo));
          const std::string_view resto = std::string_view(c.texto).substr(proximo);
          const int64_t esperado = ocorrencias_ingenuas(resto, w);
          const std::size_t fim = esperado ? proximo + fim_da_ultima(resto, w) : proximo;
          const Copia copia(c.texto, proximo % 7);
          const Achados a = nucleo_periodico(GetParam(), copia.vista(), plano, proximo);
          ASSERT_EQ(a.total, esperado);
          ASSERT_EQ(a.proximo, fim);
          const Achados portatil = nucleo_periodico(Nivel::escalar, c.texto, plano, proximo);
          ASSERT_EQ(a.total, portatil.total);
          ASSERT_EQ(a.proximo, portatil.proximo);
#ifndef _WIN32
          const CopiaNaPagina na_pagina(c.texto);
          ASSERT_EQ(nucleo_periodico(GetParam(), na_pagina.vista(), plano, proximo).total, esperado)
              << "copy ending at a page boundary";
#endif
        }
    }
}

// Through the front: with no budget the pair hands the text over at its first
// false candidate, so the periodic kernel counts nearly all of it, after
// whatever the pair found; with the usual budget, only where near misses
// cost more than it allows.
TEST_P(Periodicas, TheFrontHandsOverAndCountsExactly) {
  if (!GetParam().faixas)
    GTEST_SKIP() << "the front always takes the lanes where the processor has them";
  const Nivel nivel = GetParam().nivel;
  std::mt19937_64 gerador(55);
  const std::string palavras[] = {repete("abbab", 13), std::string(40, '-'), repete("ab", 6),
                                  palavra_de_periodo(gerador, 33, 70)};
  for (const std::string &w : palavras) {
    const std::size_t p = periodo_ingenuo(w);
    for (const TextoPeriodico &c : textos_periodicos(gerador, w, p))
      for (const uint64_t folga : {folga_padrao, uint64_t(0)}) {
        SCOPED_TRACE("word of " + std::to_string(w.size()) + ", " + c.nome + ", folga " +
                     std::to_string(folga));
        const PalavraPreparada palavra(w, hospedeiro_nativo(), nivel, folga);
        const Achados a = palavra.conta(c.texto);
        ASSERT_EQ(a.total, ocorrencias_ingenuas(c.texto, w));
        ASSERT_EQ(a.proximo, fim_da_ultima(c.texto, w));
      }
  }
}

// A word of one repeated byte c^m, by its rule: in each maximal run of c,
// floor(length / m) matches, the last ending floor(length / m) * m bytes
// after the run's start; counting from `desde`, the bytes before it are no
// part of any run.
Achados soma_das_corridas(std::string_view texto, char c, std::size_t m, std::size_t desde) {
  Achados a{0, desde};
  for (std::size_t i = desde; i < texto.size();) {
    std::size_t j = i;
    while (j < texto.size() && texto[j] == c)
      ++j;
    if (j - i >= m) {
      a.total += int64_t((j - i) / m);
      a.proximo = i + (j - i) / m * m;
    }
    i = j > i ? j : i + 1;
  }
  return a;
}

// Words of one repeated byte of every length the kernels tell apart (built
// for one length, m a power of two, m past the 64-byte block, m spanning
// several blocks), over runs of every length up to 3m + 2 starting at every
// offset across a block's end, followed by a shorter run, with the text
// ending right after a run or not; runs filling whole blocks and crossing
// many; random runs; each counted from a few places on, at this level and
// the portable one, against the sum over the runs.
TEST_P(Periodicas, OneRepeatedByteAgainstTheSumOverItsRuns) {
  const Nivel nivel = GetParam().nivel;
  std::mt19937_64 gerador(64);
  for (const std::size_t m : {2, 3, 4, 5, 6, 7, 8, 9, 12, 16, 17, 40, 63, 64, 65, 130}) {
    const std::string w(m, '-');
    const PlanoPeriodico plano = planeja_periodico(w, 1);
    std::vector<std::string> textos;
    for (std::size_t r = 0; r <= 3 * m + 2; ++r)
      for (std::size_t inicio = 0; inicio < 70; ++inicio) {
        std::string t = std::string(inicio, 'x') + std::string(r, '-');
        if ((r + inicio) % 2)
          t.append("x").append((r * 7 + inicio) % (2 * m + 1), '-').append("-x-");
        textos.push_back(t);
      }
    // (8, 9 and 17 blocks: a run carried whole across the kernels' stretches
    // of eight blocks.)
    for (const std::size_t blocos : {1, 2, 3, 7, 8, 9, 17})
      for (const std::size_t antes : {0, 1, 63})
        for (const int delta : {-1, 0, 1}) {
          const std::string corrida(64 * blocos + delta, '-');
          textos.push_back(std::string(antes, 'x') + corrida);
          textos.push_back(std::string(antes, 'x') + corrida + "x" + corrida + "xx");
        }
    // Matches early on only, then many blocks of runs one short of the word
    // (and a text ending in one): the last match is far behind the text's
    // end, wherever it falls in a block.
    for (const std::size_t antes :
         {std::size_t(0), std::size_t(5), std::size_t(63), 64 * 8 - m, std::size_t(64 * 9 + 1)})
      for (const std::size_t r : {m, 2 * m + 1}) {
        std::string t = std::string(antes, 'x') + std::string(r, '-');
        while (t.size() < 64 * 20)
          t.append("x").append(m - 1, '-');
        textos.push_back(t);
      }
    std::string aleatorias;
    while (aleatorias.size() < 30000) {
      aleatorias.append(gerador() % (3 * m + 200), '-');
      aleatorias += 'x';
      if (gerador() % 4 == 0)
        aleatorias += char('-' + gerador() % 3); // now and then a dash, or a run of one
    }
    textos.push_back(aleatorias);
    for (const std::string &t : textos)
      for (const std::size_t desde : {std::size_t(0), std::size_t(1), m - 1, t.size() / 3}) {
        if (desde > t.size())
          continue;
        SCOPED_TRACE("word of " + std::to_string(m) + " dashes, text of " +
                     std::to_string(t.size()) + ": \"" + t.substr(0, 200) + "\", counting from " +
                     std::to_string(desde));
        const Achados esperado = soma_das_corridas(t, '-', m, desde);
        const Copia copia(t, desde % 5);
        const Achados a = nucleo_periodico(GetParam(), copia.vista(), plano, desde);
        ASSERT_EQ(a.total, esperado.total);
        ASSERT_EQ(a.proximo, esperado.proximo);
        const Achados portatil = nucleo_periodico(Nivel::escalar, t, plano, desde);
        ASSERT_EQ(a.total, portatil.total);
        ASSERT_EQ(a.proximo, portatil.proximo);
      }
    // Through the front, which sends every such word to this kernel.
    const PalavraPreparada palavra(w, hospedeiro_nativo(), nivel);
    const Achados a = palavra.conta(aleatorias);
    ASSERT_EQ(a.total, soma_das_corridas(aleatorias, '-', m, 0).total);
    ASSERT_EQ(a.proximo, soma_das_corridas(aleatorias, '-', m, 0).proximo);
  }
}

// Where the processor has them, the AVX-512 level counts these words eight
// blocks at a time, one block to a vector lane, the run into each block
// found by a scan over the lanes (nucleo_repetido_faixas.inc). So: texts of
// whole groups of c (the run carried across every lane and on to the next
// group), one byte of another kind in each lane at the block's first,
// second and last byte (the scan cut there), two such bytes in different
// lanes, runs ending just before and after a group's end, and texts ending
// at every length of the tail shorter than a group; counted from a few
// places on, against the sum over the runs and the portable level.
struct Grupo {
  std::string nome, texto;
};
std::vector<Grupo> grupos_de_blocos(std::size_t m) {
  constexpr std::size_t grupo = 512;
  std::vector<Grupo> v;
  for (const std::size_t n : {grupo - 1, grupo, grupo + 1, 3 * grupo, 3 * grupo + m})
    v.push_back({"all_c_" + std::to_string(n), std::string(n, '-')});
  for (std::size_t faixa = 0; faixa < 8; ++faixa)
    for (const std::size_t em : {0, 1, 63}) {
      std::string t(3 * grupo, '-');
      t[grupo + 64 * faixa + em] = 'x';
      v.push_back({"other_byte_in_lane_" + std::to_string(faixa) + "_at_" + std::to_string(em), t});
      for (std::size_t outra = faixa + 1; outra < 8; outra += 3) {
        std::string u = t;
        u[grupo + 64 * outra + (em + 17) % 64] = 'x';
        v.push_back({"other_bytes_in_lanes_" + std::to_string(faixa) + "_and_" +
                         std::to_string(outra) + "_at_" + std::to_string(em),
                     u});
      }
    }
  for (const std::size_t fim : {grupo - m - 1, grupo - m, grupo - 1, grupo, grupo + 1, grupo + m})
    for (const std::size_t comprimento : {m - 1, m, 2 * m + 1, std::size_t(70)})
      if (comprimento <= fim) {
        std::string t(2 * grupo + 100, 'x');
        t.replace(fim - comprimento, comprimento, std::string(comprimento, '-'));
        v.push_back(
            {"run_of_" + std::to_string(comprimento) + "_ending_at_" + std::to_string(fim), t});
      }
  // Lone c every third byte (groups with no two together), and a run of c
  // whose last byte is a group's first (or not), so that the run comes
  // into a group that otherwise has lone bytes only. (The first block, the
  // one the count starts in, is counted alone: from 0 and 5 the groups
  // start at 64, from 67 at 128.)
  for (const std::size_t comprimento : {m - 1, m, m + 1, 2 * m - 1})
    for (const std::size_t ultimo : {grupo + 64, grupo + 65, grupo + 128, 2 * grupo + 64}) {
      std::string t(3 * grupo, 'x');
      for (std::size_t i = 0; i < t.size(); i += 3)
        t[i] = '-';
      t.replace(ultimo - comprimento, comprimento + 1, std::string(comprimento + 1, '-'));
      t[ultimo - comprimento - 1] = t[ultimo + 1] = 'x';
      v.push_back({"lone_c_and_a_run_of_" + std::to_string(comprimento + 1) + "_to_" +
                       std::to_string(ultimo),
                   t});
    }
  std::mt19937_64 gerador(m);
  for (const std::size_t cauda : {1, 63, 64, 65, 447, 448, 511}) {
    std::string t;
    while (t.size() < 2 * grupo + cauda)
      t.append(1 + gerador() % (2 * m + 2), '-').append("x");
    t.resize(2 * grupo + cauda);
    t.replace(t.size() - m - 1, m + 1, std::string(m + 1, '-'));
    v.push_back({"tail_of_" + std::to_string(cauda), t});
  }
  return v;
}

TEST_P(Periodicas, OneRepeatedByteInGroupsOfEightBlocks) {
  for (const std::size_t m : {2, 3, 4, 5, 7, 8, 12, 16, 17, 31, 40, 63, 64, 65}) {
    const std::string w(m, '-');
    const PlanoPeriodico plano = planeja_periodico(w, 1);
    for (const Grupo &c : grupos_de_blocos(m))
      for (const std::size_t desde : {std::size_t(0), std::size_t(5), std::size_t(64 + 3)}) {
        SCOPED_TRACE("word of " + std::to_string(m) + " dashes, " + c.nome + ", counting from " +
                     std::to_string(desde));
        const Achados esperado = soma_das_corridas(c.texto, '-', m, desde);
        const Copia copia(c.texto, desde % 3);
        const Achados a = nucleo_periodico(GetParam(), copia.vista(), plano, desde);
        ASSERT_EQ(a.total, esperado.total);
        ASSERT_EQ(a.proximo, esperado.proximo);
        const Achados portatil = nucleo_periodico(Nivel::escalar, c.texto, plano, desde);
        ASSERT_EQ(a.total, portatil.total);
        ASSERT_EQ(a.proximo, portatil.proximo);
      }
  }
}

// Every level, and the AVX-512 level's block loop where it would take lanes.
std::vector<NivelNomeado> niveis_e_laco_de_blocos() {
  std::vector<NivelNomeado> v = todos_os_niveis();
  v.push_back({"avx512_block_loop", Nivel::avx512, false});
  return v;
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Periodicas, testing::ValuesIn(niveis_e_laco_de_blocos()),
                         nome_do_caso<NivelNomeado>);

// The fast paths of the pair kernels, each seen to run on the text it exists
// for (the build's path counters, rastro.h, grow by at least nine tenths of
// the matches or bytes it should handle) and not on a text it is not for
// (they do not grow), at every level that has it; at the others, not at all.
// A path that silently stopped being taken fails here, not only in timings.
bool vetorial(Nivel n) { return n != Nivel::escalar; }
// The levels that shift a loaded vector rather than load it again (SSE2
// measured faster loading).
bool desliza_em(Nivel n) { return n >= Nivel::avx2; }
// The portable kernel's blocks of 64-bit words, at its level alone.
bool so_portatil(Nivel n) { return n == Nivel::escalar; }
bool sempre(Nivel) { return true; }
// The AVX-512 level's repeated-byte kernel in vector lanes, where the
// processor has AVX-512 CD and VPOPCNTDQ.
bool em_faixas(Nivel n) { return n == Nivel::avx512 && recursos_detectados().faixas; }
// The vector levels' block loop for a word of one repeated byte (not the
// lanes), which keeps a group of blocks that repeats.
bool grupos_lembrados(Nivel n) { return vetorial(n) && !em_faixas(n); }
// Whether the level slides over dense stretches in 64-byte registers.
bool desliza_64_em(Nivel n) { return n >= Nivel::avx512_denso; }

// Texts of whole characters for the quick test of every sequence: prose
// with an emoji every 100 to 400 bytes (four-byte F0 sequences, and the heart
// E2 9D A4 EF B8 8F), Devanagari (E0 A4, E0 A5) and Hangul whose syllables
// past U+D000 are led by ED. Cut only between pieces.
std::string de_pecas(std::mt19937_64 &gerador, const std::vector<std::string_view> &pecas,
                     std::size_t tamanho) {
  std::string t;
  while (t.size() < tamanho)
    t += pecas[gerador() % pecas.size()];
  return t;
}
std::string prosa_com_emoji(std::size_t tamanho, uint64_t semente = 5) {
  std::mt19937_64 gerador(semente);
  const std::vector<std::string_view> palavras = {"pão ", "ação ", "você ",  "está ", "amanhã ",
                                                  "ok, ", "quê? ", "então ", "já ",   "café "};
  const std::vector<std::string_view> emoji = {"\xF0\x9F\x98\x82 ", "\xF0\x9F\x91\x8D",
                                               "\xE2\x9D\xA4\xEF\xB8\x8F ", "\xF0\x9F\x99\x8F",
                                               "\xF0\x9F\x8E\x89 "};
  std::string t;
  while (t.size() < tamanho)
    t += de_pecas(gerador, palavras, 100 + gerador() % 300) + std::string(emoji[gerador() % 5]);
  return t;
}
const std::vector<std::string_view> devanagari = {"\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8", // नमस
                                                  "\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 ",
                                                  "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\x82", // हिं
                                                  "\xE0\xA4\xA6\xE0\xA5\x80, "};
const std::vector<std::string_view> hangul = {"\xED\x95\x9C", "\xEA\xB5\xAD", "\xEC\x96\xB4 ",
                                              "\xED\x85\x8D", "\xEC\x8A\xA4", "\xED\x8A\xB8. "};
bool tem_teste_completo(Nivel nivel) { return nivel != Nivel::escalar; }

struct Visto {
  std::string nome;
  Atalho caminho;
  std::string texto, palavra;
  bool por_ocorrencia; // the path counts matches (else bytes)
  bool toma;           // the text is one the path exists for
  bool (*existe)(Nivel);
  // Where the path counts only part of the text's bytes: how many it should
  // (else the matches or the whole text, by por_ocorrencia).
  uint64_t bytes = 0;
};

// Runs of the word's periodic extension of 1 to 60 bytes at random phases,
// each ended by a byte the word lacks.
std::string corridas_de(std::string_view palavra, std::size_t tamanho) {
  std::mt19937_64 gerador(palavra.size() * 31 + Byte(palavra[0]));
  std::string t;
  while (t.size() < tamanho)
    t += extensao(palavra, gerador() % 8, 1 + gerador() % 60) + "x";
  return t;
}

std::vector<Visto> vistos() {
  std::mt19937_64 gerador(4242);
  const std::string letras = aleatorio(gerador, "abcdefghijklmnopqrstuvwxyz0123456789-+.,", 200000);
  // A byte once per 8 KiB, in text where every other byte is common.
  std::string raro = aleatorio(gerador, "abcdefghijklmnoprstuvwxyz ", 200000);
  for (std::size_t i = 5000; i + 2 < raro.size(); i += 8192)
    raro.replace(i, 2, "qu");
  std::vector<Visto> v;
  // Runs of one repeated byte are counted by block masks of where the byte
  // is, at every level (and never by the pair's chains).
  for (const std::string_view w :
       {"aa", "  ", "    ", "aaa", "aaaaaaaa", "aaaaaaaaaaaaaaaaaaaaaaaaa"}) {
    v.push_back({"runs of \"" + std::string(w) + "\"", Atalho::byte_repetido,
                 corridas_de(w, 200000), std::string(w), true, true, sempre});
    v.push_back({"runs of \"" + std::string(w) + "\" not by chains", Atalho::passo_periodico,
                 corridas_de(w, 200000), std::string(w), true, false, sempre});
  }
  // Those of a longer period with a stride of at most eight take the
  // pair's chains at every vector level (counted by phase, below), the
  // others where the level slides.
  for (const std::string_view w : {"aba", "abab", "abaab"})
    v.push_back({"runs of \"" + std::string(w) + "\"", Atalho::passo_periodico,
                 corridas_de(w, 200000), std::string(w), true, true, vetorial});
  for (const std::string_view w : {"e de e", "abcdefga"})
    v.push_back({"runs of \"" + std::string(w) + "\"", Atalho::passo_periodico,
                 corridas_de(w, 200000), std::string(w), true, true, desliza_em});
  v.push_back({"scattered_aa", Atalho::passo_periodico, letras, "aa", true, false, vetorial});
  // Dense blocks of a word of a longer period go by phase at every level,
  // whether its matches chain ("abab" and "abaab" in runs, CRLF line ends
  // with blank lines among them) or stand apart ("aba" in "aabaab...");
  // not a word of one repeated byte, nor one whose stride is past eight,
  // nor sparse matches.
  std::string crlf;
  while (crlf.size() < 200000)
    crlf += aleatorio(gerador, "abc ", gerador() % 3) + (gerador() % 3 ? "\r\n" : "\r\n\r\n");
  for (const std::string_view w : {"abab", "abaab", "ababa", "abcda"})
    v.push_back({"phases_of_\"" + std::string(w) + "\"", Atalho::cadeias_em_fase,
                 corridas_de(w, 200000), std::string(w), false, true, sempre});
  v.push_back(
      {"aba_in_aab", Atalho::cadeias_em_fase, repete("aab", 70000), "aba", false, true, sempre});
  v.push_back({"blank_crlf_lines", Atalho::cadeias_em_fase, crlf, "\r\n\r\n", false, true, sempre});
  // Of those, a block with no two candidates a period apart is a popcount:
  // " de " and " a " in prose, nearly all of its blocks; " a " in " a a xa
  // a a..." goes chain by chain in every block, and prose never does.
  const std::string prosa = prosa_curta(200000, 9);
  std::mt19937_64 elo(13);
  std::string elos;
  while (elos.size() < 200000)
    elos += elo() % 2 ? " a a" : " a a xa";
  for (const std::string_view w : {" de ", " a "}) {
    v.push_back({"popcount_for_\"" + std::string(w) + "\"_in_prose", Atalho::cadeias_sem_elo, prosa,
                 std::string(w), false, true, sempre});
    v.push_back({"no_chains_of_\"" + std::string(w) + "\"_in_prose", Atalho::cadeias_com_elo, prosa,
                 std::string(w), false, false, sempre});
  }
  v.push_back({"chains_of_a", Atalho::cadeias_com_elo, elos, " a ", false, true, sempre});
  v.push_back({"phases_not_for_one_byte", Atalho::cadeias_em_fase, corridas_de("aa", 200000), "aa",
               false, false, sempre});
  v.push_back({"phases_not_past_eight", Atalho::cadeias_em_fase, corridas_de("e de e", 200000),
               "e de e", false, false, sempre});
  v.push_back(
      {"phases_not_for_sparse", Atalho::cadeias_em_fase, letras, "-+-", false, false, sempre});
  // Dense blocks of text that repeats the gap between two matches are
  // counted by arithmetic at every vector level: "aba" in "abab..." with a
  // glitch per 64 KiB, in "aabaab..."; not the sparse word in letters.
  std::string ab_c = repete("ab", 100000);
  for (std::size_t i = 65535; i < ab_c.size(); i += 65536)
    ab_c[i] = 'c';
  v.push_back({"aba_in_ab_with_a_glitch_per_64k", Atalho::texto_repetido, ab_c, "aba", false, true,
               sempre});
  v.push_back({"aba_in_aab_repeats", Atalho::texto_repetido, repete("aab", 70000), "aba", false,
               true, sempre});
  v.push_back(
      {"sparse_word_does_not_repeat", Atalho::texto_repetido, letras, "-+-", false, false, sempre});
  // A word of one repeated byte in text whose period divides a block: every
  // group of blocks is counted as the one before; not in runs of random
  // lengths. (The AVX-512 level's lanes, where the processor has them, count
  // it there.)
  const std::string a31b = repete(std::string(31, 'a') + "b", 7000);
  v.push_back({"aa_in_a31b_blocks_kept", Atalho::bloco_lembrado, a31b, "aa", false, true,
               grupos_lembrados});
  v.push_back({"aaaaa_in_a31b_blocks_kept", Atalho::bloco_lembrado, a31b, "aaaaa", false, true,
               grupos_lembrados});
  v.push_back({"aa_in_random_runs_not_kept", Atalho::bloco_lembrado, corridas_de("aa", 200000),
               "aa", false, false, sempre});
  // (A word of three bytes or more, whose plan is fitted to the text's own
  // counts: those say whether its rarest byte is rare enough.)
  v.push_back({"rare_first_byte", Atalho::salto_um_byte, raro, "quixo", false, true, vetorial});
  v.push_back({"common_bytes", Atalho::salto_um_byte, letras, "abcde", false, false, vetorial});
  v.push_back({"dense_word_without_border", Atalho::comparacao_deslizante, repete("ab ", 70000),
               "ab", false, true, desliza_em});
  v.push_back({"dense_runs_of_ab", Atalho::comparacao_deslizante, corridas_de("ab", 200000), "ab",
               false, true, desliza_em});
  v.push_back(
      {"sparse_word", Atalho::comparacao_deslizante, letras, "x8", false, false, desliza_em});
  // Indented lines and runs: the portable kernel goes block by block; a
  // word with a rare byte stays with memchr.
  std::mt19937_64 recuo(77);
  const std::string recuado = linhas_recuadas(recuo, 200000);
  for (const std::string_view w : {"  ", "    "})
    v.push_back({"indented \"" + std::string(w) + "\"", Atalho::byte_repetido, recuado,
                 std::string(w), true, true, sempre});
  // Eight blocks at a time in lanes at the AVX-512 level, for the lengths
  // built one by one and those up to 64 that share a kernel; not past them.
  for (const std::string_view w :
       {"  ", "    ", "            ", "                ", "                 "})
    v.push_back({"indented \"" + std::string(w) + "\" in lanes", Atalho::repetido_em_faixas,
                 recuado, std::string(w), false, true, em_faixas});
  v.push_back({"sixty_five_spaces_not_in_lanes", Atalho::repetido_em_faixas, recuado,
               std::string(65, ' '), false, false, em_faixas});
  v.push_back({"runs of \"ab\" in 64-bit words", Atalho::swar_portatil, corridas_de("ab", 200000),
               "ab", false, true, so_portatil});
  v.push_back(
      {"rare_word_with_memchr", Atalho::swar_portatil, raro, "quixo", false, false, so_portatil});
  v.push_back(
      {"sparse_pair_with_memchr", Atalho::swar_portatil, letras, "x8", false, false, so_portatil});
  // A word whose rarest byte is common though the word is not (" a " among
  // short words): the bytes it stops at, not its matches, send the portable
  // kernel to its blocks, where the candidates cost nothing one by one.
  std::mt19937_64 sorteio(5);
  std::string curtas;
  while (curtas.size() < 200000)
    curtas += aleatorio(sorteio, "abcde", 1 + sorteio() % 5) + " ";
  v.push_back({"common_byte_rare_word_by_blocks", Atalho::swar_portatil, curtas, " a ", false, true,
               so_portatil});
  // A strongly periodic word goes on by the runs of its period once random
  // letters have made the pair hand over: long stretches of its period are
  // counted by stride; random letters hold no run long enough.
  const std::string p5 = repete("abbab", 13);
  std::string periodica = aleatorio(gerador, "ab", 6000);
  while (periodica.size() < 400000)
    periodica += extensao(p5, gerador() % 5, 500 + gerador() % 3000) + "x";
  v.push_back(
      {"periodic_stretches", Atalho::corrida_do_periodo, periodica, p5, false, true, sempre});
  v.push_back({"periodic_word_in_random_letters", Atalho::corrida_do_periodo,
               aleatorio(gerador, "ab", 200000), p5, false, false, sempre});
  // A word of one repeated byte longer than eight goes by its runs from the
  // start, where it matches with no false candidate to hand the pair over
  // (table borders of 40 to 47 dashes between rows of text; indentation),
  // and passes text without it (random letters with dashes among them).
  std::string tabela;
  while (tabela.size() < 200000)
    tabela += "+" + std::string(40 + gerador() % 8, '-') + "+\n| " +
              aleatorio(gerador, "abcdefghij ", 10 + gerador() % 40) + " |\n";
  const std::string quarenta(40, '-'), doze(12, ' ');
  v.push_back({"table_borders", Atalho::byte_repetido, tabela, quarenta, true, true, sempre});
  v.push_back({"twelve_spaces_indented", Atalho::byte_repetido, recuado, doze, true, true, sempre});
  // Zero-padded numbers; and words that are not one repeated byte never
  // take the block masks, even in runs of their own bytes.
  std::string numeros;
  while (numeros.size() < 200000) {
    const std::string k = std::to_string(gerador() % 100000);
    numeros += std::string(10 - k.size(), '0') + k + (gerador() % 8 ? " " : "\n");
  }
  v.push_back({"zero_padded_numbers", Atalho::byte_repetido, numeros, "0000", true, true, sempre});
  for (const std::string_view w : {"aba", "aab", "ab"})
    v.push_back({"runs of \"" + std::string(w) + "\" not by block masks", Atalho::byte_repetido,
                 corridas_de(w, 200000) + std::string(300, w[0]), std::string(w), true, false,
                 sempre});
  v.push_back({"dashes_in_random_letters", Atalho::corrida_do_periodo, letras, quarenta, false,
               false, sempre});
  // The empty word on prose with emoji, Devanagari and Hangul with ED-led
  // syllables: the quick test of every sequence takes it. With an overlong
  // E0 80 in every block it never does.
  std::mt19937_64 outro(77);
  const std::string emoji = prosa_com_emoji(200000);
  v.push_back({"emoji_prose", Atalho::utf8_completo, emoji, "", false, true, tem_teste_completo});
  v.push_back({"devanagari", Atalho::utf8_completo, de_pecas(outro, devanagari, 200000), "", false,
               true, tem_teste_completo});
  v.push_back({"hangul_past_d000", Atalho::utf8_completo, de_pecas(outro, hangul, 200000), "",
               false, true, tem_teste_completo});
  std::string estragado = emoji;
  for (std::size_t i = 0; i < estragado.size(); i += 48)
    estragado.insert(i, "\xE0\x80");
  v.push_back({"emoji_prose_with_e0_80_in_each_block", Atalho::utf8_completo, estragado, "", false,
               false, tem_teste_completo});
  // A date on most lines of a log: the whole word's mask counts it, with no
  // compare per match; a word of 17 bytes or more still verifies.
  std::string registro;
  while (registro.size() < 200000)
    registro += "2026-12-" + std::to_string(15 + gerador() % 2) +
                " 10:" + std::to_string(10 + gerador() % 50) + " INFO " +
                aleatorio(gerador, "abcdefgh ", gerador() % 60) + "\n";
  v.push_back(
      {"dates_in_a_log", Atalho::palavra_completa, registro, "2026-12-16", true, true, desliza_em});
  v.push_back({"a_longer_word_in_a_log", Atalho::palavra_completa, registro,
               "2026-12-16 10:15 INFO", true, false, sempre});
  // Where the level slides, the dense stretches of those words compare the
  // word's own bytes by shifts, on every stretch: the dates, and a padded
  // number whose pair is in place at most blocks though its matches are few
  // (a stretch judged by its matches alone would go sparse every other
  // time). Not a longer word, nor a rare word in letters, which is sparse.
  v.push_back({"dates_in_a_log_slid", Atalho::completa_deslizando, registro, "2026-12-16", false,
               true, desliza_em});
  v.push_back({"padded_number_slid", Atalho::completa_deslizando, numeros, "0000000001", false,
               true, desliza_em});
  v.push_back({"a_longer_word_in_a_log_not_slid", Atalho::completa_deslizando, registro,
               "2026-12-16 10:15 INFO", false, false, sempre});
  v.push_back({"a_rare_word_in_letters_not_slid", Atalho::completa_deslizando, letras,
               "quixotescamente", false, false, sempre});
  // Words of 17 to 32 bytes without a border slide too, in 64-byte
  // registers, where their true matches are dense: a user name on a third of a log's lines, a^20 b
  // in runs of "a". Not a word of 33 bytes, nor one with a border (its matches may overlap, which a
  // popcount would count), nor a rare one.
  std::string usuarios, corridas;
  while (usuarios.size() < 200000)
    usuarios += "2026-12-16 10:" + std::to_string(10 + gerador() % 50) + " usuario " +
                (gerador() % 3 ? "maria.souza " : "joao.silva ") +
                aleatorio(gerador, "abcdefgh ", gerador() % 60) + "\n";
  while (corridas.size() < 200000)
    corridas += std::string(1 + gerador() % 60, 'a') + "b";
  std::string seguidos;
  while (seguidos.size() < 200000)
    seguidos += gerador() % 5 ? "usuario joao.silva " : "usuario maria ";
  v.push_back({"a_user_name_in_a_log_slid", Atalho::longa_deslizando, usuarios,
               "usuario joao.silva", false, true, desliza_64_em});
  v.push_back({"a20_b_in_runs_slid", Atalho::longa_deslizando, corridas, std::string(20, 'a') + "b",
               false, true, desliza_64_em});
  v.push_back({"a31_b_in_runs_slid", Atalho::longa_deslizando, corridas, std::string(31, 'a') + "b",
               false, true, desliza_64_em});
  // Where the word is mostly one run, the slide counts it by doublings of the
  // run: a^20 b, a^31 b, 14 dashes between labels; not the user name.
  std::mt19937_64 rotulos(91);
  std::string rotulados;
  while (rotulados.size() < 200000)
    rotulados += std::string(rotulos() % 4 ? "x" : "w") + std::string(12 + rotulos() % 6, '-') +
                 (rotulos() % 4 ? "yz" : "yZ");
  v.push_back({"a20_b_in_runs_by_doublings", Atalho::longa_por_corridas, corridas,
               std::string(20, 'a') + "b", false, true, desliza_64_em});
  v.push_back({"a31_b_in_runs_by_doublings", Atalho::longa_por_corridas, corridas,
               std::string(31, 'a') + "b", false, true, desliza_64_em});
  v.push_back({"labelled_dashes_by_doublings", Atalho::longa_por_corridas, rotulados,
               "x" + std::string(14, '-') + "yz", false, true, desliza_64_em});
  v.push_back({"a_user_name_not_by_doublings", Atalho::longa_por_corridas, usuarios,
               "usuario joao.silva", false, false, sempre});
  v.push_back({"a32_b_in_runs_not_slid", Atalho::longa_deslizando, corridas,
               std::string(32, 'a') + "b", false, false, sempre});
  v.push_back({"a_bordered_name_not_slid", Atalho::longa_deslizando, seguidos,
               "usuario joao.silva usuario", false, false, sempre});
  v.push_back({"a_rare_long_word_in_letters_not_slid", Atalho::longa_deslizando, letras,
               "quixotescamente-pelo", false, false, sempre});
  // Nor where the pair is in place at most blocks but the word in few, on
  // near misses too sparse to hand over (a name one letter off on a third
  // of the lines, the name itself on one in fifty) or dense enough to
  // (planted): there verifying costs less.
  std::string quase_nomes;
  while (quase_nomes.size() < 200000)
    quase_nomes += "2026-12-16 10:" + std::to_string(10 + gerador() % 50) + " usuario " +
                   (gerador() % 50 == 0  ? "joao.silva "
                    : gerador() % 3 == 0 ? "joao.silvo "
                                         : "maria.souza ") +
                   aleatorio(gerador, "bcdefgh ", gerador() % 60) + "\n";
  v.push_back({"near_misses_of_a_user_name_not_slid", Atalho::longa_deslizando, quase_nomes,
               "usuario joao.silva", false, false, sempre});
  const std::string quase = "abbabaabbbababbabbaab";
  v.push_back({"planted_near_misses_not_slid", Atalho::longa_deslizando,
               plantado(quase, 200000, 1, {3000, 90000}), quase, false, false, sempre});
  // Words of 17 to 64 bytes whose pair is in place about once a block,
  // about half the time at a near miss, at every vector level: a whole log
  // line of 49 bytes on every other line (its first bytes on all), near
  // misses of a user name. Not the user name where its pair is in place at
  // its matches alone, nor a rare long word in letters, which is sparse,
  // nor a word of 65 bytes (nor a word mostly one run, where the level
  // counts it by doublings: see above).
  std::mt19937_64 sessoes(49);
  std::string linhas_de_log[20], log_repetido;
  for (std::size_t k = 0; k < std::size(linhas_de_log); ++k)
    linhas_de_log[k] = "2026-12-16 10:" + std::to_string(10 + sessoes() % 50) + ":" +
                       std::to_string(10 + sessoes() % 50) +
                       " INFO servico iniciado usuario joao.silva sessao " + std::to_string(k) +
                       "\r\n";
  while (log_repetido.size() < 200000)
    log_repetido += linhas_de_log[sessoes() % std::size(linhas_de_log)];
  const std::string linha_49 = "INFO servico iniciado usuario joao.silva sessao 1";
  v.push_back({"a_user_name_in_a_log_not_compared", Atalho::longa_conferida, usuarios,
               "usuario joao.silva", false, false, sempre});
  v.push_back({"a_whole_log_line_compared", Atalho::longa_conferida, log_repetido, linha_49, false,
               true, vetorial});
  v.push_back({"near_misses_of_a_user_name_compared", Atalho::longa_conferida, quase_nomes,
               "usuario joao.silva", false, true, vetorial});
  v.push_back({"a_rare_long_word_in_letters_not_compared", Atalho::longa_conferida, letras,
               "quixotescamente-pelo", false, false, sempre});
  // A bordered name among near misses of it: when two of its matches
  // overlap, the later one's candidate often falls in the next block, where
  // it must be skipped as inside the match before.
  std::string sobrepostos;
  while (sobrepostos.size() < 200000) {
    const auto sorte = gerador() % 8;
    sobrepostos += aleatorio(gerador, "bcdefgh \n", 20 + gerador() % 60) +
                   (sorte < 3   ? "usuario joao.silva usuario joao.silva usuario"
                    : sorte < 5 ? "usuario joao.silva usuario"
                                : "usuario joao.silvo usuario");
  }
  v.push_back({"overlapping_bordered_names_compared", Atalho::longa_conferida, sobrepostos,
               "usuario joao.silva usuario", false, true, vetorial});
  v.push_back({"a_65_byte_line_not_compared", Atalho::longa_conferida, log_repetido,
               linha_49 + "0\r\n2026-12-16 10", false, false, sempre});
  return v;
}

// What a path's counter holds (nothing in a build without them).
uint64_t contagem(Atalho c) {
#if QUORVEX_RASTRO
  return rastro::de(c);
#else
  (void)c;
  return 0;
#endif
}

class Vistos : public PorNivel<NivelNomeado> {};

TEST_P(Vistos, EachFastPathRunsOnTheTextItIsFor) {
  if (!rastro_ligado)
    GTEST_SKIP() << "this build has no path counters (QUORVEX_RASTRO)";
  const Nivel nivel = GetParam().nivel;
  for (const Visto &c : vistos()) {
    SCOPED_TRACE(c.nome);
    const PalavraPreparada preparada(c.palavra, hospedeiro_nativo(), nivel);
    const uint64_t antes = contagem(c.caminho);
    const Achados a = preparada.conta(c.texto);
    const uint64_t passou = contagem(c.caminho) - antes;
    // (A part's count of the empty word is its characters: the one more
    // of the whole text is added where the parts join.)
    ASSERT_EQ(a.total, c.palavra.empty() ? caracteres_ingenuos(c.texto)
                                         : ocorrencias_ingenuas(c.texto, c.palavra));
    const uint64_t base = c.bytes            ? c.bytes
                          : c.por_ocorrencia ? uint64_t(a.total)
                                             : uint64_t(c.texto.size());
    if (c.toma && c.existe(nivel)) {
      EXPECT_LT(base * 9, passou * 10) << "only " << passou << " of " << base;
      EXPECT_LT(passou, base + 1);
    } else {
      EXPECT_EQ(passou, uint64_t(0));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, Vistos, testing::ValuesIn(todos_os_niveis()),
                         nome_do_caso<NivelNomeado>);

// The AVX-512 level's two kernels for a word of one repeated byte: with the
// lanes off (the tests' way to the block loop that processors without
// AVX-512 CD and VPOPCNTDQ run) indented text never reaches the lanes, so
// the tables above really test that loop; with them on, it does where the
// processor has them.
TEST(LacoDeBlocos, TheLanesRunOnlyWhereTheyAreOn) {
  if (!rastro_ligado)
    GTEST_SKIP() << "this build has no path counters (QUORVEX_RASTRO)";
  if (const char *motivo = falta(Nivel::avx512))
    GTEST_SKIP() << motivo;
  std::mt19937_64 gerador(77);
  const std::string recuado = linhas_recuadas(gerador, 200000);
  const std::string w = "    ";
  const PlanoPeriodico plano = planeja_periodico(w, 1);
  for (const bool faixas : {false, true}) {
    SCOPED_TRACE(faixas ? "lanes on" : "lanes off");
    const uint64_t antes = contagem(Atalho::repetido_em_faixas);
    const Achados a = nucleos_do_nivel(Nivel::avx512, faixas).periodico(recuado, plano, 0);
    const uint64_t passou = contagem(Atalho::repetido_em_faixas) - antes;
    ASSERT_EQ(a.total, ocorrencias_ingenuas(recuado, w));
    if (faixas && recursos_detectados().faixas)
      EXPECT_LT(recuado.size() * 9, passou * 10);
    else
      EXPECT_EQ(passou, uint64_t(0));
  }
}

// A prepared word refits its pair plan to the byte counts of the first
// sizeable text it counts; every text after that, however different, must
// still be counted exactly, in whichever thread and order.
struct Refeito {
  std::string nome;
  std::string palavra;
  std::string primeiro; // the text the plan is fitted to
  std::vector<std::string> depois;
};

std::vector<Refeito> refeitos() {
  std::mt19937_64 gerador(5150);
  const auto com = [&](std::string alfabeto, std::size_t n, std::string_view palavra, int vezes) {
    std::string t = aleatorio(gerador, alfabeto, n);
    for (int k = 0; k < vezes; ++k)
      t.insert(gerador() % (t.size() + 1), palavra);
    return t;
  };
  const std::string longa = "zwyke kjwy";
  const std::string curta = "zwyek";
  const std::string borda = "ebebe";
  return {
      // Fitted where 'e' is rare, then counted where it is everywhere: the
      // fitted plan's candidates are then false almost everywhere.
      {"long_word",
       longa,
       com("wzkyj ", 40000, longa, 3),
       {com("e ", 70000, longa, 5), com("wzkyj e", 70000, longa, 7), longa, "", "zwyke"}},
      {"exact_word",
       curta,
       com("wzkyj ", 40000, curta, 3),
       {com("ee", 70000, curta, 5), com("ezwyk", 70000, curta, 9), curta + curta}},
      {"word_with_a_border",
       borda,
       com("bcd", 40000, borda, 4),
       {com("eb", 70000, borda, 6), std::string(70000, 'e'), "ebebebebe"}},
      // Fitted where one of the word's bytes is rarer than once per 4 KiB:
      // blocks are then skipped by that byte alone, and the later texts put
      // matches at every kind of place around the skipped groups.
      {"rare_byte_exact_word",
       "jqz",
       com("abcd ", 40000, "jqz", 3),
       {com("abcd ", 70000, "jqz", 9), com("abcd ", 3000, "jqz", 60),
        com("jjqqzz", 9000, "jqz", 20)}},
      {"rare_byte_long_word",
       "kadcbadcba",
       com("abcd ", 40000, "kadcbadcba", 3),
       {com("abcd ", 70000, "kadcbadcba", 9), com("abcd ", 3000, "kadcbadcba", 60)}},
      // Too short to fit to: the ranked plan stays until a longer text.
      {"short_text_first",
       longa,
       "zw",
       {com("e ", 70000, longa, 5), com("wzkyj ", 70000, longa, 2)}},
  };
}

class PlanoRefeito : public PorNivel<NivelNomeado> {};

TEST_P(PlanoRefeito, EveryTextCountedAfterTheFirstMatchesTheReference) {
  for (const Refeito &r : refeitos()) {
    const PalavraPreparada palavra(r.palavra, hospedeiro_nativo(), GetParam().nivel);
    ASSERT_EQ(palavra.conta(r.primeiro).total, ocorrencias_ingenuas(r.primeiro, r.palavra))
        << r.nome;
    for (const std::string &t : r.depois)
      ASSERT_EQ(palavra.conta(t).total, ocorrencias_ingenuas(t, r.palavra))
          << r.nome << ", text of " << t.size();
  }
}

// Threads that share one prepared word race to fit its plan, each to its own
// text, while the others count.
TEST_P(PlanoRefeito, ThreadsSharingAWordCountExactly) {
  for (const Refeito &r : refeitos()) {
    std::vector<std::string> textos = r.depois;
    textos.push_back(r.primeiro);
    const PalavraPreparada palavra(r.palavra, hospedeiro_nativo(), GetParam().nivel);
    std::vector<int64_t> contas(textos.size(), -1);
    // The host's threads, as the run uses them (the Windows build's C++
    // library has no std::thread).
    em_paralelo(hospedeiro_nativo(), textos.size(), [&](std::size_t i) {
      for (int volta = 0; volta < 4; ++volta)
        contas[i] = palavra.conta(textos[i]).total;
    });
    for (std::size_t i = 0; i < textos.size(); ++i)
      ASSERT_EQ(contas[i], ocorrencias_ingenuas(textos[i], r.palavra)) << r.nome << ", text " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, PlanoRefeito, testing::ValuesIn(todos_os_niveis()),
                         nome_do_caso<NivelNomeado>);

// The character counters against the scalar decoder.
struct Contador {
  std::string nome;
  std::function<int64_t(std::string_view)> conta;
  Nivel nivel = Nivel::escalar; // the level it needs
  bool vbmi = false;            // whether it also needs AVX-512 VBMI
};

std::vector<Contador> contadores() {
  std::vector<Contador> v{{"front", [](std::string_view s) { return conta_caracteres(s); }}};
  // (avx512_dense runs the AVX-512 character kernel: its row would repeat that one.)
  for (const auto &[nome, nivel] : niveis)
    if (nivel != Nivel::avx512_denso)
      v.push_back({nome, [nivel = nivel](std::string_view s) { return conta_caracteres(s, nivel); },
                   nivel});
  // The AVX-512 kernel whose leads are classified by one byte permute, run
  // whatever kernel this processor is given at that level.
  Recursos com_vbmi = recursos_detectados();
  com_vbmi.vbmi = true;
  v.push_back({"avx512_vbmi", caracteres_do_nivel(Nivel::avx512, com_vbmi), Nivel::avx512, true});
  return v;
}

// Well-formed sequences at the edges of the ranges, and every kind of
// ill-formed one: stray continuations, overlongs, surrogates, values past
// U+10FFFF, bytes that never occur, truncations.
const std::string_view formas[] = {
    "\x80", "\xBF", "\xC0\x80", "\xC1\xBF", "\xC2", "\xC2\x41", "\xC2\xC2\x80", "\xDF",
    "\xE0\x80\x80", "\xE0\x9F\xBF", "\xE0\xA0", "\xE2\x82", "\xE2\x82\x41", "\xED\xA0\x80",
    "\xED\xBF\xBF", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF", "\xF0\x9F\x98", "\xF4\x90\x80\x80",
    "\xF5\x80\x80\x80", "\xF8\x88\x80\x80\x80", "\xFE", "\xFF", "\xE2\x82\xAC\x80",
    "\xF0\x9F\x98\x80\x80\x80",
    // Cut short, each byte on its own, at every length and lead kind.
    "\xE1\x80", "\xEF\xBF", "\xED\x9F", "\xF0\x90\x80", "\xF1\x80\x80", "\xF4\x8F\xBF",
    // A lead cut short by ASCII, then a stray continuation.
    "\xE4\x41\x80", "\xC3\x41\x80",
    // Ill-formed in the second byte only.
    "\xE0\x80", "\xED\xA0", "\xF0\x8F", "\xF4\x90",
    // Well-formed, for contrast.
    "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF",
    "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF1\x80\x80\x80"};

class Caracteres : public PorNivel<Contador> {
protected:
  void SetUp() override {
    PorNivel<Contador>::SetUp();
    if (!IsSkipped() && GetParam().vbmi && !recursos_detectados().vbmi)
      GTEST_SKIP() << "this processor has no AVX-512 VBMI";
  }
  void confere(std::string_view texto, std::size_t deslocamento) {
    SCOPED_TRACE(testing::Message() << "text of " << texto.size() << " bytes");
    em_cada_copia(texto, deslocamento, caracteres_ingenuos(texto), GetParam().conta);
  }
};

// Each form at every offset from the start of a 32/64-byte block, inside
// ASCII and inside multi-byte text, and cut off by the end of the text.
TEST_P(Caracteres, FormsAtEveryPosition) {
  const std::string ascii(200, 'x');
  const std::string misto = repete("Açúcar, pão e ção 😀 ", 12);
  for (const std::string_view forma : formas) {
    for (std::size_t pos = 0; pos <= 132; ++pos) {
      for (const std::string &fundo : {ascii, misto}) {
        const std::string texto = fundo.substr(0, pos) + std::string(forma) + fundo.substr(pos);
        confere(texto, 0);
        confere(texto.substr(0, pos + forma.size()), pos % 5);
        confere(texto.substr(0, pos + forma.size() - 1), 0);
      }
    }
  }
}

// Prose of ASCII and two-byte characters only is validated a run of blocks
// at a time; one fault sends the run, and several KiB after it, the careful
// way. Each form near the first run boundaries, with the text shifted so
// that a two-byte lead sometimes ends the run before, and long enough for
// the quick test to resume after the careful stretch.
TEST_P(Caracteres, FormsInsideLongTwoByteProse) {
  const std::string prosa = repete("pão e ação à noite, ", 500); // 11 KiB
  std::vector<std::size_t> posicoes{0, 1, 2, 3};
  for (const std::size_t fronteira : {64, 1024, 2048})
    for (std::size_t pos = fronteira - 6; pos <= fronteira + 6; ++pos)
      posicoes.push_back(pos);
  for (const std::string_view forma : formas)
    for (const std::size_t pos : posicoes)
      for (const std::size_t recuo : {0, 1}) {
        const std::string fundo = prosa.substr(recuo);
        confere(fundo.substr(0, pos) + std::string(forma) + fundo.substr(pos), pos % 7);
      }
}

// Long two-byte prose with faults far apart: whole runs pass the quick test
// between them.
TEST_P(Caracteres, LongProseWithRareFaults) {
  const std::string_view boas[] = {"a", "e ", "ç", "ão", "à", "ü", "ß", "\xDF\xBF", "\xC2\x80"};
  const std::string_view ruins[] = {"€",        "😀",    "\x80", "\xC3",         "\xC0\x80",
                                    "\xC1\xBF", "\xE2", "\xFF", "\xED\xA0\x80", "\xC2\xC2"};
  std::mt19937_64 gerador(7);
  for (int volta = 0; volta < 120; ++volta) {
    std::string texto;
    const std::size_t tamanho = 1000 + gerador() % 20000;
    const std::size_t intervalo = 64 + gerador() % 6000;
    while (texto.size() < tamanho)
      texto += gerador() % intervalo == 0 ? ruins[gerador() % std::size(ruins)]
                                          : boas[gerador() % std::size(boas)];
    confere(texto, gerador() % 64);
  }
}

// Random mixtures of well-formed characters, stray bytes and ASCII runs.
TEST_P(Caracteres, RandomMixtures) {
  const std::string_view pecas[] = {"a",
                                    "bc",
                                    "ç",
                                    "€",
                                    "😀",
                                    "\x80",
                                    "\xC3",
                                    "\xE2\x82",
                                    "\xF0\x9F\x98",
                                    "\xED\xA0\x80",
                                    "\xFF",
                                    std::string_view("                                ", 32)};
  std::mt19937_64 gerador(99);
  for (int volta = 0; volta < 1500; ++volta) {
    std::string texto;
    const std::size_t quantas = gerador() % 120;
    // Mostly well-formed, so that the vector path runs between the faults.
    const bool limpo = gerador() % 3 == 0;
    for (std::size_t i = 0; i < quantas; ++i) {
      const std::size_t k = gerador() % std::size(pecas);
      const bool estragada = k >= 5 && k <= 10;
      texto += pecas[limpo && estragada ? 0 : k];
    }
    confere(texto, gerador() % 64);
  }
}

// Random bytes, each counter against the portable level on the same text
// at every alignment mod 64: uniform bytes (a lead opening a sequence in
// nearly every block), bytes 80..FF only, every lead class with
// continuations of each second-byte range, and the leads whose second byte
// is restricted (E0, ED, F0, F4) with bytes that never lead (C1, F5), so
// that each lead meets every second byte and third and fourth bytes cut
// short, at every position of a block.
TEST_P(Caracteres, AgreesWithThePortableLevelOnRandomBytes) {
  const std::string alfabetos[] = {
      "\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1\xC2\xDF\xE0\xE1\xEC\xED\xEE\xEF\xF0\xF1\xF3\xF4\xF5\xFF",
      "\xE0\xED\xF0\xF4\xC1\xF5\x80\x8F\x90\x9F\xA0\xBF\x41"};
  std::mt19937_64 gerador(1234);
  for (int volta = 0; volta < 800; ++volta) {
    std::string texto(gerador() % 3000, '\0');
    for (char &c : texto) {
      const auto b = static_cast<unsigned char>(gerador());
      switch (volta % 4) {
      case 0:
        c = char(b);
        break;
      case 1:
        c = char(b | 0x80);
        break;
      default:
        c = alfabetos[volta % 4 - 2][b % alfabetos[volta % 4 - 2].size()];
      }
    }
    const Copia copia(texto, volta % 64);
    ASSERT_EQ(GetParam().conta(copia.vista()), conta_caracteres_escalar(texto))
        << "round " << volta << ", " << texto.size() << " bytes";
  }
}

// The rule, written here from the table of well-formed byte sequences in
// the Unicode standard (chapter 3, table 3-7), sharing nothing with the
// tool's decoder or the fuzzers' reference: a byte starts a character
// unless it continues a well-formed sequence.
int64_t caracteres_pela_tabela(std::string_view s) {
  struct Linha {
    unsigned char de, ate; // the first byte
    std::size_t tamanho;
    unsigned char segundo_de, segundo_ate; // the second; later ones are 80..BF
  };
  static constexpr Linha tabela[] = {
      {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
      {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
      {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F}};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  int64_t caracteres = 0;
  for (std::size_t i = 0; i < s.size(); ++caracteres) {
    std::size_t passo = 1;
    for (const Linha &l : tabela) {
      if (byte(i) < l.de || byte(i) > l.ate || i + l.tamanho > s.size())
        continue;
      bool bem = l.tamanho == 1 || (byte(i + 1) >= l.segundo_de && byte(i + 1) <= l.segundo_ate);
      for (std::size_t k = 2; k < l.tamanho; ++k)
        bem = bem && byte(i + k) >= 0x80 && byte(i + k) <= 0xBF;
      if (bem)
        passo = l.tamanho;
    }
    i += passo;
  }
  return caracteres;
}

TEST(ReferenciaCaracteres, AgreesWithTheFuzzersReference) {
  // The two references were written apart; they must agree before either
  // is trusted below.
  for (const std::string_view forma : formas)
    for (const std::string_view fundo : {"a"sv, "\xC3\xA7"sv, "\x80"sv, ""sv}) {
      const std::string texto = std::string(fundo) + std::string(forma) + std::string(fundo);
      EXPECT_EQ(caracteres_pela_tabela(texto), caracteres_ingenuos(texto))
          << testing::PrintToString(texto);
    }
  // A truncated sequence followed by ASCII: each of its bytes is one.
  EXPECT_EQ(caracteres_pela_tabela("\xE1\x80"
                                   "a"),
            3);
}

// Each form ending a few bytes either side of every boundary the kernels
// have: a block (64 bytes), a stretch passed as ASCII (256 bytes), a run of
// the quick test (1 KiB), the stretch
// counted from the full classes after a run failed (8 KiB from the failed
// run: the text opens with a four-byte character so that the first run
// fails), and the end of the text, in ASCII, two-byte, three-byte and
// Windows-1252 text and in a run of continuation bytes. Every level against
// the rule.
TEST_P(Caracteres, FormsAroundEveryBoundary) {
  const std::string ascii(10000, 'a');
  const std::string dois = repete("\xC3\xA7", 5000);
  const std::string tres = repete("\xE4\xB8\xAD", 3400);
  // Windows-1252 prose (no continuation byte at all) and a run of 80..BF
  // (no lead at all): the blocks the kernel counts from two classes alone.
  const std::string cp1252 = repete("a\xE7\xE3o ", 2000);
  const std::string oitentas(10000, '\x80');
  for (const std::string_view forma : formas)
    for (const std::string_view abertura : {""sv, "\xF0\x9F\x98\x80"sv})
      for (const std::string *fundo : {&ascii, &dois, &tres, &cp1252, &oitentas})
        for (const std::size_t fronteira : {64, 128, 256, 1024, 2048, 8192})
          for (std::size_t fim = fronteira - 4; fim <= fronteira + 4; ++fim) {
            if (fim < abertura.size() + forma.size())
              continue;
            const std::size_t inicio = fim - forma.size();
            std::string texto = std::string(abertura) + fundo->substr(0, inicio - abertura.size()) +
                                std::string(forma) + fundo->substr(0, 1025);
            SCOPED_TRACE(testing::Message()
                         << testing::PrintToString(std::string(forma)) << " ending at " << fim);
            for (const std::string &t : {texto, texto.substr(0, fim)}) {
              const Copia copia(t, fim % 7);
              ASSERT_EQ(GetParam().conta(copia.vista()), caracteres_pela_tabela(t));
            }
          }
}

// Text that keeps failing the quick test (Windows-1252 prose) is counted
// in ever longer stretches before the test is tried again: at 8, 24 and
// 56 KiB, then every 64 KiB. Each form ending a few bytes either side of the
// first resumption after two failures and one after the longest stretch,
// and either side of the end of the run that starts there, in ASCII, two-
// and three-byte text, and in three-byte text that turns to two-byte prose
// (the run test drops its three-byte class there). Every level against the
// rule; the Windows-1252 part ends in ASCII, so its count adds.
TEST_P(Caracteres, FormsWhereTheQuickTestResumesAfterLongStretches) {
  const std::string cp1252 = repete("a\xE7\xE3o ", 38000);
  const std::string ascii(3000, 'a');
  const std::string dois = repete("\xC3\xA7", 1500);
  const std::string tres = repete("\xE4\xB8\xAD", 1000);
  const std::string tres_e_dois = repete("\xE4\xB8\xAD", 400) + repete("p\xC3\xA3o ", 400);
  std::vector<char> buffer(cp1252.size() + 8192);
  for (const std::size_t retomada : {24576, 188416}) {
    // The valid text starts a little before the run; a sequence crossing
    // into the run must be taken as the careful count left it.
    const std::size_t inicio_valido = retomada - 100;
    const std::string antes = cp1252.substr(0, inicio_valido);
    ASSERT_LT(static_cast<unsigned char>(antes.back()), 0x80);
    const int64_t caracteres_antes = caracteres_pela_tabela(antes);
    for (const std::string_view forma : formas)
      for (const std::string *fundo : {&ascii, &dois, &tres, &tres_e_dois})
        for (const std::size_t fronteira : {retomada, retomada + 1024})
          for (std::size_t fim = fronteira - 4; fim <= fronteira + 4; ++fim) {
            const std::size_t meio = fim - forma.size() - inicio_valido;
            const std::string depois =
                fundo->substr(0, meio) + std::string(forma) + fundo->substr(0, 2100);
            SCOPED_TRACE(testing::Message()
                         << testing::PrintToString(std::string(forma)) << " ending at " << fim);
            // (One buffer for every case: a fresh one this size is mapped and
            // unmapped each time.)
            const std::size_t deslocamento = fim % 7;
            std::copy(depois.begin(), depois.end(), buffer.begin() + deslocamento + antes.size());
            std::copy(antes.begin(), antes.end(), buffer.begin() + deslocamento);
            ASSERT_EQ(
                GetParam().conta({buffer.data() + deslocamento, antes.size() + depois.size()}),
                caracteres_antes + caracteres_pela_tabela(depois));
          }
  }
}

// The quick test of every sequence meets the text around its runs at run
// ends (every 1 KiB), where it reads the three bytes before each run, and
// where the careful path hands back to it (8 KiB from a failed run: the text
// may open with an overlong E0 80 so that the first run fails). Each form
// (E0, ED, F0 and F4 sequences well- and ill-formed, truncated at each
// length, among the others) ending a few bytes either side of those
// boundaries and of the text's end, in prose with emoji, Devanagari and
// Hangul past U+D000, which only that test takes. The text around a form is
// cut only between characters (padded with ASCII), so that the test runs
// right up to it.
TEST_P(Caracteres, FormsWhereTheQuickTestOfEverySequenceHandsOver) {
  std::mt19937_64 gerador(31);
  const std::string fundos[] = {prosa_com_emoji(12000, 9), de_pecas(gerador, devanagari, 12000),
                                de_pecas(gerador, hangul, 12000)};
  // The longest prefix of whole characters of `fundo` of at most `bytes`,
  // then ASCII up to `bytes`.
  const auto ate = [](const std::string &fundo, std::size_t bytes) {
    std::size_t k = bytes;
    while (k > 0 && (static_cast<unsigned char>(fundo[k]) & 0xC0) == 0x80)
      --k;
    return fundo.substr(0, k) + std::string(bytes - k, 'a');
  };
  for (const std::string_view forma : formas)
    for (const std::string &fundo : fundos)
      for (const std::string_view abertura : {""sv, "\xE0\x80"sv})
        for (const std::size_t fronteira : {1024, 8192, 9216})
          for (std::size_t fim = fronteira - 4; fim <= fronteira + 4; ++fim) {
            const std::string texto = std::string(abertura) +
                                      ate(fundo, fim - forma.size() - abertura.size()) +
                                      std::string(forma) + fundo.substr(0, 1500);
            SCOPED_TRACE(testing::Message()
                         << testing::PrintToString(std::string(forma)) << " ending at " << fim);
            for (const std::string &t : {texto, texto.substr(0, fim)}) {
              const Copia copia(t, fim % 7);
              ASSERT_EQ(GetParam().conta(copia.vista()), caracteres_pela_tabela(t));
            }
          }
}

// Where the careful count adds up what blocks cover in byte lanes, it sums
// the lanes before one can pass 255: every 85 blocks from where the careful
// stretch starts at AVX-512 (a lane gains at most 3 a block), 42 at AVX2
// (two vectors a block) and 21 at SSE2 (four). Four-byte characters aligned
// alike in every block add that most to the same lanes of each: the text
// opens with an overlong E0 80 (so the careful stretch starts at its first
// byte) and then holds only emoji up to each form, which ends a few bytes
// either side of each level's sum, and emoji again after it. Every counter
// against the rule.
TEST_P(Caracteres, FormsWhereTheCarefulCountSumsItsLanes) {
  const std::string emoji = repete("\xF0\x9F\x98\x80", 2000);
  const std::string_view abertura = "\xE0\x80";
  for (const std::string_view forma : formas)
    for (const std::size_t soma : {21 * 64, 42 * 64, 85 * 64})
      for (std::size_t fim = soma - 4; fim <= soma + 4; ++fim) {
        const std::size_t inicio = fim - forma.size() - abertura.size();
        // Whole characters only, then ASCII up to the form.
        const std::size_t inteiros = inicio / 4 * 4;
        const std::string texto = std::string(abertura) + emoji.substr(0, inteiros) +
                                  std::string(inicio - inteiros, 'a') + std::string(forma) +
                                  emoji.substr(0, 4000);
        SCOPED_TRACE(testing::Message()
                     << testing::PrintToString(std::string(forma)) << " ending at " << fim);
        for (const std::string &t : {texto, texto.substr(0, fim)}) {
          const Copia copia(t, fim % 7);
          ASSERT_EQ(GetParam().conta(copia.vista()), caracteres_pela_tabela(t));
        }
      }
}

INSTANTIATE_TEST_SUITE_P(EveryCounter, Caracteres, testing::ValuesIn(contadores()),
                         nome_do_caso<Contador>);

// A euro sign, ASCII up to 8 KiB where a truncated or cut-short sequence
// ends, then 1 KiB and one byte of ASCII. Each byte of the truncated
// sequence is a character of its own: 1 + (8192 - 3 - f) + f + 1025 = 9215
// characters, and the empty word occurs once more than that.
class CaracteresTruncados : public PorNivel<NivelNomeado> {};

TEST_P(CaracteresTruncados, SequenceEndingTheFirstStretch) {
  for (const std::string_view truncada : {"\xE1\x80"sv, "\xF0\x90\x80"sv, "\xF4\x8F\xBF"sv,
                                          "\xEF\xBF"sv, "\xE0\xA0"sv, "\xED\x9F"sv}) {
    const std::string texto = "\xE2\x82\xAC" + std::string(8192 - 3 - truncada.size(), 'a') +
                              std::string(truncada) + std::string(1025, 'a');
    EXPECT_EQ(conta_ocorrencias(texto, "", GetParam().nivel), 9216)
        << testing::PrintToString(std::string(truncada));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, CaracteresTruncados, testing::ValuesIn(todos_os_niveis()),
                         nome_do_caso<NivelNomeado>);

// Each quick test of the character count is taken on the text it exists
// for, at every level: ASCII passes as stretches of ASCII, two- and
// three-byte prose pass the run test,
// Windows-1252 prose (accented letters C0..FF, no continuation after any)
// the test that no lead opens a sequence, runs of 80..BF that same test with
// no lead at all, and random bytes none of them. A quick
// test that silently stopped being taken would only make the count slower;
// here it fails. (Units: the run tests and the ASCII stretches count bytes,
// the others blocks.)
struct TextoDeCaminho {
  std::string nome;
  std::string texto;
  Atalho caminho; // Atalho::quantos: none of the quick tests
  // Where the level has no quick test of every sequence (the portable one),
  // the path that text takes instead.
  Atalho sem_teste_completo = Atalho::quantos;
  // A second path that may take the text instead of the first, where both
  // exist for it (Atalho::quantos: none).
  Atalho ou_entao = Atalho::quantos;
};

std::vector<TextoDeCaminho> textos_de_caminho() {
  std::mt19937_64 gerador(2024);
  std::string continuacoes, aleatorios;
  for (std::size_t i = 0; i < 65536; ++i) {
    continuacoes += char(0x80 + i % 64);
    aleatorios += char(gerador());
  }
  // ASCII is passed 256 bytes at a time, before any run test.
  return {{"ascii_prose", repete("the quick brown fox, ", 3200), Atalho::so_ascii},
          {"two_byte_prose", repete("p\xC3\xA3o e a\xC3\xA7\xC3\xA3o \xC3\xA0 noite, ", 2800),
           Atalho::utf8_rapido},
          {"windows_1252_prose", repete("p\xE3o e a\xE7\xE3o \xE0 noite, ", 3200),
           Atalho::sem_continuacao},
          {"continuations", continuacoes, Atalho::sem_lider},
          {"random_bytes", aleatorios, Atalho::quantos},
          // Three-byte text (CJK ideographs and fullwidth punctuation, whose
          // leads E4..E9 and EF take any continuation) passes the run test
          // with its three-byte class, or the test of every sequence where
          // a level tries that one first.
          {"cjk_prose",
           repete("\xE4\xB8\xAD\xE6\x96\x87\xEF\xBC\x8C\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E "
                  "\xE3\x81\x8B\xE3\x81\xAA\xE3\x80\x82",
                  2000),
           Atalho::utf8_rapido, Atalho::quantos, Atalho::utf8_completo},
          // Windows-1252 prose with ordinals and guillemets (80..BF bytes that
          // follow no lead): every block has continuations, but no lead opens
          // a sequence.
          {"windows_1252_with_ordinals",
           repete("o 1\xBA lugar, \xAB"
                  "a\xE7\xE3o\xBB e 2\xAA vez ",
                  2000),
           Atalho::sem_continuacao},
          // ASCII with a stray lead in every block: its blocks go the same
          // way as Windows-1252 prose, not the run test's.
          {"ascii_with_a_stray_byte_in_each_block",
           repete(std::string(40, 'a') + "\xE9" + std::string(23, 'b'), 1000),
           Atalho::sem_continuacao},
          // Emoji (F0) and Devanagari (E0) restrict their second byte: the
          // quick test of every sequence takes them, where a level has it.
          {"emoji_prose", prosa_com_emoji(65536), Atalho::utf8_completo},
          // Hangul past U+D000: its leads ED restrict the second byte too.
          {"hangul_past_d000", de_pecas(gerador, hangul, 65536), Atalho::utf8_completo},
          {"devanagari", de_pecas(gerador, devanagari, 65536), Atalho::utf8_completo}};
}

class CaminhosDosCaracteres : public PorNivel<NivelNomeado> {};

TEST_P(CaminhosDosCaracteres, EachQuickTestTakesTheTextItExistsFor) {
  if (!rastro_ligado)
    GTEST_SKIP() << "this build does not keep the fast paths' counters";
  const Atalho rapidos[] = {Atalho::utf8_rapido, Atalho::sem_continuacao, Atalho::sem_lider,
                            Atalho::utf8_completo, Atalho::so_ascii};
  for (const TextoDeCaminho &t : textos_de_caminho()) {
    SCOPED_TRACE(t.nome);
    // The portable level has no quick test of every sequence: another path
    // counts that text there.
    const Atalho caminho =
        t.caminho == Atalho::utf8_completo && !tem_teste_completo(GetParam().nivel)
            ? t.sem_teste_completo
            : t.caminho;
    uint64_t antes[std::size(rapidos)];
    for (std::size_t k = 0; k < std::size(rapidos); ++k)
      antes[k] = rastro::de(rapidos[k]);
    ASSERT_EQ(conta_caracteres(t.texto, GetParam().nivel), caracteres_pela_tabela(t.texto));
    uint64_t seus = 0;
    for (std::size_t k = 0; k < std::size(rapidos); ++k) {
      const bool em_bytes = rapidos[k] == Atalho::utf8_rapido ||
                            rapidos[k] == Atalho::utf8_completo || rapidos[k] == Atalho::so_ascii;
      const uint64_t bytes = (rastro::de(rapidos[k]) - antes[k]) * (em_bytes ? 1 : 64);
      if (rapidos[k] == caminho || rapidos[k] == t.ou_entao) {
        seus += bytes;
      } else {
        EXPECT_LT(bytes, t.texto.size() / 10) << "path " << k << " took what is not its";
      }
    }
    if (caminho != Atalho::quantos) {
      EXPECT_GE(seus, t.texto.size() * 9 / 10) << "its paths took too little";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, CaminhosDosCaracteres, testing::ValuesIn(todos_os_niveis()),
                         nome_do_caso<NivelNomeado>);

// Random bytes, where a lead opens a sequence in nearly every block, are
// counted at the AVX-512 level by the kernel that classifies leads by one
// byte permute wherever the processor has AVX-512 VBMI (every block of the
// careful path goes through it), and never at AVX2.
TEST(CaracteresVbmi, RandomBytesTakeTheLeadPermuteWhereTheProcessorHasIt) {
  if (!rastro_ligado)
    GTEST_SKIP() << "this build does not keep the fast paths' counters";
  if (const char *motivo = falta(Nivel::avx512))
    GTEST_SKIP() << motivo;
  if (!recursos_detectados().vbmi)
    GTEST_SKIP() << "this processor has no AVX-512 VBMI: it keeps the nibble lookups";
  std::mt19937_64 gerador(5);
  std::string aleatorios(65536, '\0');
  for (char &c : aleatorios)
    c = char(gerador());
  for (const Nivel nivel : {Nivel::avx2, Nivel::avx512}) {
    const uint64_t antes = rastro::de(Atalho::lider_permutado);
    ASSERT_EQ(conta_caracteres(aleatorios, nivel), caracteres_pela_tabela(aleatorios));
    const uint64_t blocos = rastro::de(Atalho::lider_permutado) - antes;
    if (nivel == Nivel::avx512)
      EXPECT_GE(blocos, aleatorios.size() / 64 * 9 / 10);
    else
      EXPECT_EQ(blocos, 0u);
  }
}

} // namespace
