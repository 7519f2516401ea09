// Threads on Windows: as many as the processors the process may run on.
#include "hospedeiro/windows/interno.h"

// The processors the process may run on (start /affinity, job objects), not
// the machine's. The mask covers the process's own group; where it says
// nothing (a process spread over groups), every active processor counts.
unsigned HospedeiroNativo::processadores() const {
  DWORD_PTR do_processo = 0, do_sistema = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &do_processo, &do_sistema) && do_processo != 0)
    return unsigned(__builtin_popcountll(uint64_t(do_processo)));
  const DWORD n = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return n > 0 ? unsigned(n) : 1;
}

namespace {

DWORD WINAPI roda_fio(void *tarefa) {
  (*static_cast<const std::function<void()> *>(tarefa))();
  return 0;
}

} // namespace

// Threads come from CreateThread: the C++ library of this cross compiler
// has no std::thread. A counting thread needs little stack (its buffers are
// on the heap), so only 1 MiB is reserved.
void *HospedeiroNativo::inicia_fio(const std::function<void()> &tarefa) const {
  return CreateThread(nullptr, 1 << 20, roda_fio, const_cast<std::function<void()> *>(&tarefa),
                      STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
}

void HospedeiroNativo::espera_fio(void *fio) const {
  WaitForSingleObject(static_cast<HANDLE>(fio), INFINITE);
  CloseHandle(static_cast<HANDLE>(fio));
}

// One slim lock and condition variable for the process (both in KERNEL32,
// which is all the program imports): only the loader waits, and a wake that
// was not for a thread only makes it look again. The value is looked at
// under the lock, and avisa takes it after the value changed, so a change
// between a waiter's look and its sleep is never missed.
namespace {
SRWLOCK trava_da_espera = SRWLOCK_INIT;
CONDITION_VARIABLE sinal_da_espera = CONDITION_VARIABLE_INIT;
} // namespace

void HospedeiroNativo::espera(const std::atomic<uint32_t> &valor, uint32_t visto) const {
  AcquireSRWLockExclusive(&trava_da_espera);
  while (valor.load() == visto)
    SleepConditionVariableSRW(&sinal_da_espera, &trava_da_espera, INFINITE, 0);
  ReleaseSRWLockExclusive(&trava_da_espera);
}

void HospedeiroNativo::avisa(const std::atomic<uint32_t> &) const {
  AcquireSRWLockExclusive(&trava_da_espera);
  ReleaseSRWLockExclusive(&trava_da_espera);
  WakeAllConditionVariable(&sinal_da_espera);
}

uint32_t HospedeiroNativo::erro_sem_memoria() const { return ERROR_NOT_ENOUGH_MEMORY; }
