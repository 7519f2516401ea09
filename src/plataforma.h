// The few operating-system operations the tool needs. Everything above this
// header is host-neutral; each host (POSIX, Windows) implements it in one file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The command-line arguments as the host splits them, without the program's
// own name, each as UTF-8 bytes. Also sets up the process for the run (for
// example, a closed pipe must not kill it): call it before anything else.
std::vector<std::string> pega_argumentos(int argc, char **argv);

enum class Fluxo { saida, erro };

// One unbuffered write of `texto`, so that texts on both streams reach a
// shared console in program order. Failures are ignored.
void escreve(Fluxo fluxo, std::string_view texto);

// Ends the process with a 32-bit status (a POSIX parent sees the low 8 bits).
[[noreturn]] void termina(int32_t status);

// The host's ordinary metadata query, following symbolic links. Names are
// matched the host's own way: byte for byte on POSIX, by the system's case
// table on Windows. `inexistente` means nothing by that name can be there:
// no such entry, a name the host cannot hold (too long, malformed) or a
// dangling link. `recusada` is any other failure (no access, a loop of links,
// a file used as a directory): the host will say what when it is opened.
enum class Entrada { inexistente, diretorio, outra, recusada };
Entrada consulta_entrada(std::string_view caminho);

// Calls `cada_nome` with the name of every entry of a directory ("" is the
// working directory), as UTF-8, except "." and "..". False when the host
// cannot list it.
bool lista_diretorio(std::string_view caminho,
                     const std::function<void(std::string_view)> &cada_nome);

// How the host writes paths: the length of the leading part that names a
// drive, a share or a device rather than an entry (0 on POSIX), and the bytes
// that separate components.
std::size_t comprimento_da_raiz(std::string_view caminho);
bool separa_componentes(char c);

// An owned block of bytes, from the host's large-allocation service so that a
// big file is not paid for with one page fault per 4 KiB.
class Bloco {
public:
  Bloco() = default;
  Bloco(Bloco &&outro) noexcept { *this = std::move(outro); }
  // The block given up goes with `outro`, which frees it.
  Bloco &operator=(Bloco &&outro) noexcept {
    std::swap(dados_, outro.dados_);
    std::swap(tamanho_, outro.tamanho_);
    std::swap(reservado_, outro.reservado_);
    return *this;
  }
  Bloco(const Bloco &) = delete;
  Bloco &operator=(const Bloco &) = delete;
  ~Bloco();

  std::string_view vista() const { return {dados_, tamanho_}; }
  std::size_t tamanho() const { return tamanho_; }

  // Host-side bookkeeping; only the host implementation touches these. The
  // host also defines the destructor, which returns the memory.
  char *dados_ = nullptr;
  std::size_t tamanho_ = 0;
  std::size_t reservado_ = 0;
};

// Whole-file read. On failure `operacao` names what failed ("open" or
// "read"), `erro` is the host's error code and `bytes` holds what was read
// before the failure.
struct Leitura {
  Bloco bytes;
  const char *operacao = nullptr;
  uint32_t erro = 0;
};
Leitura le_arquivo_inteiro(std::string_view caminho);

// The host's own description of an error code, without trailing line breaks.
std::string descreve_erro(uint32_t erro);
