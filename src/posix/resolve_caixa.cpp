#include "resolve_caixa.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

#include "texto.h"

namespace {

bool existe_exato(const std::string &caminho) {
  struct stat st;
  // Anything but "no such entry" (a denied search, a file used as a
  // directory) is the host's to report, so the name is kept as written.
  return lstat(caminho.c_str(), &st) == 0 || errno != ENOENT;
}

std::string escolhe_entrada(const std::string &diretorio, std::string_view componente) {
  if (existe_exato(diretorio + std::string(componente)))
    return std::string(componente);
  DIR *d = opendir(diretorio.empty() ? "." : diretorio.c_str());
  if (!d)
    return std::string(componente);
  std::string melhor;
  bool achou = false;
  while (const dirent *e = readdir(d)) {
    const std::string_view nome = e->d_name;
    if (nome == "." || nome == "..")
      continue;
    // Byte order (char_traits<char> compares as unsigned), so the choice
    // never depends on the order the directory lists its entries in.
    if (maiusculas(nome) == componente && (!achou || nome < melhor)) {
      melhor = nome;
      achou = true;
    }
  }
  closedir(d);
  return achou ? melhor : std::string(componente);
}

} // namespace

std::string resolve_caixa(std::string_view caminho) {
  std::string feito(caminho);
  if (caminho.empty() || existe_exato(feito))
    return feito;
  feito.clear();
  for (std::size_t i = 0; i < caminho.size();) {
    if (caminho[i] == '/') {
      feito += '/';
      ++i;
      continue;
    }
    std::size_t fim = caminho.find('/', i);
    if (fim == std::string_view::npos)
      fim = caminho.size();
    feito += escolhe_entrada(feito, caminho.substr(i, fim - i));
    i = fim;
  }
  return feito;
}
