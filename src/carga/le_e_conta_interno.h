// The loader's inner steps, apart from le_e_conta itself: how a file is cut
// into parts and how the count is sized, both pure functions of what the
// file and the machine are, so that a table can check them without reading
// anything; and the count over parts laid out by the caller: the tool lays
// them out as the plan says, and the tests, through the same reading loop
// and join, wherever they like.
// Only le_e_conta.cpp and the tests include this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "carga/le_e_conta.h"

// A part's bytes [inicio, fim). The last part has no end: it reads until the
// end of the file, so whatever the file gained since its size was taken is
// counted too.
struct Parte {
  uint64_t inicio;
  uint64_t fim;
};
inline constexpr uint64_t sem_fim = UINT64_MAX;

// The parts of a file: `quantas` of them, each `passo` bytes long but the
// last.
struct Plano {
  uint64_t quantas = 1;
  uint64_t passo = 0;
  Parte parte(uint64_t i) const {
    return {i * passo, i + 1 == quantas ? sem_fim : (i + 1) * passo};
  }
};
Plano planeja(uint64_t tamanho, unsigned processadores, const Divisao &divisao = {});

// How a count is sized before any memory is asked for.
struct Dimensoes {
  Plano plano;
  std::size_t buffer = 0;   // what each thread's buffer holds
  std::size_t fios = 1;     // counting threads
  std::size_t janela = 1;   // parts in flight: part i + janela waits for part i's join
  std::size_t por_fio = 0;  // the bytes one thread's buffer and two places take
  std::size_t por_vaga = 0; // the bytes one place in the window takes
};
// For a file of `especie` and `tamanho` (a regular file's size when it was
// opened), on `processadores` processors (1 when the file is not to be
// split: see divide), for `palavra`.
Dimensoes dimensiona(Especie especie, uint64_t tamanho, unsigned processadores,
                     const PalavraPreparada &palavra, const Divisao &divisao);
// Whether a file is worth splitting: only then are the processors asked for.
bool divide(Especie especie, uint64_t tamanho, const Divisao &divisao);

// Where the parts of a count lie, in file order: part i ends where part
// i + 1 begins, and the last has no end. The tool's are its plan's. Part i
// is asked for by whichever thread takes it, so parte must be safe to call
// from any thread at once.
class Partes {
public:
  virtual uint64_t quantas() const = 0;
  virtual Parte parte(uint64_t i) const = 0;

protected:
  ~Partes() = default;
};

// Counts `palavra` over the open `arquivo` in `partes`, with the threads,
// buffers and window `dimensoes` say, reserved from the host (fewer when it
// gives less).
Leitura conta_em_partes(const Hospedeiro &host, const Aberto &arquivo,
                        const PalavraPreparada &palavra, const Partes &partes,
                        const Dimensoes &dimensoes, const Divisao &divisao);
