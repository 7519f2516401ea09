// The platform seam on POSIX hosts (Linux in practice; the processor count
// follows sched_getaffinity where there is one).
#include "plataforma.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Linux moves at most about 2 GiB per write(); asking for less keeps every
// call's size well inside ssize_t on any host.
constexpr std::size_t maior_escrita = std::size_t(1) << 30;
// A counting thread needs little stack: its buffers are on the heap. A small
// reservation keeps many threads cheap under an address-space limit.
constexpr std::size_t pilha_do_fio = std::size_t(1) << 20;

// Names with an embedded NUL cannot be handed to the host at all.
bool nome_valido(std::string_view caminho) { return caminho.find('\0') == std::string_view::npos; }

} // namespace

Aberto abre_arquivo(std::string_view caminho) {
  Aberto a;
  if (!nome_valido(caminho)) {
    a.erro = EINVAL;
    return a;
  }
  int fd;
  do
    fd = open(std::string(caminho).c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    a.erro = uint32_t(errno);
    return a;
  }
  a.alca = fd;
  // Anything but a regular file (a pipe, a terminal, a device) is read in
  // order; a regular file also when its size is 0, as under /proc.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    a.especie = Especie::regular;
    a.tamanho = uint64_t(st.st_size);
  }
  return a;
}

void fecha_arquivo(const Aberto &arquivo) {
  if (arquivo.aberto())
    close(int(arquivo.alca));
}

Lido le_arquivo(const Aberto &arquivo, char *destino, std::size_t n, uint64_t posicao) {
  const int fd = int(arquivo.alca);
  for (;;) {
    const ssize_t lidos = arquivo.especie == Especie::regular
                              ? pread(fd, destino, n, off_t(posicao))
                              : read(fd, destino, n);
    if (lidos < 0 && errno == EINTR)
      continue;
    if (lidos < 0)
      return {0, uint32_t(errno)};
    return {std::size_t(lidos), 0};
  }
}

// The processors the process may run on (taskset, cgroup cpusets), not the
// machine's: more threads than that only take turns.
unsigned nucleos() {
#ifdef __linux__
  cpu_set_t conjunto;
  if (sched_getaffinity(0, sizeof conjunto, &conjunto) == 0)
    return std::max(1, CPU_COUNT(&conjunto));
#endif
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? unsigned(n) : 1;
}

namespace {

void *roda_fio(void *tarefa) {
  (*static_cast<const std::function<void()> *>(tarefa))();
  return nullptr;
}

} // namespace

void *inicia_fio(const std::function<void()> &tarefa) {
  pthread_t *fio = new (std::nothrow) pthread_t;
  pthread_attr_t atributos;
  if (fio == nullptr || pthread_attr_init(&atributos) != 0) {
    delete fio;
    return nullptr;
  }
  pthread_attr_setstacksize(&atributos, pilha_do_fio);
  const int erro =
      pthread_create(fio, &atributos, roda_fio, const_cast<std::function<void()> *>(&tarefa));
  pthread_attr_destroy(&atributos);
  if (erro != 0) {
    delete fio;
    return nullptr;
  }
  return fio;
}

void espera_fio(void *fio) {
  pthread_t *p = static_cast<pthread_t *>(fio);
  pthread_join(*p, nullptr);
  delete p;
}

std::vector<std::string> pega_argumentos(int argc, char **argv) {
  // A reader that goes away must not kill the run: write errors are ignored.
  std::signal(SIGPIPE, SIG_IGN);
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void escreve(Fluxo fluxo, std::string_view texto) {
  const int fd = fluxo == Fluxo::saida ? STDOUT_FILENO : STDERR_FILENO;
  while (!texto.empty()) {
    const ssize_t n = write(fd, texto.data(), std::min(texto.size(), maior_escrita));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return;
    texto.remove_prefix(std::size_t(n));
  }
}

void termina(int32_t status) { _exit(status); }

Entrada consulta_entrada(std::string_view caminho) {
  struct stat st;
  if (!nome_valido(caminho))
    return Entrada::inexistente;
  if (stat(std::string(caminho).c_str(), &st) != 0)
    return errno == ENOENT || errno == ENAMETOOLONG ? Entrada::inexistente : Entrada::recusada;
  return S_ISDIR(st.st_mode) ? Entrada::diretorio : Entrada::outra;
}

bool lista_diretorio(std::string_view caminho,
                     const std::function<void(std::string_view)> &cada_nome) {
  if (!nome_valido(caminho))
    return false;
  DIR *d = opendir(caminho.empty() ? "." : std::string(caminho).c_str());
  if (!d)
    return false;
  while (const dirent *e = readdir(d)) {
    const std::string_view nome = e->d_name;
    if (nome != "." && nome != "..")
      cada_nome(nome);
  }
  closedir(d);
  return true;
}

std::size_t comprimento_da_raiz(std::string_view) { return 0; }

bool separa_componentes(char c) { return c == '/'; }

std::string descreve_erro(uint32_t erro) { return std::strerror(int(erro)); }
