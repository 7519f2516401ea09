// The Portuguese-like text of the end-to-end benchmark, word by word, so that
// the kernel benchmark can count over the same text as a run does.
#pragma once

#include <cstdint>
#include <string>

class TextoPortugues {
public:
  // The next word and the blank or line break after it; the rare word
  // "xilofone" comes about once per MiB.
  std::string proxima() {
    static const char *palavras[] = {
        "o",    "a",        "de",      "que",     "e",          "do",  "da",     "em",    "um",
        "para", "com",      "não",     "uma",     "os",         "no",  "se",     "na",    "por",
        "mais", "as",       "dos",     "como",    "mas",        "foi", "ao",     "ele",   "das",
        "tem",  "à",        "seu",     "sua",     "ou",         "ser", "quando", "muito", "há",
        "nos",  "já",       "está",    "eu",      "também",     "só",  "pelo",   "pela",  "até",
        "isso", "ela",      "entre",   "era",     "depois",     "sem", "mesmo",  "aos",   "ter",
        "ação", "melancia", "abacaxi", "coração", "informação", "São", "Paulo",  "função"};
    constexpr int n = sizeof palavras / sizeof *palavras;
    estado_ = estado_ * 6364136223846793005ULL + 1442695040888963407ULL;
    const char *p = palavras[(estado_ >> 33) % n];
    if (desde_rara_ > (1 << 20)) {
      p = "xilofone";
      desde_rara_ = 0;
    }
    std::string w = p;
    w += (estado_ >> 20) % 13 == 0 ? '\n' : ' ';
    desde_rara_ += w.size();
    return w;
  }

private:
  uint64_t estado_ = 42;
  uint64_t desde_rara_ = 0;
};
