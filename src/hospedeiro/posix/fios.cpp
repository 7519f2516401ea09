// Threads on POSIX: as many as the processors the process may run on, each
// with a small stack.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/futex.h>
#include <sys/syscall.h>
#endif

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

#if defined(__linux__) && defined(SYS_futex)
// A futex on the value itself: the kernel puts the thread to sleep only if
// `valor` still holds `visto`, so a change between a waiter's look and its
// sleep is never missed, with no lock; a wake is one system call. The atomic
// must be the plain 32-bit word the kernel reads. (Not always lock-free to
// the compiler on every port: armel's baseline makes its atomics calls into
// the kernel's helpers, but the value still lives in the word itself.)
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t),
              "a futex needs the atomic to be the 32-bit word itself");

void HospedeiroNativo::espera(const std::atomic<uint32_t> &valor, uint32_t visto) const {
  while (valor.load() == visto)
    syscall(SYS_futex, &valor, FUTEX_WAIT_PRIVATE, visto, nullptr, nullptr, 0);
}

void HospedeiroNativo::avisa(const std::atomic<uint32_t> &valor) const {
  syscall(SYS_futex, &valor, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}
#else
// Elsewhere, the C++ library's own wait on an atomic.
void HospedeiroNativo::espera(const std::atomic<uint32_t> &valor, uint32_t visto) const {
  valor.wait(visto);
}

void HospedeiroNativo::avisa(const std::atomic<uint32_t> &valor) const {
  const_cast<std::atomic<uint32_t> &>(valor).notify_all();
}
#endif

uint32_t HospedeiroNativo::erro_sem_memoria() const { return ENOMEM; }
