/*
 * Runs a set of numbered tasks on host threads, and adapts the platform's functions to the
 * Hospedeiro interface. em_paralelo starts tasks 1..n-1 on threads, runs task 0 on the caller,
 * then runs any task that got no thread, and finally waits for the started ones. HospedeiroNativo
 * forwards each call to its plataforma.h counterpart.
 */
#include "hospedeiro.h"

#include "plataforma.h"

#include <vector>

void em_paralelo(const Hospedeiro &host, std::size_t n,
                 const std::function<void(std::size_t)> &tarefa) {
  if (n == 0)
    return;
  std::vector<std::function<void()>> tarefas;
  // With room for n reserved and only n-1 added, emplace_back never reallocates, so the functions
  // the threads run keep their addresses.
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
  // Task 0 runs before the tasks left without a thread, so it overlaps the started threads.
  tarefa(0);
  for (const std::size_t i : sem_fio)
    tarefa(i);
  // Waiting here, before the vector is destroyed, keeps each thread's function alive until that
  // thread ends.
  for (void *fio : fios)
    host.espera_fio(fio);
}

namespace {

// The host this program runs on: its primitives, as plataforma.h declares
// them for each host.
class HospedeiroNativo final : public Hospedeiro {
public:
  Entrada consulta(std::string_view caminho) const override { return consulta_entrada(caminho); }
  bool lista(std::string_view caminho,
             const std::function<void(std::string_view)> &cada_nome) const override {
    return lista_diretorio(caminho, cada_nome);
  }
  std::size_t raiz(std::string_view caminho) const override { return comprimento_da_raiz(caminho); }
  bool separador(char c) const override { return separa_componentes(c); }
  Aberto abre(std::string_view caminho) const override { return abre_arquivo(caminho); }
  Lido le(const Aberto &arquivo, char *destino, std::size_t n, uint64_t posicao) const override {
    return le_arquivo(arquivo, destino, n, posicao);
  }
  void fecha(const Aberto &arquivo) const override { fecha_arquivo(arquivo); }
  unsigned processadores() const override { return nucleos(); }
  void *inicia_fio(const std::function<void()> &tarefa) const override {
    return ::inicia_fio(tarefa);
  }
  void espera_fio(void *fio) const override { ::espera_fio(fio); }
  std::string descreve_erro(uint32_t erro) const override { return ::descreve_erro(erro); }
};

} // namespace

// A function-local static is built once, on the first call, and that first build is thread-safe.
const Hospedeiro &hospedeiro_nativo() {
  static const HospedeiroNativo nativo;
  return nativo;
}
