// A plain driver for the fuzz targets where libFuzzer is not at hand (the
// cross builds, run under qemu-user): it feeds every file of the corpora
// named on the command line once, then a fixed number of mutations of them
// drawn from a fixed seed, so a run is the same every time. Unguided, it
// finds less than libFuzzer does; what it adds is the targets' checks on
// processors where only the portable kernels run.
//
//   fuzz_<alvo> [-mutacoes=N] PASTA_OU_ARQUIVO...
//
// A failing check aborts; the input that failed is first written to
// ./falha-<pid> so that it can be replayed alone or added to the corpus.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho);

namespace {

namespace fs = std::filesystem;

// The input being tried, for the abort handler.
const std::string *atual = nullptr;

void ao_abortar(int sinal) {
  if (atual) {
    char nome[64];
    std::snprintf(nome, sizeof nome, "falha-%ld", long(getpid()));
    const int fd = open(nome, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      [[maybe_unused]] ssize_t n = write(fd, atual->data(), atual->size());
      close(fd);
      static const char aviso[] = "the failing input is in ./";
      n = write(STDERR_FILENO, aviso, sizeof aviso - 1);
      n = write(STDERR_FILENO, nome, std::strlen(nome));
      n = write(STDERR_FILENO, "\n", 1);
    }
  }
  std::signal(sinal, SIG_DFL);
  std::raise(sinal);
}

void tenta(const std::string &entrada) {
  atual = &entrada;
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(entrada.data()), entrada.size());
  atual = nullptr;
}

// One to four edits of the kinds a mutating fuzzer makes: a byte changed,
// inserted or removed, a stretch repeated, or the tail of another input.
std::string muta(const std::vector<std::string> &corpus, std::mt19937_64 &sorte) {
  auto ate = [&](std::size_t n) { return n == 0 ? 0 : std::size_t(sorte() % n); };
  std::string s = corpus.empty() ? std::string() : corpus[ate(corpus.size())];
  for (int edicoes = 1 + int(ate(4)); edicoes-- > 0;) {
    switch (ate(5)) {
    case 0:
      if (!s.empty())
        s[ate(s.size())] = char(sorte());
      break;
    case 1:
      s.insert(s.begin() + long(ate(s.size() + 1)), char(sorte()));
      break;
    case 2:
      if (!s.empty()) {
        const std::size_t i = ate(s.size());
        s.erase(i, 1 + ate(std::min<std::size_t>(s.size() - i, 16)));
      }
      break;
    case 3:
      if (!s.empty() && s.size() < 4096) {
        const std::size_t i = ate(s.size());
        const std::string trecho = s.substr(i, 1 + ate(s.size() - i));
        s.insert(ate(s.size() + 1), trecho);
      }
      break;
    default:
      if (!corpus.empty()) {
        const std::string &outra = corpus[ate(corpus.size())];
        s = s.substr(0, ate(s.size() + 1)) + outra.substr(ate(outra.size() + 1));
      }
      break;
    }
  }
  return s;
}

} // namespace

int main(int argc, char **argv) {
  long mutacoes = 0;
  std::vector<fs::path> arquivos;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-mutacoes=", 10) == 0) {
      mutacoes = std::strtol(argv[i] + 10, nullptr, 10);
    } else if (fs::is_directory(argv[i])) {
      for (const auto &e : fs::recursive_directory_iterator(argv[i]))
        if (e.is_regular_file())
          arquivos.push_back(e.path());
    } else {
      arquivos.push_back(argv[i]);
    }
  }
  // The same order on every file system, so that the mutations are too.
  std::sort(arquivos.begin(), arquivos.end());
  std::signal(SIGABRT, ao_abortar);

  std::vector<std::string> corpus;
  for (const fs::path &p : arquivos) {
    std::ifstream f(p, std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    tenta(corpus.back());
  }
  std::mt19937_64 sorte(20261215);
  for (long i = 0; i < mutacoes; ++i)
    tenta(muta(corpus, sorte));
  std::printf("%zu inputs from the corpus, %ld mutations: no failure\n", corpus.size(), mutacoes);
  return 0;
}
