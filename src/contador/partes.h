// Counting a word over a text that arrives in consecutive parts, each part
// counted by whichever thread put its bytes in place, as soon as they are
// there, so that counting overlaps loading. The sum, with the joins between
// parts resolved, is always exactly conta_ocorrencias over the whole text.
// See partes.cpp for how each kind of word is joined and why it is exact.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ContagemEmPartes {
public:
  explicit ContagemEmPartes(std::string_view palavra); // the word is copied
  ~ContagemEmPartes();
  ContagemEmPartes(const ContagemEmPartes &) = delete;
  ContagemEmPartes &operator=(const ContagemEmPartes &) = delete;

  // Called once per part as soon as its bytes are in place: `parte` holds
  // the bytes [inicio, inicio + parte.size()) of the final text. Calls may
  // run at the same time on different threads; parts need not cover the
  // whole text nor arrive in order.
  void conta_parte(std::string_view parte, std::size_t inicio);

  // Once every conta_parte call has returned (and is ordered before this
  // call, e.g. by joining the threads): the count over the whole final text,
  // equal to conta_ocorrencias(texto, palavra). Ranges no part covers, and
  // reports that do not fit the text (beyond its end, or overlapping an
  // earlier part), are counted here from `texto`.
  int64_t total(std::string_view texto) const;

private:
  // How the word's occurrences can meet at a join.
  enum class Tipo {
    vazia,     // the empty word: characters, plus one
    sem_borda, // two occurrences never overlap
    com_borda, // two occurrences can overlap: counted in one pass at the end
  };
  // One counted part. The list is pushed onto without a lock, so that it
  // works with any thread model the C++ library was built for.
  struct Parte {
    std::size_t inicio;
    std::size_t tamanho;
    int64_t contagem;
    Parte *seguinte;
  };

  int64_t conta_trecho(std::string_view trecho) const;

  std::string palavra_;
  Tipo tipo_;
  std::atomic<Parte *> partes_{nullptr};
};
