// Throughput of the occurrence counter on large buffers already in memory:
// rare and frequent words, the adversarial shapes that break naive
// searchers, and the empty word (character count). Each case reports
// bytes/second of text; the level argument pins the dispatch so that the
// paths can be compared in one run.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "contador/caminhos.h"
#include "texto_portugues.h"

namespace {

// Buffer size: 256 MiB unless QUORVEX_BENCH_MIB says otherwise (1024 takes
// the buffers well past any cache, at the price of a slow start).
const std::size_t tamanho = [] {
  const char *mib = std::getenv("QUORVEX_BENCH_MIB");
  return std::size_t(mib ? std::strtoul(mib, nullptr, 10) : 256) << 20;
}();

// Prose from a weighted word list, deterministic. `acentos` mixes in
// Portuguese words so that the text is multi-byte UTF-8.
std::string prosa(bool acentos) {
  const std::vector<std::string_view> comuns = {
      "the", "of",    "and",   "a",     "to",   "in",   "is",   "you",   "that", "it",
      "he",  "was",   "for",   "on",    "are",  "as",   "with", "his",   "they", "at",
      "be",  "this",  "have",  "from",  "or",   "one",  "had",  "by",    "word", "but",
      "not", "what",  "all",   "were",  "we",   "when", "your", "can",   "said", "there",
      "use", "an",    "each",  "which", "she",  "do",   "how",  "their", "if",   "will",
      "up",  "other", "about", "out",   "many", "then", "them", "these", "so",   "de",
      "que", "para",  "com",   "uma",   "os",   "se",   "por",  "mais",  "como", "mas"};
  const std::vector<std::string_view> portugues = {
      "não", "ação", "coração",    "então", "também", "é",    "está",      "você",   "já",
      "mãe", "pão",  "informação", "são",   "até",    "três", "português", "função", "lá"};
  std::mt19937_64 gerador(12345);
  std::string s;
  s.reserve(tamanho + 64);
  while (s.size() < tamanho) {
    const uint64_t r = gerador();
    if (acentos && r % 4 == 0)
      s += portugues[(r >> 8) % portugues.size()];
    else if (r % 100000 == 1)
      s += "quixote"; // rare, but present
    else
      s += comuns[(r >> 8) % comuns.size()];
    s += (r >> 40) % 12 == 0 ? (r >> 50) % 3 == 0 ? ".\n" : ", " : " ";
  }
  s.resize(tamanho);
  return s;
}

const std::string &prosa_ascii() {
  static const std::string s = prosa(false);
  return s;
}
const std::string &prosa_utf8() {
  static const std::string s = prosa(true);
  return s;
}
// The end-to-end benchmark's text (gera_dados texto).
const std::string &portugues() {
  static const std::string s = [] {
    TextoPortugues gerador;
    std::string r;
    r.reserve(tamanho + 64);
    while (r.size() < tamanho)
      r += gerador.proxima();
    r.resize(tamanho);
    return r;
  }();
  return s;
}

// Words of the letters the byte rank takes for rare (w, z, k, y, j), which
// are here the commonest: the rank's plan compares bytes that are everywhere,
// the plan fitted to the text's own counts the word's rare 'e'.
const std::string &consoantes() {
  static const std::string s = [] {
    std::mt19937_64 gerador(99);
    const std::string_view letras = "wzkyj";
    std::string r;
    r.reserve(tamanho + 16);
    while (r.size() < tamanho) {
      uint64_t x = gerador();
      const int comprimento = 2 + int(x % 6);
      for (int k = 0; k < comprimento; ++k)
        r += letras[(x >>= 3) % letras.size()];
      r += ' ';
    }
    r.resize(tamanho);
    return r;
  }();
  return s;
}

const std::string &so_a() {
  static const std::string s(tamanho, 'a');
  return s;
}

// Random a/b bytes: every pair of word bytes matches a quarter of the
// starts, the prefilter's worst case.
const std::string &binario() {
  static const std::string s = [] {
    std::mt19937_64 gerador(777);
    std::string r(tamanho, 'a');
    for (std::size_t i = 0; i < r.size(); i += 64) {
      const uint64_t bits = gerador();
      for (std::size_t k = 0; k < 64 && i + k < r.size(); ++k)
        r[i + k] = char('a' + (bits >> k & 1));
    }
    return r;
  }();
  return s;
}

std::string periodico(std::string_view periodo) {
  std::string r;
  r.reserve(tamanho + periodo.size());
  while (r.size() < tamanho)
    r += periodo;
  r.resize(tamanho);
  return r;
}
const std::string &ab_periodico() {
  static const std::string s = periodico("ab");
  return s;
}
const std::string &abc_periodico() {
  static const std::string s = periodico("abc");
  return s;
}

// "ab" repeated with one more 'b' every 1001 or 801 bytes: a word that
// differs from it in a byte or two is a near miss at every other start.
const std::string &ab500b() {
  static const std::string s = [] {
    std::string r;
    for (int k = 0; k < 500; ++k)
      r += "ab";
    return periodico(r + "b");
  }();
  return s;
}
const std::string &ab400b() {
  static const std::string s = [] {
    std::string r;
    for (int k = 0; k < 400; ++k)
      r += "ab";
    return periodico(r + "b");
  }();
  return s;
}
// Text that is not UTF-8, for the character count: the end-to-end text in
// Windows-1252 (each U+0080..U+00FF one byte), random bytes, all 0x80, and
// ASCII with one stray byte every 64 bytes or every KiB.
const std::string &portugues_latin1() {
  static const std::string s = [] {
    const std::string &u = portugues();
    std::string r;
    r.reserve(u.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
      const unsigned char b = static_cast<unsigned char>(u[i]);
      if ((b == 0xC2 || b == 0xC3) && i + 1 < u.size())
        r += char((b & 0x03) << 6 | (static_cast<unsigned char>(u[++i]) & 0x3F));
      else
        r += char(b);
    }
    return r;
  }();
  return s;
}
const std::string &aleatorio() {
  static const std::string s = [] {
    std::mt19937_64 gerador(4242);
    std::string r(tamanho, '\0');
    for (std::size_t i = 0; i + 8 <= r.size(); i += 8) {
      const uint64_t x = gerador();
      std::memcpy(&r[i], &x, 8);
    }
    return r;
  }();
  return s;
}
const std::string &so_80() {
  static const std::string s(tamanho, char(0x80));
  return s;
}
std::string com_perdidos(std::size_t intervalo) {
  std::string r = prosa_ascii();
  for (std::size_t i = intervalo / 2; i < r.size(); i += intervalo)
    r[i] = char(0xE9);
  return r;
}
// Valid text of three- and four-byte characters: CJK ideographs (U+4E00
// and up) with an ASCII space or full stop now and then, and emoji
// (U+1F600 and up, four bytes each) between spaces.
std::string de_codigos(uint32_t primeiro, uint32_t quantos, unsigned cada) {
  std::mt19937_64 gerador(777);
  std::string r;
  r.reserve(tamanho + 8);
  while (r.size() < tamanho) {
    const uint64_t x = gerador();
    const uint32_t c = primeiro + uint32_t(x % quantos);
    if (c >= 0x10000)
      r += {char(0xF0 | c >> 18), char(0x80 | (c >> 12 & 0x3F)), char(0x80 | (c >> 6 & 0x3F)),
            char(0x80 | (c & 0x3F))};
    else
      r += {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
    if ((x >> 32) % cada == 0)
      r += (x >> 40) % 4 == 0 ? '.' : ' ';
  }
  // Cut at a character's start, so the text stays valid.
  std::size_t fim = tamanho;
  while ((static_cast<unsigned char>(r[fim]) & 0xC0) == 0x80)
    --fim;
  r.resize(fim);
  return r;
}
const std::string &cjk() {
  static const std::string s = de_codigos(0x4E00, 0x5000, 12);
  return s;
}
const std::string &emoji() {
  static const std::string s = de_codigos(0x1F600, 0x50, 2);
  return s;
}
const std::string &perdido_64() {
  static const std::string s = com_perdidos(64);
  return s;
}
const std::string &perdido_1k() {
  static const std::string s = com_perdidos(1024);
  return s;
}

// Texts where bordered words come in runs, as the end-to-end rows make them
// (gera_dados): source indented by four spaces a level, runs of 1 to 60 "a"
// each ended by a "b", "aab" repeated, and "ab" repeated with a "c" every
// 64 KiB.
const std::string &recuado() {
  static const std::string s = [] {
    const char *const fichas[] = {
        "if", "(x", "==",    "0)", "return", "valor;", "for", "int", "i",     "=",
        "{",  "}",  "total", "+=", "//",     "conta(", "the", ";",   "count", "i++)"};
    std::mt19937_64 gerador(31);
    std::string r;
    r.reserve(tamanho + 256);
    uint64_t nivel = 0;
    while (r.size() < tamanho) {
      nivel = gerador() % 4 == 0 ? gerador() % 7 : nivel;
      r.append(4 * nivel, ' ');
      for (uint64_t k = 0, n = 1 + gerador() % 8; k < n; ++k)
        (r += k ? " " : "") += fichas[gerador() % std::size(fichas)];
      r += '\n';
    }
    r.resize(tamanho);
    return r;
  }();
  return s;
}
// A service log: a date and time, a user (joao.silva on a third of the
// lines) and a message.
const std::string &registro_usuarios() {
  static const std::string s = [] {
    std::mt19937_64 gerador(41);
    std::string r;
    r.reserve(tamanho + 128);
    while (r.size() < tamanho) {
      r += "2026-12-16 10:" + std::to_string(10 + gerador() % 50) + " INFO usuario ";
      r += gerador() % 3 ? "maria.souza " : "joao.silva ";
      for (std::size_t k = gerador() % 60; k > 0; --k)
        r += "abcdefgh ."[gerador() % 10];
      r += '\n';
    }
    r.resize(tamanho);
    return r;
  }();
  return s;
}
// A log of twenty distinct lines, each line one of them at random: the
// same session opened again and again. A whole line of session 1 is found
// on the lines of sessions 1 and 10 to 19, about every other one, and its
// first bytes on every line.
const std::string &log_repetido() {
  static const std::string s = [] {
    std::mt19937_64 gerador(43);
    std::string linhas[20];
    for (std::size_t k = 0; k < std::size(linhas); ++k) {
      const auto dois = [&](uint64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
      linhas[k] = "2026-12-16 10:" + dois(gerador() % 60) + ":" + dois(gerador() % 60) +
                  " INFO servico iniciado usuario joao.silva sessao " + std::to_string(k) + "\r\n";
    }
    std::string r;
    r.reserve(tamanho + 128);
    while (r.size() < tamanho)
      r += linhas[gerador() % std::size(linhas)];
    r.resize(tamanho);
    return r;
  }();
  return s;
}
const std::string &corridas_a() {
  static const std::string s = [] {
    std::mt19937_64 gerador(37);
    std::string r;
    r.reserve(tamanho + 64);
    while (r.size() < tamanho)
      (r += std::string(1 + gerador() % 60, 'a')) += 'b';
    r.resize(tamanho);
    return r;
  }();
  return s;
}
std::string repetido(std::string_view unidade) {
  std::string r;
  r.reserve(tamanho + unidade.size());
  while (r.size() < tamanho)
    r += unidade;
  r.resize(tamanho);
  return r;
}
// Zero-padded numbers (ten digits, most with five or more leading zeros),
// source indented by tabs, and (a^31 b) repeated: more words of one
// repeated byte where whether a block holds a match is a coin toss.
const std::string &zeros() {
  static const std::string s = [] {
    std::mt19937_64 gerador(41);
    std::string r;
    r.reserve(tamanho + 16);
    while (r.size() < tamanho) {
      const std::string k = std::to_string(gerador() % 100000);
      r += std::string(10 - k.size(), '0') + k + (gerador() % 8 ? " " : "\n");
    }
    r.resize(tamanho);
    return r;
  }();
  return s;
}
const std::string &tabulado() {
  static const std::string s = [] {
    // Each line's leading four-space levels become tabs.
    const std::string &fonte = recuado();
    std::string r;
    r.reserve(fonte.size());
    bool inicio = true;
    for (std::size_t i = 0; i < fonte.size();) {
      if (inicio && fonte.compare(i, 4, "    ") == 0) {
        r += '\t';
        i += 4;
        continue;
      }
      inicio = fonte[i] == '\n';
      r += fonte[i++];
    }
    r.resize(tamanho, '\n');
    return r;
  }();
  return s;
}
const std::string &a31b() {
  static const std::string s = repetido(std::string(31, 'a') + "b");
  return s;
}
const std::string &aab() {
  static const std::string s = repetido("aab");
  return s;
}
// `padrao` repeated, with `estranho` every `passo` bytes from `primeiro`.
std::string com_falhas(std::string_view padrao, std::size_t primeiro, std::size_t passo,
                       char estranho) {
  std::string r = repetido(padrao);
  for (std::size_t i = primeiro; i < r.size(); i += passo)
    r[i] = estranho;
  return r;
}
// Text of period 5 with a foreign byte every 317: the near misses each one
// makes stop the pair prefilter, and the runs of the period between them
// hold the word of period 5 below.
const std::string &p5_com_falhas() {
  static const std::string s = com_falhas("abbab", 100, 317, 'x');
  return s;
}
const std::string &ab_c64k() {
  static const std::string s = com_falhas("ab", 65535, 65536, 'c');
  return s;
}

using Fonte = const std::string &(*)();

// The size of the streaming buffer: a run counts each part right after
// reading it, from the cache (residente:1 counts the first part of the text
// over and over; residente:0 the whole buffer, from memory).
constexpr std::size_t parte = std::size_t(256) << 10;

void mede(benchmark::State &estado, std::string_view texto, std::string_view palavra, Nivel nivel) {
  if (nivel > nivel_detectado()) {
    estado.SkipWithError("this CPU lacks the level");
    return;
  }
  if (estado.range(1) != 0)
    texto = texto.substr(0, parte);
  // Prepared once, as the tool does.
  const PalavraPreparada preparada(palavra, hospedeiro_nativo(), nivel);
  int64_t total = 0;
  for (auto _ : estado) {
    total = preparada.conta(texto).total;
    benchmark::DoNotOptimize(total);
  }
  estado.counters["ocorrencias"] = double(total);
  estado.SetBytesProcessed(int64_t(estado.iterations()) * int64_t(texto.size()));
}

void conta(benchmark::State &estado, Fonte fonte, std::string palavra) {
  mede(estado, fonte(), palavra, Nivel(estado.range(0)));
}

// A word longer than 64 KiB, cut from the text itself so that it matches.
void conta_longa(benchmark::State &estado) {
  const std::string &texto = prosa_utf8();
  const std::string palavra = texto.substr(texto.size() / 3, 70000);
  mede(estado, texto, palavra, Nivel(estado.range(0)));
}

void conta_duas_vias_direto(benchmark::State &estado, Fonte fonte, std::string palavra) {
  const std::string &texto = fonte();
  for (auto _ : estado)
    benchmark::DoNotOptimize(conta_duas_vias(texto, palavra));
  estado.SetBytesProcessed(int64_t(estado.iterations()) * int64_t(texto.size()));
}

// The peer every figure is read against: the C library's memchr for a byte
// that is absent, i.e. one streaming pass over the buffer.
void memoria_memchr(benchmark::State &estado) {
  const std::string &texto = prosa_ascii();
  for (auto _ : estado)
    benchmark::DoNotOptimize(std::memchr(texto.data(), '#', texto.size()));
  estado.SetBytesProcessed(int64_t(estado.iterations()) * int64_t(texto.size()));
}

const std::string a500b = std::string(500, 'a') + "b" + std::string(500, 'a');

void niveis(benchmark::internal::Benchmark *b) {
  b->ArgNames({"nivel", "residente"});
  for (int nivel = int(Nivel::escalar); nivel <= int(Nivel::avx512); ++nivel)
    for (int residente : {0, 1})
      b->Args({nivel, residente});
  b->Unit(benchmark::kMicrosecond);
}

void so_avx2(benchmark::internal::Benchmark *b) {
  b->ArgNames({"nivel", "residente"});
  for (int nivel : {int(Nivel::avx2), int(Nivel::avx512)})
    for (int residente : {0, 1})
      b->Args({nivel, residente});
  b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(memoria_memchr)->Unit(benchmark::kMillisecond);
// Rare words.
BENCHMARK_CAPTURE(conta, raro_quixote, prosa_ascii, "quixote")->Apply(niveis);
BENCHMARK_CAPTURE(conta, raro_2_bytes_zx, prosa_ascii, "zx")->Apply(niveis);
BENCHMARK_CAPTURE(conta, raro_1_byte, prosa_ascii, "#")->Apply(niveis);
// Frequent words.
BENCHMARK_CAPTURE(conta, frequente_1_byte_e, prosa_ascii, "e")->Apply(niveis);
BENCHMARK_CAPTURE(conta, frequente_2_bytes_de, prosa_utf8, "de")->Apply(niveis);
BENCHMARK_CAPTURE(conta, frequente_3_bytes_the, prosa_ascii, "the")->Apply(niveis);
BENCHMARK_CAPTURE(conta, frequente_cao, prosa_utf8, "ção")->Apply(niveis);
BENCHMARK_CAPTURE(conta, frequente_a_til, prosa_utf8, "ã")->Apply(niveis);
// Adversarial shapes.
BENCHMARK_CAPTURE(conta, a500_b_a500_em_a, so_a, a500b)->Apply(niveis);
BENCHMARK_CAPTURE(conta, aa_em_a, so_a, "aa")->Apply(niveis);
BENCHMARK_CAPTURE(conta, aaa_em_a, so_a, "aaa")->Apply(so_avx2);
BENCHMARK_CAPTURE(conta, a8_em_a, so_a, "aaaaaaaa")->Apply(so_avx2);
// Words of one repeated byte in runs, counted by block masks from the start (periodico.h).
BENCHMARK_CAPTURE(conta, recuado_2_espacos, recuado, "  ")->Apply(niveis);
BENCHMARK_CAPTURE(conta, recuado_4_espacos, recuado, "    ")->Apply(niveis);
// The longest exact word of one byte, a word longer than the exact compare
// (the portable level verifies each of its candidates), and one whose
// matches lie near where the portable level switches between memchr and
// its 64-bit blocks.
BENCHMARK_CAPTURE(conta, recuado_8_espacos, recuado, "        ")->Apply(niveis);
BENCHMARK_CAPTURE(conta, recuado_12_espacos, recuado, "            ")->Apply(niveis);
BENCHMARK_CAPTURE(conta, recuado_chave, recuado, "  {")->Apply(niveis);
BENCHMARK_CAPTURE(conta, aa_em_corridas, corridas_a, "aa")->Apply(niveis);
BENCHMARK_CAPTURE(conta, aa_em_a31b, a31b, "aa")->Apply(niveis);
BENCHMARK_CAPTURE(conta, zeros_6, zeros, "000000")->Apply(niveis);
BENCHMARK_CAPTURE(conta, zeros_4, zeros, "0000")->Apply(niveis);
BENCHMARK_CAPTURE(conta, tabs_2, tabulado, "\t\t")->Apply(niveis);
// Lone spaces, never two together: prose, where the word is absent.
BENCHMARK_CAPTURE(conta, prosa_12_espacos, prosa_ascii, "            ")->Apply(niveis);
// Words of 17 to 32 bytes whose matches are dense: slid over whole.
BENCHMARK_CAPTURE(conta, a20b_em_corridas, corridas_a, std::string(20, 'a') + "b")->Apply(niveis);
BENCHMARK_CAPTURE(conta, a31b_em_corridas, corridas_a, std::string(31, 'a') + "b")->Apply(niveis);
BENCHMARK_CAPTURE(conta, usuario_18_em_registro, registro_usuarios, "usuario joao.silva")
    ->Apply(niveis);
// A whole log line of 49 bytes, its first bytes on every line of the log.
BENCHMARK_CAPTURE(conta, linha_49_em_log, log_repetido,
                  "INFO servico iniciado usuario joao.silva sessao 1")
    ->Apply(niveis);
// Short words between spaces, bordered by the space: the commonest words of
// Portuguese prose, in about one block in five.
BENCHMARK_CAPTURE(conta, pt_de_espacos, portugues, " de ")->Apply(niveis);
BENCHMARK_CAPTURE(conta, pt_a_espacos, portugues, " a ")->Apply(niveis);
BENCHMARK_CAPTURE(conta, pt_de, portugues, "de")->Apply(niveis);
BENCHMARK_CAPTURE(conta, aba_em_aab, aab, "aba")->Apply(niveis);
BENCHMARK_CAPTURE(conta, aba_em_ab_c64k, ab_c64k, "aba")->Apply(niveis);
BENCHMARK(conta_longa)->Apply(niveis);
BENCHMARK_CAPTURE(conta, pontas_comuns, prosa_ascii, " quixote e")->Apply(niveis);
BENCHMARK_CAPTURE(conta, so_bytes_comuns, prosa_ascii, "e e e e e e e e")->Apply(so_avx2);
BENCHMARK_CAPTURE(conta, binario_12, binario, "abbabaabbbab")->Apply(niveis);
BENCHMARK_CAPTURE(conta, binario_24, binario, "abbabaabbbababbabbaababa")->Apply(niveis);
// Its head matches at every other start, its end never: the pair hands over
// to the wide plan, which compares the word's "aa".
BENCHMARK_CAPTURE(conta, quase_periodica, ab_periodico, "abababababababababababababaa")
    ->Apply(niveis);
// Breaks the text's period in the middle, where the pair does not look: every
// third start is a candidate whose head matches, so the pair hands over; the
// wide plan compares where the period breaks.
BENCHMARK_CAPTURE(conta, periodo_quebrado, abc_periodico, "abcabcabcabcabcacbabcabcabcabcabc")
    ->Apply(niveis);
// Near misses (the quase_* rows): what a false candidate costs the pair, and
// what the wide plan and Two-Way cost where they take over.
BENCHMARK_CAPTURE(conta, quase_ab500b, ab500b, "aaabababababababababa")->Apply(niveis);
BENCHMARK_CAPTURE(conta, quase_ab400b, ab400b, "babababababababababaa")->Apply(niveis);
BENCHMARK_CAPTURE(conta, quase_ab20b_em_ab, ab_periodico,
                  "ababababababababababababababababababababb")
    ->Apply(niveis);
BENCHMARK_CAPTURE(conta, quase_binario_21, binario, "abbabaabbbababbabbaab")->Apply(niveis);
// A word of period 5 and 65 bytes (bench/executa.sh's worst case): where the
// pair hands over, the runs of its period count it, in random letters
// (no run long enough) and in text of its period with glitches.
BENCHMARK_CAPTURE(conta, periodica_em_binario, binario,
                  "abbababbababbababbababbababbababbababbababbababbababbababbababbab")
    ->Apply(niveis);
BENCHMARK_CAPTURE(conta, periodica_com_falhas, p5_com_falhas,
                  "abbababbababbababbababbababbababbababbababbababbababbababbababbab")
    ->Apply(niveis);
BENCHMARK_CAPTURE(conta_duas_vias_direto, duas_vias_quase_ab500b, ab500b, "aaabababababababababa")
    ->Unit(benchmark::kMillisecond);
// The end-to-end benchmark's text and words (bench/executa.sh).
BENCHMARK_CAPTURE(conta, pt_e, portugues, "e")->Apply(niveis);
BENCHMARK_CAPTURE(conta, pt_ma, portugues, "ma")->Apply(niveis);
BENCHMARK_CAPTURE(conta, pt_wyk, portugues, "wyk")->Apply(niveis);
BENCHMARK_CAPTURE(conta, pt_Melancia, portugues, "Melancia")->Apply(niveis);
BENCHMARK_CAPTURE(conta, pt_zzzzqqqq, portugues, "zzzzqqqq")->Apply(niveis);
BENCHMARK_CAPTURE(conta, pt_melancia, portugues, "melancia")->Apply(niveis);
BENCHMARK_CAPTURE(conta, pt_xilofone, portugues, "xilofone")->Apply(niveis);
BENCHMARK_CAPTURE(conta, pt_cao, portugues, "ção")->Apply(niveis);
BENCHMARK_CAPTURE(conta, pt_vazia, portugues, "")->Apply(niveis);
BENCHMARK_CAPTURE(conta, posto_errado, consoantes, "zwyke kjwy")->Apply(niveis);
// Empty word: the character count.
BENCHMARK_CAPTURE(conta, vazia_ascii, prosa_ascii, "")->Apply(niveis);
BENCHMARK_CAPTURE(conta, vazia_utf8, prosa_utf8, "")->Apply(niveis);
BENCHMARK_CAPTURE(conta, vazia_cjk, cjk, "")->Apply(niveis);
BENCHMARK_CAPTURE(conta, vazia_emoji, emoji, "")->Apply(niveis);
BENCHMARK_CAPTURE(conta, vazia_latin1, portugues_latin1, "")->Apply(niveis);
BENCHMARK_CAPTURE(conta, vazia_aleatorio, aleatorio, "")->Apply(niveis);
BENCHMARK_CAPTURE(conta, vazia_80, so_80, "")->Apply(niveis);
BENCHMARK_CAPTURE(conta, vazia_perdido_64, perdido_64, "")->Apply(niveis);
BENCHMARK_CAPTURE(conta, vazia_perdido_1k, perdido_1k, "")->Apply(niveis);
// Two-Way alone, as the prefilter's fallback runs it.
BENCHMARK_CAPTURE(conta_duas_vias_direto, duas_vias_quixote, prosa_ascii, "quixote")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(conta_duas_vias_direto, duas_vias_binario_24, binario, "abbabaabbbababbabbaababa")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(conta_duas_vias_direto, duas_vias_a500b, so_a, a500b)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
