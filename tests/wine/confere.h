// The check the small Windows test programs share: a failed check is printed
// and counted, and the program ends with the plain "N passed, N failed" line
// (termina_conferencia gives its exit status).
#pragma once

#include <cstdio>
#include <string>

inline int aprovados = 0, reprovados = 0;

inline void confere(bool ok, const std::string &caso, const std::string &detalhe = "") {
  if (ok) {
    ++aprovados;
    return;
  }
  ++reprovados;
  std::printf("FAIL %s %s\n", caso.c_str(), detalhe.c_str());
}

inline int termina_conferencia() {
  std::printf("%d passed, %d failed\n", aprovados, reprovados);
  return reprovados == 0 ? 0 : 1;
}
