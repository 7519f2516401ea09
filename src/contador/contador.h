// The counter: the two counts the run needs. Both go through one front
// (frente.cpp), which picks the method by the word and the instruction-set
// level by what this CPU runs, once per word: a PalavraPreparada is to a
// word what a compiled pattern is to a regular expression, built once and
// then shared read-only by every thread that counts with it.
#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "achados.h"
#include "duas_vias.h"
#include "hospedeiro/hospedeiro.h"
#include "nucleos.h"
#include "par.h"
#include "periodico.h"

// Instruction-set levels, in increasing order. `avx512_denso` is the
// AVX-512 level with the pair prefilter's sparse stretches on AVX2's
// operations (only its dense stretches use 512-bit registers); the other
// kernels run at it as at `avx512`.
enum class Nivel { escalar, sse2, avx2, avx512_denso, avx512 };

// The best level this CPU and this build run.
Nivel nivel_detectado();

class PalavraPreparada {
public:
  // The word's bytes stay the caller's (in the run, the command line's own,
  // which may be as long as the system allows): they must outlive it.
  // `nivel` is clamped to the level the word's count runs best at on this
  // processor (niveis_para, in caminhos.h); `folga` is what the pair
  // prefilter may spend on false candidates before handing over (tests make
  // it 0 to force the hand-over early). What the preparation needs
  // while it runs (the failure function that gives the period, four bytes
  // per byte of the word) comes from `host`; when the host refuses it the
  // word is not prepared: preparada() is false, it counts nothing, and the
  // loader fails the read for "out of memory" as when the count itself has
  // none. The kernels are chosen here, once: conta() only calls them.
  PalavraPreparada(std::string_view palavra, const Hospedeiro &host,
                   Nivel nivel = nivel_detectado(), uint64_t folga = folga_padrao);
  // A temporary string would be gone before the word is counted.
  template <std::same_as<std::string> T, class... Resto>
  PalavraPreparada(T &&palavra, Resto &&...) = delete;
  // The plan points into the word's bytes: never copied or moved.
  PalavraPreparada(const PalavraPreparada &) = delete;
  PalavraPreparada &operator=(const PalavraPreparada &) = delete;

  bool preparada() const { return preparada_; }
  Nivel nivel() const { return nivel_; }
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
  std::string_view palavra_;
  bool preparada_ = true;
  Metodo metodo_;
  Nivel nivel_;
  Nucleos nucleos_; // the kernels of nivel_
  uint64_t folga_;
  std::size_t periodo_;
  bool com_borda_;
  Quebra quebra_{}; // where the word's costliest near misses break off (par.h)
  PlanoPar plano_{};
  // A word of period at most half its length is counted by the runs of its
  // period where the pair prefilter stops paying (periodico.h).
  bool periodica_ = false;
  PlanoPeriodico plano_periodico_{};
  // Counted by the runs of its period from the start, not after the pair
  // (frente.cpp says which words).
  bool periodica_primeiro_ = false;
  Fatoracao fatoracao_;
  // The plan refitted to the byte counts of the first sizeable text this
  // word counts, shared by every thread once `ajuste_` says it is ready
  // (0: not yet, 1: being fitted, 2: ready).
  mutable PlanoPar plano_do_texto_{};
  mutable std::atomic<int> ajuste_{0};
};
// A file is counted as it streams by, in parts on several threads, by
// ContagemDeParte and the joins of partes.h.
