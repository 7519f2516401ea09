// The few operating-system operations the tool needs. Everything above this
// header is host-neutral; each host (POSIX, Windows) implements it in one file.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The host's ordinary metadata query, following symbolic links.
enum class Entrada { inexistente, diretorio, outra };
Entrada consulta_entrada(std::string_view caminho);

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
