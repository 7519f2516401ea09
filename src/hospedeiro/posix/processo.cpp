// The process on POSIX: its arguments as the kernel hands them over, writes
// that go out at once, and exit.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "hospedeiro/nativo.h"

namespace {

// Linux moves at most about 2 GiB per write(); asking for less keeps every
// call's size well inside ssize_t on any host.
constexpr std::size_t maior_escrita = std::size_t(1) << 30;

} // namespace

const Hospedeiro &hospedeiro_nativo() {
  static const HospedeiroNativo nativo;
  return nativo;
}

std::size_t HospedeiroNativo::argumentos(int argc, char **argv, std::string_view *destino,
                                         std::size_t n) const {
  // A reader that goes away must not kill the run: write errors are ignored.
  std::signal(SIGPIPE, SIG_IGN);
  const std::size_t quantos = argc > 1 ? std::size_t(argc - 1) : 0;
  for (std::size_t i = 0; i < quantos && i < n; ++i)
    destino[i] = argv[i + 1];
  return quantos;
}

void HospedeiroNativo::escreve(Fluxo fluxo, std::string_view texto) const {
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

void HospedeiroNativo::encerra(int32_t status) const { _exit(status); }
