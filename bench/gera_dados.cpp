// Deterministic inputs for the end-to-end benchmark.
//   gera_dados texto BYTES   Portuguese-like text with accents; the rare word
//                            "xilofone" about once per MiB
//   gera_dados letra BYTES C one byte repeated
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
  static const char *palavras[] = {
      "o",    "a",        "de",      "que",     "e",          "do",  "da",     "em",    "um",
      "para", "com",      "não",     "uma",     "os",         "no",  "se",     "na",    "por",
      "mais", "as",       "dos",     "como",    "mas",        "foi", "ao",     "ele",   "das",
      "tem",  "à",        "seu",     "sua",     "ou",         "ser", "quando", "muito", "há",
      "nos",  "já",       "está",    "eu",      "também",     "só",  "pelo",   "pela",  "até",
      "isso", "ela",      "entre",   "era",     "depois",     "sem", "mesmo",  "aos",   "ter",
      "ação", "melancia", "abacaxi", "coração", "informação", "São", "Paulo",  "função"};
  const int n = sizeof palavras / sizeof *palavras;
  uint64_t estado = 42;
  uint64_t desde_rara = 0;
  while (escritos < total) {
    estado = estado * 6364136223846793005ULL + 1442695040888963407ULL;
    const char *p = palavras[(estado >> 33) % n];
    if (desde_rara > (1 << 20)) {
      p = "xilofone";
      desde_rara = 0;
    }
    std::string w = p;
    w += (estado >> 20) % 13 == 0 ? '\n' : ' ';
    if (escritos + w.size() > total)
      w.resize(total - escritos);
    saida += w;
    escritos += w.size();
    desde_rara += w.size();
    despeja(false);
  }
  despeja(true);
  return 0;
}
