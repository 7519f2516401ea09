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

// ---- Reading a file whole -------------------------------------------------
// The loader (leitor.h) drives these and decides everything else: the size
// hint, the parts read at once, growth. What each host does that a caller may
// notice:
// - Names come resolved by the host-neutral lookup (resolve_caixa.h).
// - POSIX: big blocks are mapped on 2 MiB boundaries and asked to be backed by
//   huge pages; a block grows by moving its pages (mremap), never by copying.
// - Windows: a block grows by copying into a fresh one; a character device
//   other than NUL (a console, COM1, AUX...) opens as `recusado` with
//   ERROR_NOT_SUPPORTED, since reading it would wait for input that may never
//   come; NUL opens as `vazio`; a named pipe is only asked for with
//   WaitNamedPipeW by the metadata query, so that a one-instance server's
//   single connection is the read's.

// An owned block of bytes, from the host's large-allocation service so that a
// big file is not paid for with one page fault per 4 KiB. The host defines
// the members that touch its memory: reserva, cresce and the destructor.
class Bloco {
public:
  Bloco() = default;
  Bloco(Bloco &&outro) noexcept { *this = std::move(outro); }
  // The block given up goes with `outro`, which frees it.
  Bloco &operator=(Bloco &&outro) noexcept {
    std::swap(dados_, outro.dados_);
    std::swap(tamanho_, outro.tamanho_);
    std::swap(capacidade_, outro.capacidade_);
    return *this;
  }
  Bloco(const Bloco &) = delete;
  Bloco &operator=(const Bloco &) = delete;
  ~Bloco();

  std::string_view vista() const { return {dados_, tamanho_}; }
  std::size_t tamanho() const { return tamanho_; }
  std::size_t capacidade() const { return capacidade_; }
  // Where the content goes; the first `n` bytes (n <= capacidade()) are then
  // declared content with define_tamanho.
  char *dados() { return dados_; }
  void define_tamanho(std::size_t n) { tamanho_ = n; }

  // Replaces the block with a fresh, empty one of at least `n` bytes. Returns
  // 0, or the host's error code (out of memory) leaving the block empty.
  uint32_t reserva(std::size_t n);
  // Makes room for at least `n` bytes keeping the content; it may move.
  // Returns 0, or the host's error code leaving the block as it was.
  uint32_t cresce(std::size_t n);

private:
  char *dados_ = nullptr;
  std::size_t tamanho_ = 0;
  // What the host handed out: the whole mapping or allocation.
  std::size_t capacidade_ = 0;
};

// What an opened name is, as far as reading it goes.
enum class Especie {
  regular,  // has a size, can be read at any offset, from several threads at once
  fluxo,    // a pipe or a device: read in order until its end, by one thread
  vazio,    // reads as empty without being read (Windows' NUL)
  recusado, // must not be read; erro() says why
};

// An open file, closed when it goes. The host keeps its handle private.
class Arquivo {
public:
  // Opens for reading; when that fails, aberto() is false and erro() is the
  // host's error code.
  static Arquivo abre(std::string_view caminho);

  Arquivo() = default;
  Arquivo(Arquivo &&outro) noexcept { *this = std::move(outro); }
  Arquivo &operator=(Arquivo &&outro) noexcept {
    std::swap(alca_, outro.alca_);
    std::swap(especie_, outro.especie_);
    std::swap(tamanho_, outro.tamanho_);
    std::swap(erro_, outro.erro_);
    return *this;
  }
  Arquivo(const Arquivo &) = delete;
  Arquivo &operator=(const Arquivo &) = delete;
  ~Arquivo();

  bool aberto() const { return alca_ != sem_alca; }
  uint32_t erro() const { return erro_; }
  Especie especie() const { return especie_; }
  // For a regular file, its size when it was opened: only a hint, since the
  // file may grow or shrink while it is read. 0 also when the host has no
  // size to give (files under /proc).
  uint64_t tamanho() const { return tamanho_; }

  // Reads up to `n` bytes at `posicao`. A stream ignores `posicao` and gives
  // the bytes that come next. `lidos` 0 without `erro` is the end of the
  // input (for a pipe, also its writer going away). Interrupted calls are
  // retried by the host.
  struct Lido {
    std::size_t lidos = 0;
    uint32_t erro = 0;
  };
  Lido le(char *destino, std::size_t n, uint64_t posicao) const;

private:
  static constexpr std::intptr_t sem_alca = -1;
  // The host's handle (a descriptor on POSIX, a HANDLE on Windows).
  std::intptr_t alca_ = sem_alca;
  Especie especie_ = Especie::fluxo;
  uint64_t tamanho_ = 0;
  uint32_t erro_ = 0;
};

// The processors this process may run on, at least 1.
unsigned nucleos();

// Runs tarefa(0) ... tarefa(n - 1) at once, tarefa(0) on the calling thread,
// and returns when all have ended. A thread the host cannot give is made up
// for by running that task on the calling thread afterwards.
void em_paralelo(std::size_t n, const std::function<void(std::size_t)> &tarefa);

// The host's own description of an error code, without trailing line breaks.
std::string descreve_erro(uint32_t erro);
