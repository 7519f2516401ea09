// Files on POSIX: names are bytes, matched byte for byte, with '/' between
// components; the metadata query follows links; a regular file is read at
// offsets (so several threads can share one descriptor), anything else in
// order; error texts are the C library's.
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hospedeiro/nativo.h"

// A 32-bit off_t cannot give the size of a file past 2 GiB nor read beyond
// it, and with it stat and readdir fail outright on large inode numbers.
// The build asks for the 64-bit interfaces (_FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) >= 8, "build with -D_FILE_OFFSET_BITS=64 on 32-bit targets");
static_assert(sizeof(ino_t) >= 8, "build with -D_FILE_OFFSET_BITS=64 on 32-bit targets");

namespace {

// Names with an embedded NUL cannot be handed to the host at all. (The empty
// name can: lista takes it for the working directory.)
bool sem_nul(std::string_view caminho) { return caminho.find('\0') == std::string_view::npos; }

} // namespace

Entrada HospedeiroNativo::consulta(std::string_view caminho) const {
  struct stat st;
  if (!sem_nul(caminho))
    return Entrada::inexistente;
  if (stat(std::string(caminho).c_str(), &st) != 0)
    return errno == ENOENT || errno == ENAMETOOLONG ? Entrada::inexistente : Entrada::recusada;
  return S_ISDIR(st.st_mode) ? Entrada::diretorio : Entrada::outra;
}

bool HospedeiroNativo::lista(std::string_view caminho,
                             const std::function<void(std::string_view)> &cada_nome) const {
  if (!sem_nul(caminho))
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

std::size_t HospedeiroNativo::raiz(std::string_view) const { return 0; }

bool HospedeiroNativo::separador(char c) const { return c == '/'; }

Aberto HospedeiroNativo::abre(std::string_view caminho) const {
  Aberto a;
  if (!sem_nul(caminho)) {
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

void HospedeiroNativo::fecha(const Aberto &arquivo) const {
  if (arquivo.aberto())
    close(int(arquivo.alca));
}

Lido HospedeiroNativo::le(const Aberto &arquivo, char *destino, std::size_t n,
                          uint64_t posicao) const {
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

std::string HospedeiroNativo::descreve_erro(uint32_t erro) const {
  return std::strerror(int(erro));
}
