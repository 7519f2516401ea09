// A host for tests: every operation can be replaced by a function of the
// test's own; what a test leaves alone is the native host's.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "hospedeiro/hospedeiro.h"

class HospedeiroDeTeste : public Hospedeiro {
public:
  std::function<void(Fluxo, std::string_view)> ao_escrever;
  std::function<Entrada(std::string_view)> ao_consultar;
  std::function<bool(std::string_view, const std::function<void(std::string_view)> &)> ao_listar;
  std::function<std::size_t(std::string_view)> ao_pedir_raiz;
  std::function<bool(char)> ao_separar;
  std::function<Aberto(std::string_view)> ao_abrir;
  std::function<Lido(const Aberto &, char *, std::size_t, uint64_t)> ao_ler;
  std::function<void(const Aberto &)> ao_fechar;
  std::function<unsigned()> ao_contar_processadores;
  // Memory requests: return nullptr to refuse one.
  std::function<void *(std::size_t)> ao_reservar;
  // Called each time a thread waits for another's progress.
  std::function<void()> ao_esperar;
  // Threads: by default the native host's. A test that wants a fixed order
  // sets sem_fios, and every task then runs on the calling thread, the
  // last one first (em_paralelo runs task 0 after starting the others).
  bool sem_fios = false;

  std::size_t argumentos(int argc, char **argv, std::string_view *destino,
                         std::size_t n) const override {
    return nativo().argumentos(argc, argv, destino, n);
  }
  void escreve(Fluxo fluxo, std::string_view texto) const override {
    if (ao_escrever)
      ao_escrever(fluxo, texto);
    else
      nativo().escreve(fluxo, texto);
  }

  Entrada consulta(std::string_view c) const override {
    return ao_consultar ? ao_consultar(c) : nativo().consulta(c);
  }
  bool lista(std::string_view c, const std::function<void(std::string_view)> &cada) const override {
    return ao_listar ? ao_listar(c, cada) : nativo().lista(c, cada);
  }
  std::size_t raiz(std::string_view c) const override {
    return ao_pedir_raiz ? ao_pedir_raiz(c) : nativo().raiz(c);
  }
  bool separador(char c) const override {
    return ao_separar ? ao_separar(c) : nativo().separador(c);
  }
  Aberto abre(std::string_view c) const override {
    return ao_abrir ? ao_abrir(c) : nativo().abre(c);
  }
  Lido le(const Aberto &a, char *d, std::size_t n, uint64_t p) const override {
    return ao_ler ? ao_ler(a, d, n, p) : nativo().le(a, d, n, p);
  }
  void fecha(const Aberto &a) const override {
    if (ao_fechar)
      ao_fechar(a);
    else
      nativo().fecha(a);
  }
  unsigned processadores() const override {
    return ao_contar_processadores ? ao_contar_processadores() : nativo().processadores();
  }
  void *inicia_fio(const std::function<void()> &tarefa) const override {
    if (!sem_fios)
      return nativo().inicia_fio(tarefa);
    tarefa();
    return const_cast<HospedeiroDeTeste *>(this); // any non-null value: nothing to wait for
  }
  void espera_fio(void *fio) const override {
    if (!sem_fios)
      nativo().espera_fio(fio);
  }
  // On one thread nobody else can change the value: back at once, and the
  // caller looks again (the loader never waits there: a lone thread joins
  // each part as soon as it is counted).
  void espera(const std::atomic<uint32_t> &valor, uint32_t visto) const override {
    if (ao_esperar)
      ao_esperar();
    if (!sem_fios)
      nativo().espera(valor, visto);
  }
  void avisa(const std::atomic<uint32_t> &valor) const override {
    if (!sem_fios)
      nativo().avisa(valor);
  }
  void *reserva(std::size_t n) const override {
    return ao_reservar ? ao_reservar(n) : nativo().reserva(n);
  }
  void libera(void *p) const override { nativo().libera(p); }
  uint32_t erro_sem_memoria() const override { return nativo().erro_sem_memoria(); }
  std::string descreve_erro(uint32_t erro) const override { return nativo().descreve_erro(erro); }

protected:
  void encerra(int32_t status) const override { nativo().termina(status); }

private:
  static const Hospedeiro &nativo() { return hospedeiro_nativo(); }
};
