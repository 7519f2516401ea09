// Deterministic inputs for the end-to-end benchmark.
//   gera_dados texto BYTES   Portuguese-like text with accents; the rare word
//                            "xilofone" about once per MiB
//   gera_dados letra BYTES C one byte repeated
//   gera_dados recuado BYTES indented source text: lines indented by four
//                            spaces a level, single spaces between tokens
//   gera_dados corridas BYTES runs of 1 to 60 "a", each ended by a "b"
//   gera_dados separado BYTES  the Portuguese text with a line of 40 to 80
//                            dashes every 20 to 40 lines
//   gera_dados emoji BYTES   the Portuguese text with an emoji every 100 to
//                            400 bytes, as a chat export has them (four-byte
//                            sequences, and the heart with its selector)
//   gera_dados zeros BYTES   zero-padded 10-digit numbers, 8 to a line
//   gera_dados registro BYTES  a service's log, Windows line ends: a date
//                            (2026-12-16 on four lines in five), a time, a
//                            level and one of a few messages, a third of
//                            them "usuario joao.silva autenticado"
//   gera_dados tabs BYTES    Portuguese words in lines indented by one tab
//                            a level, 0 to 6 levels
//   gera_dados periodo BYTES P [K C]  P repeated, with byte C in place of
//                            every K-th byte (a glitch in periodic text)
//   gera_dados fim_de_parte BYTES K  only "a", but a "b" two bytes before
//                            every multiple of K (where the parts end)
//   gera_dados latin1 BYTES  the same text in Windows-1252 (Latin-1), as a
//                            Portuguese file saved on Windows is
//   gera_dados aleatorio BYTES  random bytes
//   gera_dados perdido BYTES N  ASCII text with one byte 0xE9 every N bytes
//                            (1024 if N is left out)
//   gera_dados plantado BYTES W [D]  random "a" and "b", with the bytes the
//                            wide plan of word W compares written in as
//                            densely as they fit (at least D bytes apart,
//                            1 if left out): the most false candidates that
//                            plan can be given (near misses of W)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "contador/caminhos.h"
#include "contador/par.h"
#include "texto_portugues.h"

namespace {

// Random "a" and "b" in `t`, then the compared bytes of `plano` written in at
// every start where they agree with those already written.
uint64_t xorshift(uint64_t &s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

void planta(std::string &t, const PlanoPar &plano, uint64_t &s, std::size_t m, std::size_t d) {
  for (char &c : t)
    c = xorshift(s) >> 32 & 1 ? 'b' : 'a';
  std::string fixo(t.size(), 0);
  for (std::size_t i = 0, proximo = 0; i + m <= t.size(); ++i) {
    bool cabe = i >= proximo;
    for (int k = 0; k < plano.nc && cabe; ++k)
      cabe = !fixo[i + plano.pos[k]] || t[i + plano.pos[k]] == char(plano.byte[k]);
    for (int k = 0; k < plano.nc && cabe; ++k) {
      t[i + plano.pos[k]] = char(plano.byte[k]);
      fixo[i + plano.pos[k]] = 1;
      proximo = i + d;
    }
  }
}

// Each MiB planted on its own. The plan is the one the tool fits to the
// text it reads (planeja_par_no_texto on its first 64 KiB); planting moves
// the letters' counts, which may move the plan, so it is refitted a few
// times on the first MiB.
int plantado(uint64_t total, std::string_view palavra, std::size_t d) {
  if (palavra.size() < maximo_exata + 1)
    return 2;
  const std::size_t periodo = periodo_de(palavra);
  std::vector<uint32_t> falha(palavra.size());
  const Quebra quebra = quebra_mais_cara(palavra, falha.data());
  std::string t(std::size_t(1) << 20, 'a');
  uint64_t s = 88172645463325252ull;
  const uint64_t inicio = s;
  PlanoPar plano = amplo(planeja_par_no_texto(palavra, periodo, std::string(65536, 'a'), quebra));
  for (int volta = 0; volta < 4; ++volta) {
    s = inicio;
    planta(t, plano, s, palavra.size(), d);
    const PlanoPar outro =
        amplo(planeja_par_no_texto(palavra, periodo, t.substr(0, 65536), quebra));
    if (std::equal(outro.pos, outro.pos + outro.nc, plano.pos))
      break;
    plano = outro;
  }
  s = inicio;
  for (uint64_t escritos = 0; escritos < total; escritos += t.size()) {
    planta(t, plano, s, palavra.size(), d);
    std::fwrite(t.data(), 1, std::min<uint64_t>(t.size(), total - escritos), stdout);
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 3)
    return 2;
  const uint64_t total = std::strtoull(argv[2], nullptr, 10);
  std::string saida;
  saida.reserve(1 << 20);
  auto despeja = [&](bool fim) {
    if (saida.size() >= (1 << 20) || fim) {
      std::fwrite(saida.data(), 1, saida.size(), stdout);
      saida.clear();
    }
  };
  uint64_t escritos = 0;
  // A small fixed generator, so that every machine writes the same bytes.
  uint64_t semente = 88172645463325252ull;
  auto sorteia = [&](uint64_t n) {
    semente ^= semente << 13;
    semente ^= semente >> 7;
    semente ^= semente << 17;
    return semente % n;
  };
  auto ate_o_fim = [&](auto &&proximo) {
    while (escritos < total) {
      std::string w = proximo();
      if (escritos + w.size() > total)
        w.resize(total - escritos);
      saida += w;
      escritos += w.size();
      despeja(false);
    }
    despeja(true);
    return 0;
  };
  if (std::strcmp(argv[1], "plantado") == 0 && argc > 3)
    return plantado(total, argv[3], argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 1);
  if (std::strcmp(argv[1], "recuado") == 0) {
    static const char *const fichas[] = {
        "if",   "(x", "==", "0)",    "return", "valor;",       "for",       "int", "i",   "=",
        "i++)", "{",  "}",  "total", "+=",     "conta(texto,", "palavra);", "//",  "the", "count"};
    uint64_t nivel = 0;
    return ate_o_fim([&] {
      nivel = sorteia(4) == 0 ? sorteia(7) : nivel;
      std::string linha(4 * nivel, ' ');
      for (uint64_t k = 0, n = 1 + sorteia(8); k < n; ++k)
        linha += std::string(k ? " " : "") + fichas[sorteia(std::size(fichas))];
      return linha + "\n";
    });
  }
  if (std::strcmp(argv[1], "corridas") == 0)
    return ate_o_fim([&] { return std::string(1 + sorteia(60), 'a') + "b"; });
  if (std::strcmp(argv[1], "separado") == 0) {
    TextoPortugues texto;
    uint64_t linhas = 0, ate_separador = 20 + sorteia(21);
    return ate_o_fim([&] {
      std::string w = texto.proxima();
      if (!w.empty() && w.back() == '\n' && ++linhas == ate_separador) {
        w += std::string(40 + sorteia(41), '-') + "\n";
        linhas = 0;
        ate_separador = 20 + sorteia(21);
      }
      return w;
    });
  }
  if (std::strcmp(argv[1], "emoji") == 0) {
    static const char *const emoji[] = {"\xF0\x9F\x98\x82",         "\xF0\x9F\x91\x8D",
                                        "\xE2\x9D\xA4\xEF\xB8\x8F", "\xF0\x9F\x99\x8F",
                                        "\xF0\x9F\x8E\x89",         "\xF0\x9F\x98\x8A"};
    TextoPortugues texto;
    uint64_t ate_emoji = 100 + sorteia(301);
    return ate_o_fim([&] {
      std::string w = texto.proxima();
      if (w.size() >= ate_emoji) {
        w += std::string(emoji[sorteia(std::size(emoji))]) + " ";
        ate_emoji = 100 + sorteia(301);
      } else {
        ate_emoji -= w.size();
      }
      return w;
    });
  }
  if (std::strcmp(argv[1], "zeros") == 0) {
    uint64_t k = 0;
    return ate_o_fim([&] {
      std::string n = std::to_string(sorteia(100000));
      return std::string(10 - n.size(), '0') + n + (++k % 8 ? " " : "\n");
    });
  }
  if (std::strcmp(argv[1], "registro") == 0) {
    static const char *const niveis[] = {"INFO", "INFO", "INFO", "ERRO", "AVISO", "DEBUG"};
    uint64_t segundos = 0;
    const auto dois = [](uint64_t n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    return ate_o_fim([&] {
      segundos = (segundos + sorteia(4)) % 86400;
      std::string linha = std::string(sorteia(5) ? "2026-12-16 " : "2026-12-15 ") +
                          dois(segundos / 3600) + ":" + dois(segundos / 60 % 60) + ":" +
                          dois(segundos % 60) + " " + niveis[sorteia(std::size(niveis))] + " ";
      const std::string n = std::to_string(10000 + sorteia(90000));
      switch (sorteia(6)) {
      case 0:
      case 1:
        linha += "usuario joao.silva autenticado";
        break;
      case 2:
        linha += "servico iniciado";
        break;
      case 3:
        linha += "falha ao abrir arquivo C:\\dados\\rel" + n + ".txt";
        break;
      case 4:
        linha += "pedido " + n + " processado em " + std::to_string(sorteia(100)) + " ms";
        break;
      default:
        linha += "fila com " + n + " itens";
      }
      return linha + "\r\n";
    });
  }
  if (std::strcmp(argv[1], "tabs") == 0) {
    TextoPortugues texto;
    uint64_t nivel = 0;
    return ate_o_fim([&] {
      nivel = sorteia(4) == 0 ? sorteia(7) : nivel;
      std::string linha(nivel, '\t');
      for (uint64_t k = 0, n = 1 + sorteia(8); k < n; ++k) {
        std::string w = texto.proxima();
        while (!w.empty() && (w.back() == ' ' || w.back() == '\n'))
          w.pop_back();
        linha += (k ? " " : "") + w;
      }
      return linha + "\n";
    });
  }
  if (std::strcmp(argv[1], "periodo") == 0 && argc > 3) {
    const std::string p = argv[3];
    const uint64_t k = argc > 5 ? std::strtoull(argv[4], nullptr, 10) : 0;
    return ate_o_fim([&] {
      std::string w;
      while (w.size() < 4096)
        w += p;
      for (uint64_t i = 0; k && i < w.size(); ++i)
        if ((escritos + i + 1) % k == 0)
          w[i] = argv[5][0];
      return w;
    });
  }
  if (std::strcmp(argv[1], "fim_de_parte") == 0 && argc > 3) {
    const uint64_t k = std::strtoull(argv[3], nullptr, 10);
    return ate_o_fim([&] {
      std::string w(4096, 'a');
      for (uint64_t i = 0; i < w.size(); ++i)
        if ((escritos + i + 2) % k == 0)
          w[i] = 'b';
      return w;
    });
  }
  if (std::strcmp(argv[1], "letra") == 0) {
    const char c = argc > 3 ? argv[3][0] : 'a';
    for (; escritos < total; ++escritos) {
      saida += c;
      despeja(false);
    }
    despeja(true);
    return 0;
  }
  if (std::strcmp(argv[1], "aleatorio") == 0) {
    uint64_t estado = 7;
    for (; escritos < total; ++escritos) {
      estado = estado * 6364136223846793005ULL + 1442695040888963407ULL;
      saida += char(estado >> 56);
      despeja(false);
    }
    despeja(true);
    return 0;
  }
  const bool latin1 = std::strcmp(argv[1], "latin1") == 0;
  const bool perdido = std::strcmp(argv[1], "perdido") == 0;
  const uint64_t intervalo = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1024;
  uint64_t proximo_perdido = intervalo;
  TextoPortugues texto;
  return ate_o_fim([&] {
    std::string w = texto.proxima();
    if (latin1 || perdido) {
      // U+0080..U+00FF is one byte in Latin-1; the stray-byte text keeps
      // only ASCII.
      std::string v;
      for (std::size_t i = 0; i < w.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(w[i]);
        if (b < 0x80)
          v += char(b);
        else if ((b == 0xC2 || b == 0xC3) && i + 1 < w.size())
          v += latin1 ? char((b & 0x03) << 6 | (static_cast<unsigned char>(w[++i]) & 0x3F)) : 'a';
      }
      w = v;
      if (perdido && escritos + w.size() >= proximo_perdido) {
        w[proximo_perdido - escritos < w.size() ? proximo_perdido - escritos : 0] = char(0xE9);
        proximo_perdido += intervalo;
      }
    }
    return w;
  });
}
