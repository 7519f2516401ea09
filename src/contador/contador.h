// The counter: the two counts the run needs. Both go through one front
// (frente.cpp), which picks the method by the word and the instruction-set
// level by what this CPU runs, once per word: a PalavraPreparada is to a
// word what a compiled pattern is to a regular expression, built once and
// then shared read-only by every thread that counts with it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "achados.h"
#include "duas_vias.h"
#include "par.h"

// Instruction-set levels, in increasing order.
enum class Nivel { escalar, sse2, avx2, avx512 };

// The best level this CPU and this build run.
Nivel nivel_detectado();

class PalavraPreparada {
public:
  // The word is copied. `nivel` is clamped to nivel_detectado(); `folga` is
  // what the pair prefilter may spend on false candidates before handing
  // over (tests make it 0 to force the hand-over early).
  explicit PalavraPreparada(std::string_view palavra, Nivel nivel = nivel_detectado(),
                            uint64_t folga = folga_padrao);
  // The plan points into the word's own bytes: never copied or moved.
  PalavraPreparada(const PalavraPreparada &) = delete;
  PalavraPreparada &operator=(const PalavraPreparada &) = delete;

  std::string_view palavra() const { return palavra_; }
  std::size_t tamanho() const { return palavra_.size(); }
  bool vazia() const { return palavra_.empty(); }
  bool com_borda() const { return com_borda_; }
  std::size_t periodo() const { return periodo_; }

  // Counts greedily from the start of `texto`. For the empty word, `total`
  // is the number of characters of `texto` (without the final plus one) and
  // `proximo` is 0.
  Achados conta(std::string_view texto) const;

private:
  // The pair plan for counting `texto` (see frente.cpp).
  const PlanoPar &plano_para(std::string_view texto) const;

  enum class Metodo { caracteres, byte, par };
  std::string palavra_;
  Metodo metodo_;
  Nivel nivel_;
  uint64_t folga_;
  std::size_t periodo_;
  bool com_borda_;
  PlanoPar plano_{};
  Fatoracao fatoracao_;
  // The plan refitted to the byte counts of the first sizeable text this
  // word counts, shared by every thread once `ajuste_` says it is ready
  // (0: not yet, 1: being fitted, 2: ready).
  mutable PlanoPar plano_do_texto_{};
  mutable std::atomic<int> ajuste_{0};
};
// A file is counted as it streams by, in parts on several threads, by
// ContagemDeParte and the joins of partes.h.
