// Everything the tool asks of the operating system, in one interface, as a
// VFS is: the process (arguments, unbuffered writes, exit), finding and
// reading the file, running the count on several threads, and the system's
// error texts. Nothing above it calls the system directly, so a test can
// stand in a host of its own (a made-up tree, a read that fails at a chosen
// offset, a file that shrinks while it is read). Each host (posix/,
// windows/) gives one implementation, hospedeiro_nativo(), split by concern.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

enum class Fluxo { saida, erro };

// What a metadata query found. Names are matched the host's own way: byte for
// byte on POSIX, by the system's case table on Windows. `inexistente` means
// nothing by that name can be there: no such entry, a name the host cannot
// hold (too long, malformed) or a dangling link. `recusada` is any other
// failure (no access, a loop of links, a file used as a directory): the host
// will say what when it is opened.
enum class Entrada { inexistente, diretorio, outra, recusada };

// What an opened name is, as far as reading it goes.
enum class Especie {
  regular,  // has a size, can be read at any offset, from several threads at once
  fluxo,    // a pipe or a device: read in order until its end, by one thread
  vazio,    // reads as empty without being read (Windows' NUL)
  recusado, // must not be read; `erro` says why
};

// An open file as the host hands it out. `alca` is the host's own handle.
struct Aberto {
  static constexpr std::intptr_t sem_alca = -1;
  std::intptr_t alca = sem_alca;
  Especie especie = Especie::fluxo;
  // For a regular file, its size when it was opened: only a hint, since the
  // file may grow or shrink while it is read; 0 also when the host has no
  // size to give (files under /proc).
  uint64_t tamanho = 0;
  uint32_t erro = 0; // when the open failed (alca is sem_alca) or the file is `recusado`
  bool aberto() const { return alca != sem_alca; }
};

// What one read gave: `lidos` 0 without `erro` is the end of the input (for
// a pipe, also its writer going away).
struct Lido {
  std::size_t lidos = 0;
  uint32_t erro = 0;
};

class Hospedeiro {
public:
  virtual ~Hospedeiro() = default;

  // The command-line arguments as the host splits them, without the
  // program's own name, each as UTF-8 bytes that stay put until the next
  // call: on POSIX, argv itself, so that a word as long as one argument may
  // be is never copied. The first `n` go to `destino`; returns how many
  // there are. Also sets up the process for the run (for example, a closed
  // pipe must not kill it): call it first. A host that must convert them
  // (Windows: from UTF-16) takes the memory from reserva, and returns
  // argumentos_recusados when it has none.
  virtual std::size_t argumentos(int argc, char **argv, std::string_view *destino,
                                 std::size_t n) const = 0;
  static constexpr std::size_t argumentos_recusados = SIZE_MAX;
  // One unbuffered write of `texto`, so that texts on both streams reach a
  // shared console in program order. Failures are ignored.
  virtual void escreve(Fluxo fluxo, std::string_view texto) const = 0;
  // Ends the process with a 32-bit status (a POSIX parent sees the low 8
  // bits). Each host ends it in encerra(); should that ever return, the
  // process aborts rather than run on past its end.
  [[noreturn]] void termina(int32_t status) const {
    encerra(status);
    std::abort();
  }

  // The host's ordinary metadata query, following symbolic links.
  virtual Entrada consulta(std::string_view caminho) const = 0;
  // Calls `cada_nome` with the name of every entry of a directory ("" is the
  // working directory), as UTF-8, except "." and "..". False when the host
  // cannot list it.
  virtual bool lista(std::string_view caminho,
                     const std::function<void(std::string_view)> &cada_nome) const = 0;
  // How the host writes paths: the length of the leading part that names a
  // drive, a share or a device rather than an entry (0 on POSIX), and the
  // bytes that separate components.
  virtual std::size_t raiz(std::string_view caminho) const = 0;
  virtual bool separador(char c) const = 0;

  // Opens for reading. Names come resolved by the lookup (resolve_caixa.h).
  virtual Aberto abre(std::string_view caminho) const = 0;
  // Reads up to `n` bytes at `posicao`; a stream ignores `posicao` and gives
  // the bytes that come next. Interrupted calls are retried by the host, and
  // a short read is not the end: only 0 bytes is.
  virtual Lido le(const Aberto &arquivo, char *destino, std::size_t n, uint64_t posicao) const = 0;
  virtual void fecha(const Aberto &arquivo) const = 0;

  // The processors this process may run on, at least 1.
  virtual unsigned processadores() const = 0;
  // Starts a thread that runs `tarefa` (which must live until espera_fio),
  // or returns nullptr when the host cannot make one now.
  virtual void *inicia_fio(const std::function<void()> &tarefa) const = 0;
  // Waits for a thread from inicia_fio to end, and lets it go.
  virtual void espera_fio(void *fio) const = 0;
  // A thread that must wait for another's progress sleeps in espera until
  // `valor` no longer holds `visto`; it may also come back earlier, and
  // then looks again. Whoever changes `valor` calls avisa after the change,
  // which wakes every thread waiting on it. (A futex or a condition variable,
  // not a yield loop: a waiting thread takes no processor time from the others.)
  virtual void espera(const std::atomic<uint32_t> &valor, uint32_t visto) const = 0;
  virtual void avisa(const std::atomic<uint32_t> &valor) const = 0;

  // Memory for the count's buffers, or nullptr when none can be had: the
  // caller then goes on with less (fewer threads, a smaller buffer) and
  // never aborts. A test host fails chosen requests.
  virtual void *reserva(std::size_t n) const { return std::malloc(n); }
  virtual void libera(void *p) const { std::free(p); }
  // The host's error code for "out of memory", for descreve_erro.
  virtual uint32_t erro_sem_memoria() const = 0;

  // The host's own description of an error code, without trailing line breaks.
  virtual std::string descreve_erro(uint32_t erro) const = 0;

protected:
  virtual void encerra(int32_t status) const = 0;
};

const Hospedeiro &hospedeiro_nativo();

// Memory from the host, given back however the caller ends; null when the
// host had none (or it was not asked).
class Reservado {
public:
  Reservado(const Hospedeiro &host, std::size_t n, bool pedir = true)
      : host_(host), p_(pedir ? static_cast<char *>(host.reserva(n)) : nullptr) {}
  ~Reservado() {
    if (p_ != nullptr)
      host_.libera(p_);
  }
  Reservado(Reservado &&outro) noexcept : host_(outro.host_), p_(outro.p_) { outro.p_ = nullptr; }
  Reservado(const Reservado &) = delete;
  Reservado &operator=(const Reservado &) = delete;
  char *get() const { return p_; }

private:
  const Hospedeiro &host_;
  char *p_;
};

// Runs tarefa(0) ... tarefa(n - 1) at once, tarefa(0) on the calling thread,
// and returns when all have ended. A task whose thread the host cannot give
// (or whose bookkeeping it has no memory for) runs on the calling thread
// afterwards: every task runs exactly once.
void em_paralelo(const Hospedeiro &host, std::size_t n,
                 const std::function<void(std::size_t)> &tarefa);

// Writes the pieces as one text, in one write (see escreve). A piece may be
// as long as the command line allows (the word, the file's name), so the
// text is put together in memory from the host; when the host has none, the
// pieces go out one write each, still in order, and the run goes on.
void escreve_junto(const Hospedeiro &host, Fluxo fluxo,
                   std::initializer_list<std::string_view> pedacos);
