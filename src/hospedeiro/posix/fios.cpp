// Threads on POSIX: as many as the processors the process may run on, each
// with a small stack.
#include <algorithm>
#include <cerrno>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "hospedeiro/nativo.h"

namespace {

// A counting thread needs little stack: its buffers are on the heap. A small
// reservation keeps many threads cheap under an address-space limit.
constexpr std::size_t pilha_do_fio = std::size_t(1) << 20;

void *roda_fio(void *tarefa) {
  (*static_cast<const std::function<void()> *>(tarefa))();
  return nullptr;
}

} // namespace

// The processors the process may run on (taskset, cgroup cpusets), not the
// machine's: more threads than that only take turns.
unsigned HospedeiroNativo::processadores() const {
#ifdef __linux__
  cpu_set_t conjunto;
  if (sched_getaffinity(0, sizeof conjunto, &conjunto) == 0)
    return unsigned(std::max(1, CPU_COUNT(&conjunto)));
#endif
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? unsigned(n) : 1;
}

void *HospedeiroNativo::inicia_fio(const std::function<void()> &tarefa) const {
  pthread_t *fio = new (std::nothrow) pthread_t;
  pthread_attr_t atributos;
  if (fio == nullptr || pthread_attr_init(&atributos) != 0) {
    delete fio;
    return nullptr;
  }
  pthread_attr_setstacksize(&atributos, pilha_do_fio);
  const int erro =
      pthread_create(fio, &atributos, roda_fio, const_cast<std::function<void()> *>(&tarefa));
  pthread_attr_destroy(&atributos);
  if (erro != 0) {
    delete fio;
    return nullptr;
  }
  return fio;
}

void HospedeiroNativo::espera_fio(void *fio) const {
  pthread_t *p = static_cast<pthread_t *>(fio);
  pthread_join(*p, nullptr);
  delete p;
}

// One mutex and condition variable for the process: only the loader waits,
// and a wake that was not for a thread only makes it look again. The value
// is looked at under the mutex, and avisa takes it after the value changed,
// so a change between a waiter's look and its sleep is never missed.
namespace {
pthread_mutex_t trava_da_espera = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t sinal_da_espera = PTHREAD_COND_INITIALIZER;
} // namespace

void HospedeiroNativo::espera(const std::atomic<uint32_t> &valor, uint32_t visto) const {
  pthread_mutex_lock(&trava_da_espera);
  while (valor.load() == visto)
    pthread_cond_wait(&sinal_da_espera, &trava_da_espera);
  pthread_mutex_unlock(&trava_da_espera);
}

void HospedeiroNativo::avisa(const std::atomic<uint32_t> &) const {
  pthread_mutex_lock(&trava_da_espera);
  pthread_mutex_unlock(&trava_da_espera);
  pthread_cond_broadcast(&sinal_da_espera);
}

uint32_t HospedeiroNativo::erro_sem_memoria() const { return ENOMEM; }
