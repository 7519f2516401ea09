// Deterministic inputs for the end-to-end benchmark.
//   gera_dados texto BYTES   Portuguese-like text with accents; the rare word
//                            "xilofone" about once per MiB
//   gera_dados letra BYTES C one byte repeated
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
  TextoPortugues texto;
  while (escritos < total) {
    std::string w = texto.proxima();
    if (escritos + w.size() > total)
      w.resize(total - escritos);
    saida += w;
    escritos += w.size();
    despeja(false);
  }
  despeja(true);
  return 0;
}
