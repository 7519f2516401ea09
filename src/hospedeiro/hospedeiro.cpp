// What is the same on every host: how a set of tasks is run on threads, and
// what happens when the host cannot give a thread.
#include "hospedeiro/hospedeiro.h"

#include <vector>

void em_paralelo(const Hospedeiro &host, std::size_t n,
                 const std::function<void(std::size_t)> &tarefa) {
  if (n == 0)
    return;
  std::vector<std::function<void()>> tarefas;
  tarefas.reserve(n); // the threads hold pointers into it
  std::vector<void *> fios;
  std::vector<std::size_t> sem_fio;
  for (std::size_t i = 1; i < n; ++i) {
    tarefas.emplace_back([&tarefa, i] { tarefa(i); });
    if (void *fio = host.inicia_fio(tarefas.back()))
      fios.push_back(fio);
    else
      sem_fio.push_back(i);
  }
  tarefa(0);
  for (const std::size_t i : sem_fio)
    tarefa(i);
  for (void *fio : fios)
    host.espera_fio(fio);
}
