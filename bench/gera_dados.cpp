// Deterministic inputs for the end-to-end benchmark.
//   gera_dados texto BYTES   Portuguese-like text with accents; the rare word
//                            "xilofone" about once per MiB
//   gera_dados letra BYTES C one byte repeated
//   gera_dados latin1 BYTES  the same text in Windows-1252 (Latin-1), as a
//                            Portuguese file saved on Windows is
//   gera_dados aleatorio BYTES  random bytes
//   gera_dados perdido BYTES N  ASCII text with one byte 0xE9 every N bytes
//                            (1024 if N is left out)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "texto_portugues.h"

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
  while (escritos < total) {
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
    if (escritos + w.size() > total)
      w.resize(total - escritos);
    saida += w;
    escritos += w.size();
    despeja(false);
  }
  despeja(true);
  return 0;
}
