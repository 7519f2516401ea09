// The platform seam on POSIX hosts (Linux in practice: mremap and
// transparent huge pages are used where available).
#include "plataforma.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t pagina = 4096;
constexpr std::size_t pagina_grande = std::size_t(2) << 20;
// Linux moves at most about 2 GiB per write(); asking for less keeps every
// call's size well inside ssize_t on any host.
constexpr std::size_t maior_escrita = std::size_t(1) << 30;

std::size_t arredonda(std::size_t n, std::size_t passo) { return (n + passo - 1) / passo * passo; }

// How many free 2 MiB blocks the kernel holds ready to hand out as they are
// (order 9 and up in /proc/buddyinfo, summed over the zones), or -1 when it
// does not say.
long long blocos_grandes_livres() {
  const long pagina_do_sistema = sysconf(_SC_PAGESIZE);
  int ordem_grande = 0;
  while (pagina_do_sistema > 0 && (std::size_t(pagina_do_sistema) << ordem_grande) < pagina_grande)
    ++ordem_grande;
  const int fd = open("/proc/buddyinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return -1;
  char texto[8192];
  std::size_t n = 0;
  for (ssize_t r; n < sizeof texto && (r = read(fd, texto + n, sizeof texto - n)) > 0;)
    n += std::size_t(r);
  close(fd);
  // Each line: "Node 0, zone   Normal   c0 c1 ... c10", ck free blocks of 2^k pages.
  long long livres = 0;
  bool algum = false;
  for (std::size_t i = 0; i < n;) {
    std::size_t fim = i;
    while (fim < n && texto[fim] != '\n')
      ++fim;
    int campo = 0;
    for (std::size_t j = i; j < fim;) {
      while (j < fim && texto[j] == ' ')
        ++j;
      if (j == fim)
        break;
      long long valor = 0;
      bool numero = true;
      for (; j < fim && texto[j] != ' '; ++j) {
        numero = numero && texto[j] >= '0' && texto[j] <= '9';
        valor = valor * 10 + (texto[j] - '0');
      }
      const int ordem = campo - 4; // "Node", "0,", "zone" and the zone's name come first
      if (ordem >= ordem_grande && numero && ordem - ordem_grande < 40) {
        livres += valor << (ordem - ordem_grande);
        algum = true;
      }
      ++campo;
    }
    i = fim + 1;
  }
  return algum ? livres : -1;
}

// Large blocks ask for transparent huge pages: filling a fresh 4 KiB-paged
// buffer costs one fault per page, which dominates loading big files. But
// where the kernel must first compact memory to make huge pages (a machine
// whose memory is mostly page cache, the usual case after reading big
// files), each fault stalls on that work: 1 GiB then took 2 to 12 s here
// against 0.4 to 0.7 s with small pages. So the hint is given only when
// twice the blocks needed are free as they are.
void pede_paginas_grandes(char *p, std::size_t n) {
#ifdef MADV_HUGEPAGE
  if (n < pagina_grande)
    return;
  const long long livres = blocos_grandes_livres();
  if (livres >= 0 && (unsigned long long)(livres) < 2 * (n / pagina_grande))
    return;
  madvise(p, n, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

char *mapeia(std::size_t n) {
  void *p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<char *>(p);
}

// Maps at least `n` bytes; big blocks start on a huge-page boundary so the
// kernel can back all of them with huge pages. Returns the mapping and sets
// `n` to its length, or nullptr.
char *mapeia_alinhado(std::size_t &n) {
  n = arredonda(n, pagina);
  if (n < pagina_grande)
    return mapeia(n);
  n = arredonda(n, pagina_grande);
  char *bruto = mapeia(n + pagina_grande);
  if (!bruto)
    return nullptr;
  char *alinhado =
      reinterpret_cast<char *>(arredonda(reinterpret_cast<std::uintptr_t>(bruto), pagina_grande));
  if (alinhado > bruto)
    munmap(bruto, alinhado - bruto);
  munmap(alinhado + n, bruto + pagina_grande - alinhado);
  pede_paginas_grandes(alinhado, n);
  return alinhado;
}

// Names with an embedded NUL cannot be handed to the host at all.
bool nome_valido(std::string_view caminho) { return caminho.find('\0') == std::string_view::npos; }

} // namespace

Bloco::~Bloco() {
  if (dados_)
    munmap(dados_, capacidade_);
}

uint32_t Bloco::reserva(std::size_t n) {
  *this = Bloco();
  char *p = mapeia_alinhado(n);
  if (!p)
    return ENOMEM;
  dados_ = p;
  capacidade_ = n;
  return 0;
}

// mremap moves page tables rather than copying, so growing never holds two
// copies of the content.
uint32_t Bloco::cresce(std::size_t n) {
  n = n < pagina_grande ? arredonda(n, pagina) : arredonda(n, pagina_grande);
#ifdef MREMAP_MAYMOVE
  void *p = mremap(dados_, capacidade_, n, MREMAP_MAYMOVE);
  if (p == MAP_FAILED)
    return ENOMEM;
  dados_ = static_cast<char *>(p);
  capacidade_ = n;
  pede_paginas_grandes(dados_, n);
  return 0;
#else
  Bloco novo;
  if (const uint32_t erro = novo.reserva(n))
    return erro;
  std::memcpy(novo.dados_, dados_, tamanho_);
  novo.tamanho_ = tamanho_;
  *this = std::move(novo);
  return 0;
#endif
}

Arquivo Arquivo::abre(std::string_view caminho) {
  Arquivo a;
  if (!nome_valido(caminho)) {
    a.erro_ = EINVAL;
    return a;
  }
  int fd;
  do
    fd = open(std::string(caminho).c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    a.erro_ = uint32_t(errno);
    return a;
  }
  a.alca_ = fd;
  // Anything but a regular file (a pipe, a terminal, a device) is read in
  // order; a regular file also when its size is 0, as under /proc.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    a.especie_ = Especie::regular;
    a.tamanho_ = uint64_t(st.st_size);
  }
  return a;
}

Arquivo::~Arquivo() {
  if (aberto())
    close(int(alca_));
}

Arquivo::Lido Arquivo::le(char *destino, std::size_t n, uint64_t posicao) const {
  for (;;) {
    const ssize_t lidos = especie_ == Especie::regular
                              ? pread(int(alca_), destino, n, off_t(posicao))
                              : read(int(alca_), destino, n);
    if (lidos < 0 && errno == EINTR)
      continue;
    if (lidos < 0)
      return {0, uint32_t(errno)};
    return {std::size_t(lidos), 0};
  }
}

unsigned nucleos() { return std::max(1u, std::thread::hardware_concurrency()); }

void em_paralelo(std::size_t n, const std::function<void(std::size_t)> &tarefa) {
  std::vector<std::thread> fios;
  std::vector<std::size_t> sem_fio;
  for (std::size_t i = 1; i < n; ++i) {
    try {
      fios.emplace_back(tarefa, i);
    } catch (const std::system_error &) {
      sem_fio.push_back(i);
    }
  }
  if (n > 0)
    tarefa(0);
  for (const std::size_t i : sem_fio)
    tarefa(i);
  for (std::thread &f : fios)
    f.join();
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
