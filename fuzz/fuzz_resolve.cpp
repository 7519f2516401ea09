// The case-insensitive lookup on small random trees of names that collide
// when upper-cased (files, folders, links that dangle, loop or lead back),
// built on disk from the input, against the rule written out plainly: try
// every combination of choices in order and take the first that reaches a
// file; else the path of first choices.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "carga/resolve_caixa.h"
#include "texto/texto.h"

namespace fs = std::filesystem;

namespace {

void exige(bool condicao) {
  if (!condicao)
    std::abort();
}

// Works inside one folder in the system's temporary directory, emptied for
// every input.
void prepara_pasta() {
  static bool feito = false;
  if (feito)
    return;
  feito = true;
  std::string modelo = (fs::temp_directory_path() / "quorvex-fuzz-resolve-XXXXXX").string();
  exige(mkdtemp(modelo.data()) != nullptr);
  exige(chdir(modelo.c_str()) == 0);
  static const fs::path raiz = modelo;
  std::atexit([] { fs::remove_all(raiz); });
}

void esvazia() {
  std::vector<fs::path> filhos;
  for (const auto &e : fs::directory_iterator("."))
    filhos.push_back(e.path());
  for (const auto &p : filhos)
    fs::remove_all(p);
}

// Names that collide: U+01C4..U+01C6 and dotless i upper-case alike, the
// Kelvin sign is its own upper case, stray bytes all become U+FFFD.
const char *const nomes[] = {"abc", "ABC",  "Abc",  "ǅ", "ǆ", "Ǆ", "K", "k",
                             "K",   "\xff", "\xfe", "ı", "i", "I", "x", "X"};
const char *const alvos[] = {".", "..", "abc", "ABC/x", "nada", "laco", "Abc"};
const char *const fichas[] = {"/", ".", "..",           "ABC", "X",  "Ǆ",
                              "K", "K", "\xEF\xBF\xBD", "I",   "abc"};

// The tree: each entry goes into the root or a folder made before it.
void constroi(const uint8_t *&p, const uint8_t *fim) {
  std::vector<std::string> pastas = {""};
  const int n = p < fim ? *p++ % 12 : 0;
  for (int k = 0; k < n && fim - p >= 3; ++k, p += 3) {
    const std::string pai = pastas[p[1] % pastas.size()];
    const std::string nome = pai + nomes[p[2] % std::size(nomes)];
    std::error_code erro;
    switch (p[0] % 4) {
    case 0:
      std::ofstream(nome) << "x";
      break;
    case 1:
      if (fs::create_directory(nome, erro))
        pastas.push_back(nome + "/");
      break;
    default:
      fs::create_symlink(alvos[(p[0] / 4) % std::size(alvos)], nome, erro);
      break;
    }
  }
}

struct Parte {
  std::string nome, separador;
};

std::vector<Parte> divide(const std::string &c, std::string &raiz) {
  std::size_t i = c.find_first_not_of('/');
  i = i == std::string::npos ? c.size() : i;
  raiz = c.substr(0, i);
  std::vector<Parte> v;
  while (i < c.size()) {
    const std::size_t f = std::min(c.find('/', i), c.size());
    const std::size_t d = std::min(c.find_first_not_of('/', f), c.size());
    v.push_back({c.substr(i, f - i), c.substr(f, d - f)});
    i = d;
  }
  return v;
}

// The host's answer, written with stat and errno directly.
Entrada estado(const std::string &p) {
  struct stat st;
  if (stat(p.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENAMETOOLONG ? Entrada::inexistente : Entrada::recusada;
  return S_ISDIR(st.st_mode) ? Entrada::diretorio : Entrada::outra;
}

std::vector<std::string> escolhas(const std::string &dir, const std::string &comp) {
  std::vector<std::string> v;
  std::error_code erro;
  for (const auto &e : fs::directory_iterator(dir.empty() ? "." : dir, erro)) {
    const std::string n = e.path().filename().string();
    if (n != comp && maiusculas(n) == comp)
      v.push_back(n);
  }
  std::sort(v.begin(), v.end());
  v.insert(v.begin(), comp);
  return v;
}

// Every complete combination, in the order the rule tries them.
void combinacoes(const std::vector<Parte> &v, std::size_t i, const std::string &prefixo,
                 std::vector<std::string> &saida, int &passos) {
  if (++passos > 200)
    return;
  for (const std::string &e : escolhas(prefixo, v[i].nome)) {
    const std::string p = prefixo + e + v[i].separador;
    if (i + 1 == v.size())
      saida.push_back(p);
    else if (estado(prefixo + e) == Entrada::diretorio)
      combinacoes(v, i + 1, p, saida, passos);
  }
}

// The path of first choices: at each level the first choice that exists.
std::string primeiras(const std::vector<Parte> &v, std::string feito) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    const bool ultimo = i + 1 == v.size();
    std::string escolhida;
    for (const std::string &e : escolhas(feito, v[i].nome))
      if (estado(feito + e + (ultimo ? v[i].separador : "")) != Entrada::inexistente) {
        escolhida = e;
        break;
      }
    if (escolhida.empty()) {
      for (; i < v.size(); ++i)
        feito += v[i].nome + v[i].separador;
      return feito;
    }
    feito += escolhida + v[i].separador;
    if (!ultimo &&
        estado(feito.substr(0, feito.size() - v[i].separador.size())) != Entrada::diretorio) {
      for (++i; i < v.size(); ++i)
        feito += v[i].nome + v[i].separador;
      return feito;
    }
  }
  return feito;
}

// Returns false when the reference gave up (too many combinations for the
// lookup's bounds to be sure not to cut it short).
bool referencia(const std::string &busca, std::string &r) {
  std::string raiz;
  const std::vector<Parte> v = divide(busca, raiz);
  if (v.empty() || estado(busca) == Entrada::outra) {
    r = busca;
    return true;
  }
  std::vector<std::string> todas;
  int passos = 0;
  combinacoes(v, 0, raiz, todas, passos);
  if (passos > 200)
    return false;
  for (const std::string &p : todas)
    if (estado(p) == Entrada::outra) {
      r = p;
      return true;
    }
  r = primeiras(v, raiz);
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho) {
  prepara_pasta();
  esvazia();
  const uint8_t *p = dados, *fim = dados + tamanho;
  constroi(p, fim);
  std::string busca;
  for (int k = 0; p < fim && k < 10; ++p, ++k)
    busca += fichas[*p % std::size(fichas)];
  const std::string r = resolve_caixa(busca, hospedeiro_nativo()).nome;

  // Same shape: each component equals the lookup's or upper-cases to it.
  std::string raiz_r, raiz_b;
  const std::vector<Parte> pr = divide(r, raiz_r), pb = divide(busca, raiz_b);
  exige(raiz_r == raiz_b && pr.size() == pb.size());
  for (std::size_t k = 0; k < pr.size(); ++k)
    exige(pr[k].separador == pb[k].separador &&
          (pr[k].nome == pb[k].nome || maiusculas(pr[k].nome) == pb[k].nome));
  if (estado(busca) == Entrada::outra)
    exige(r == busca);
  std::string esperado;
  if (referencia(busca, esperado))
    exige(r == esperado);
  return 0;
}
