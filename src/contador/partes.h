// Counting a file as it streams by, in parts. Each part of the file is read
// by its own thread into one small buffer, reused, and counted as it
// arrives: ContagemDeParte carries across the buffer's end the little state
// the count needs (the bytes where the next match may still start, or the
// start of a UTF-8 sequence the buffer cut). Nothing grows with the file.
// Then the parts' summaries are joined left to right by Juncao, which gives
// exactly the one-pass count over the bytes the parts read, end to end.
// See partes.cpp for the join rule and why it is exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "contador.h"

// The buffer each part is read through. It should stay in the core's cache
// while it is read and counted: 64 KiB to 1 MiB were tried, and 128 to 256
// KiB were the fastest on the machines measured (see the README).
inline constexpr std::size_t tamanho_do_buffer = std::size_t(256) << 10;
// For a word with a border, how far past its first m-1 bytes a part keeps
// its head, for its own chain of matches and the true one to meet in.
inline constexpr std::size_t alem_da_cabeca = std::size_t(64) << 10;

// What a part's count leaves for the join.
struct ResumoParte {
  uint64_t inicio = 0; // offset of the part's first byte in the file
  uint64_t lidos = 0;  // bytes counted from `inicio`
  int64_t total = 0;   // the part's own count, as if it were a whole text, less its tail
  std::string cabeca;  // the part's first bytes (up to cabeca_maxima)
  std::string cauda;   // the last bytes, where the count must go on
  std::size_t cabeca_maxima = 0;
};

class ContagemDeParte {
public:
  // A part that starts at `inicio`, read through a buffer of `capacidade`
  // bytes. `palavra` must outlive it. Tests make `alem` small to reach every
  // kind of join with short texts.
  ContagemDeParte(const PalavraPreparada &palavra, uint64_t inicio,
                  std::size_t capacidade = tamanho_do_buffer, std::size_t alem = alem_da_cabeca);

  // Where the next bytes go, and how many fit: read into it, then recebe.
  char *espaco() { return buffer_.get() + guardados_; }
  std::size_t cabe() const { return capacidade_; }
  // Counts the `n` bytes just put at espaco() (n <= cabe()).
  void recebe(std::size_t n);

  const ResumoParte &resumo();
  // Hands over the finished part's summary and starts another part at
  // `inicio` with the same buffer: a thread counts part after part with it.
  ResumoParte recomeca(uint64_t inicio);

private:
  const PalavraPreparada &palavra_;
  std::size_t capacidade_;
  std::unique_ptr<char[]> buffer_;
  std::size_t guardados_ = 0; // the carried bytes at the buffer's start
  ResumoParte resumo_;
};

// The count of the run from the file's start, the parts joined in order.
class Juncao {
public:
  explicit Juncao(const PalavraPreparada &palavra);

  // Where the bytes joined so far end: the next part must start here.
  uint64_t posicao() const { return posicao_; }

  // Joins the part that starts at posicao(). False when, for a word with a
  // border, the part's own chain of matches does not meet the true one
  // within its head (periodic text): the caller must then count the part
  // again, with a fresh ContagemDeParte from reentrada() to the part's end,
  // and join that with junta_recontada.
  bool junta(const ResumoParte &parte);
  uint64_t reentrada() const { return reentrada_; }
  void junta_recontada(const ResumoParte &recontada);

  // The count over every byte joined: occurrences, or characters plus one
  // for the empty word.
  int64_t total() const;

private:
  // Goes on counting over `bytes`, which follow posicao() in the text.
  void continua(std::string_view bytes);

  const PalavraPreparada &palavra_;
  uint64_t posicao_ = 0;
  uint64_t reentrada_ = 0;
  int64_t total_ = 0;
  std::string cauda_;
};
