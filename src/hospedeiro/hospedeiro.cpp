// What is the same on every host: how a set of tasks is run on threads, and
// what happens when the host cannot give a thread or the memory to keep
// track of one; how a text of several pieces goes out in one write.
#include "hospedeiro/hospedeiro.h"

#include <cstring>
#include <new>

namespace {

// What one started thread needs until it is waited for: the function it
// runs (which must outlive it) and the host's handle.
struct Fio {
  std::function<void()> tarefa;
  void *alca = nullptr;
};

} // namespace

void em_paralelo(const Hospedeiro &host, std::size_t n,
                 const std::function<void(std::size_t)> &tarefa) {
  if (n == 0)
    return;
  // One block from the host for every thread's record, so that no request
  // here can fail by throwing; without it, the tasks run one by one.
  const Reservado bloco(host, (n - 1) * sizeof(Fio), n > 1);
  Fio *fios = reinterpret_cast<Fio *>(bloco.get());
  if (fios == nullptr) {
    for (std::size_t i = 0; i < n; ++i)
      tarefa(i);
    return;
  }
  for (std::size_t i = 1; i < n; ++i) {
    // A function object of two pointers' size is kept inside the
    // std::function, so this allocates nothing.
    Fio *fio = new (&fios[i - 1]) Fio{[&tarefa, i] { tarefa(i); }, nullptr};
    fio->alca = host.inicia_fio(fio->tarefa);
  }
  tarefa(0);
  for (std::size_t i = 1; i < n; ++i)
    if (fios[i - 1].alca == nullptr)
      tarefa(i);
  for (std::size_t i = 1; i < n; ++i) {
    if (fios[i - 1].alca != nullptr)
      host.espera_fio(fios[i - 1].alca);
    fios[i - 1].~Fio();
  }
}

void escreve_junto(const Hospedeiro &host, Fluxo fluxo,
                   std::initializer_list<std::string_view> pedacos) {
  std::size_t n = 0;
  for (const std::string_view pedaco : pedacos)
    n += pedaco.size();
  const Reservado bloco(host, n);
  char *texto = bloco.get();
  if (texto == nullptr) {
    for (const std::string_view pedaco : pedacos)
      host.escreve(fluxo, pedaco);
    return;
  }
  std::size_t k = 0;
  for (const std::string_view pedaco : pedacos) {
    if (!pedaco.empty())
      std::memcpy(texto + k, pedaco.data(), pedaco.size());
    k += pedaco.size();
  }
  host.escreve(fluxo, std::string_view(texto, n));
}
