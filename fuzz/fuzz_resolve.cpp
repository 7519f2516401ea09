// The case-insensitive lookup on a small tree full of names that collide
// when upper-cased, against a plain reference walk. Whatever it returns has
// one component per component of the lookup path, each equal to it or
// upper-casing to it; an exact path is kept; the choice among several
// matches is the first in byte order.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "resolve_caixa.h"
#include "texto.h"

namespace fs = std::filesystem;

namespace {

void exige(bool condicao) {
  if (!condicao)
    std::abort();
}

void arquivo(const fs::path &p) { std::ofstream(p) << "x"; }

// Builds the tree once and works inside it.
void prepara_arvore() {
  static bool feito = false;
  if (feito)
    return;
  feito = true;
  char modelo[] = "/tmp/quorvex-fuzz-resolve-XXXXXX";
  exige(mkdtemp(modelo) != nullptr);
  const fs::path r = modelo;
  arquivo(r / "abc");
  arquivo(r / "ABC");
  fs::create_directories(r / "Abc" / "X");
  arquivo(r / "Abc" / "x");
  arquivo(r / "Abc" / "X" / "y");
  arquivo(r / "ǅ"); // U+01C5 and U+01C6 both upper-case to U+01C4
  fs::create_directory(r / "ǆ");
  arquivo(r / "ǆ" / "k");
  arquivo(r / "K");    // KELVIN SIGN: its own upper case, unlike k
  arquivo(r / "\xff"); // both stray bytes upper-case to U+FFFD
  arquivo(r / "\xfe");
  arquivo(r / "ı"); // dotless i and i both give I
  arquivo(r / "i");
  fs::create_directory_symlink("Abc", r / "lnk");
  fs::create_symlink("laco2", r / "laco1");
  fs::create_symlink("laco1", r / "laco2");
  exige(chdir(modelo) == 0);
  static const fs::path raiz = r;
  std::atexit([] { fs::remove_all(raiz); });
}

const char *const fichas[] = {"/",   ".", "..",           "ABC", "X",   "Y",    "Ǆ",
                              "K",   "K", "\xEF\xBF\xBD", "I",   "LNK", "NADA", "LACO1",
                              "Ǆ/K", "ß", "abc",          "ǆ"};

std::vector<std::string> partes(const std::string &c) {
  std::vector<std::string> v;
  std::size_t i = 0;
  while (i <= c.size()) {
    std::size_t f = c.find('/', i);
    if (f == std::string::npos)
      f = c.size();
    v.push_back(c.substr(i, f - i));
    i = f + 1;
  }
  return v;
}

bool existe(const std::string &p) {
  struct stat st;
  return lstat(p.c_str(), &st) == 0;
}

// The rule written out plainly, with std::filesystem.
std::string referencia(const std::string &busca) {
  std::string feito;
  const std::vector<std::string> v = partes(busca);
  for (std::size_t k = 0; k < v.size(); ++k) {
    const std::string &comp = v[k];
    std::string escolha = comp;
    if (!comp.empty() && !existe(feito + comp)) {
      std::error_code erro;
      std::vector<std::string> candidatos;
      for (const auto &e : fs::directory_iterator(feito.empty() ? "." : feito, erro)) {
        const std::string nome = e.path().filename().string();
        if (maiusculas(nome) == comp)
          candidatos.push_back(nome);
      }
      if (!candidatos.empty())
        escolha = *std::min_element(candidatos.begin(), candidatos.end());
      // A denied search or a file used as a directory is the host's to say.
      struct stat st;
      if (lstat((feito + comp).c_str(), &st) != 0 && errno != ENOENT)
        escolha = comp;
    }
    feito += escolha;
    if (k + 1 < v.size())
      feito += '/';
  }
  return feito;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
  prepara_arvore();
  std::string busca;
  for (size_t i = 0; i < tamanho && i < 12; ++i)
    busca += fichas[dados[i] % (sizeof fichas / sizeof *fichas)];
  const std::string r = resolve_caixa(busca);

  const std::vector<std::string> pr = partes(r), pb = partes(busca);
  exige(pr.size() == pb.size());
  for (std::size_t k = 0; k < pr.size(); ++k)
    exige(pr[k] == pb[k] || maiusculas(pr[k]) == pb[k]);
  if (existe(busca))
    exige(r == busca);
  exige(r == referencia(busca));
  return 0;
}
