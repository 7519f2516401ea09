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
// Linux moves at most about 2 GiB per read(); asking for less keeps every
// call's size well inside ssize_t on any host.
constexpr std::size_t maior_leitura = std::size_t(1) << 30;
constexpr std::size_t reserva_inicial = std::size_t(64) << 10;

std::size_t arredonda(std::size_t n, std::size_t passo) { return (n + passo - 1) / passo * passo; }

// Large blocks ask for transparent huge pages: filling a fresh 4 KiB-paged
// buffer costs one fault per page, which dominates loading big files.
void pede_paginas_grandes(char *p, std::size_t n) {
#ifdef MADV_HUGEPAGE
  if (n >= pagina_grande)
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

// Reserves at least `n` bytes; big blocks start on a huge-page boundary so
// the kernel can back all of them with huge pages.
bool reserva(Bloco &b, std::size_t n) {
  n = arredonda(n, pagina);
  if (n < pagina_grande) {
    b.dados_ = mapeia(n);
    b.reservado_ = b.dados_ ? n : 0;
    return b.dados_ != nullptr;
  }
  n = arredonda(n, pagina_grande);
  char *bruto = mapeia(n + pagina_grande);
  if (!bruto)
    return false;
  char *alinhado =
      reinterpret_cast<char *>(arredonda(reinterpret_cast<std::uintptr_t>(bruto), pagina_grande));
  if (alinhado > bruto)
    munmap(bruto, alinhado - bruto);
  munmap(alinhado + n, bruto + pagina_grande - alinhado);
  pede_paginas_grandes(alinhado, n);
  b.dados_ = alinhado;
  b.reservado_ = n;
  return true;
}

// Grows the block keeping its bytes. mremap moves page tables rather than
// copying, so growing never holds two copies of the content.
bool cresce(Bloco &b, std::size_t n) {
  n = n < pagina_grande ? arredonda(n, pagina) : arredonda(n, pagina_grande);
#ifdef MREMAP_MAYMOVE
  void *p = mremap(b.dados_, b.reservado_, n, MREMAP_MAYMOVE);
  if (p == MAP_FAILED)
    return false;
  b.dados_ = static_cast<char *>(p);
  b.reservado_ = n;
  pede_paginas_grandes(b.dados_, n);
  return true;
#else
  Bloco novo;
  if (!reserva(novo, n))
    return false;
  std::memcpy(novo.dados_, b.dados_, b.tamanho_);
  novo.tamanho_ = b.tamanho_;
  b = std::move(novo);
  return true;
#endif
}

// Filling a big fresh block is bound by page faults and copying in the
// kernel, which a single read() does on one core: from this size on, a
// second thread reads the second half alongside (about half the wall time
// for 1 GiB here). The run itself stays sequential.
constexpr std::size_t limiar_paralelo = std::size_t(64) << 20;

struct Trecho {
  std::size_t lidos = 0;
  int erro = 0;
};

// Reads the file's bytes [inicio, fim) into the same offsets of `destino`,
// stopping early at end of file.
Trecho le_trecho(int fd, char *destino, std::size_t inicio, std::size_t fim) {
  Trecho t;
  while (inicio + t.lidos < fim) {
    const std::size_t pos = inicio + t.lidos;
    const ssize_t n = pread(fd, destino + pos, std::min(fim - pos, maior_leitura), off_t(pos));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      t.erro = n < 0 ? errno : 0;
      break;
    }
    t.lidos += std::size_t(n);
  }
  return t;
}

// Reads the first `tamanho` bytes of a regular file in two halves at once.
// Leaves in b.tamanho_ the bytes read without a gap and returns the error
// that stopped it, or 0; the caller then reads on from there as usual, which
// also picks up a file that grew meanwhile.
int le_em_duas_metades(int fd, Bloco &b, std::size_t tamanho) {
  const std::size_t meio = arredonda(tamanho / 2, pagina_grande);
  Trecho segunda;
  std::thread leitor;
  try {
    leitor = std::thread([&] { segunda = le_trecho(fd, b.dados_, meio, tamanho); });
  } catch (const std::system_error &) {
    return 0; // no thread to be had: the caller reads it all alone
  }
  const Trecho primeira = le_trecho(fd, b.dados_, 0, meio);
  leitor.join();
  b.tamanho_ = primeira.lidos;
  // A short first half means the file shrank: what the second thread read
  // lies past the end and is dropped.
  if (primeira.erro || primeira.lidos < meio)
    return primeira.erro;
  b.tamanho_ += segunda.lidos;
  return segunda.erro;
}

// Names with an embedded NUL cannot be handed to the host at all.
bool nome_valido(std::string_view caminho) { return caminho.find('\0') == std::string_view::npos; }

} // namespace

Bloco::~Bloco() {
  if (dados_)
    munmap(dados_, reservado_);
}

std::vector<std::string> pega_argumentos(int argc, char **argv) {
  // A reader that goes away must not kill the run: write errors are ignored.
  std::signal(SIGPIPE, SIG_IGN);
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void escreve(Fluxo fluxo, std::string_view texto) {
  const int fd = fluxo == Fluxo::saida ? STDOUT_FILENO : STDERR_FILENO;
  while (!texto.empty()) {
    const ssize_t n = write(fd, texto.data(), std::min(texto.size(), maior_leitura));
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

Leitura le_arquivo_inteiro(std::string_view caminho) {
  Leitura r;
  if (!nome_valido(caminho)) {
    r.operacao = "open";
    r.erro = EINVAL;
    return r;
  }
  int fd;
  do
    fd = open(std::string(caminho).c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    r.operacao = "open";
    r.erro = uint32_t(errno);
    return r;
  }
  // The size is only a hint: /proc files report 0, pipes nothing useful, and
  // a file may grow while it is read. One spare byte lets the final read see
  // end of file without growing the block.
  struct stat st;
  std::size_t previsto = reserva_inicial;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    previsto = std::size_t(st.st_size) + 1;
  Bloco &b = r.bytes;
  if (!reserva(b, previsto)) {
    r.operacao = "read";
    r.erro = ENOMEM;
  } else if (previsto > limiar_paralelo) {
    if (const int erro = le_em_duas_metades(fd, b, previsto - 1)) {
      r.operacao = "read";
      r.erro = uint32_t(erro);
    } else if (b.tamanho_ > 0 && lseek(fd, off_t(b.tamanho_), SEEK_SET) < 0) {
      r.operacao = "read";
      r.erro = uint32_t(errno);
    }
  }
  while (!r.operacao) {
    if (b.tamanho_ == b.reservado_ && !cresce(b, b.reservado_ * 2)) {
      r.operacao = "read";
      r.erro = ENOMEM;
      break;
    }
    const ssize_t n =
        read(fd, b.dados_ + b.tamanho_, std::min(b.reservado_ - b.tamanho_, maior_leitura));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      r.operacao = "read";
      r.erro = uint32_t(errno);
    } else if (n == 0) {
      break;
    } else {
      b.tamanho_ += std::size_t(n);
    }
  }
  close(fd);
  return r;
}

std::string descreve_erro(uint32_t erro) { return std::strerror(int(erro)); }
