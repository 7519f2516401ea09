// Counting a file as it streams by, in parts. The reader owns the memory:
// each thread's buffer, and a small record per part in flight for what the
// join needs. ContagemDeParte counts a part through the buffer it is given,
// carrying across each buffer's end the little state the count needs (the
// bytes where the next match may still start, or the start of a UTF-8
// sequence the buffer cut); nothing grows with the file. Juncao joins the
// parts' summaries in file order as they finish, which gives exactly the
// one-pass count over the bytes the parts read, end to end. None of this
// allocates: a failed request is the reader's to handle, with less memory.
// See partes.cpp for the join rule and why it is exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contador.h"

// The buffer each part is read through. It should stay in the core's cache
// while it is read and counted: 64 KiB to 1 MiB were tried, and 128 to 256
// KiB were the fastest on the machines measured (see the README).
inline constexpr std::size_t tamanho_do_buffer = std::size_t(256) << 10;
// For a word with a border, how far past its first m-1 bytes a part keeps
// its head, for its own chain of matches and the true one to meet in.
inline constexpr std::size_t alem_da_cabeca = std::size_t(64) << 10;

// The bytes a buffer of `capacidade` must have, for the bytes carried from
// the one before besides.
std::size_t memoria_do_buffer(const PalavraPreparada &palavra, std::size_t capacidade);
// The bytes a part's summary keeps: its head and the tail it carries.
std::size_t memoria_do_resumo(const PalavraPreparada &palavra, std::size_t alem);

// What a part's count leaves for the join. The bytes live in the record the
// reader gave to ContagemDeParte::inicia.
struct ResumoParte {
  uint64_t inicio = 0;     // offset of the part's first byte in the file
  uint64_t lidos = 0;      // bytes counted from `inicio`
  int64_t total = 0;       // the part's own count, as if it were a whole text, less its tail
  std::string_view cabeca; // the part's first bytes
  std::string_view cauda;  // the last bytes, where the count must go on
  // Whether the part repeats with the word's period p throughout (byte j
  // equals byte j + p wherever both are in it): then the join counts it
  // from any entry by arithmetic instead of reading it again.
  bool periodica = false;
  // For a word with a border, where a part that starts periodic stops being
  // so: its first `corrida` bytes repeat with the period, and `janela` holds
  // its bytes from `inicio_janela` (a little before that) on. Up to there
  // any chain of matches is arithmetic; the join follows the chains through
  // the window, where they meet, instead of reading the part again.
  uint64_t corrida = 0;
  uint64_t inicio_janela = 0;
  std::string_view janela;
};

class ContagemDeParte {
public:
  // Counts through `buffer` (memoria_do_buffer(palavra, capacidade) bytes,
  // the caller's). `palavra` and `buffer` must outlive it. Tests make `alem`
  // small to reach every kind of join with short texts.
  ContagemDeParte(const PalavraPreparada &palavra, char *buffer, std::size_t capacidade,
                  std::size_t alem = alem_da_cabeca);

  // Starts a part at `inicio`, its summary kept in `registro`
  // (memoria_do_resumo bytes, the caller's, untouched by anyone else until
  // the part is joined).
  void inicia(uint64_t inicio, char *registro);
  // Where the next bytes go, and how many fit: read into it, then recebe.
  char *espaco() { return buffer_ + guardados_; }
  std::size_t cabe() const { return capacidade_; }
  // Counts the `n` bytes just put at espaco() (n <= cabe()).
  void recebe(std::size_t n);
  // Ends the part: its summary, pointing into its record.
  ResumoParte termina();

private:
  const PalavraPreparada &palavra_;
  char *buffer_;
  std::size_t capacidade_;
  std::size_t cabeca_maxima_;
  std::size_t janela_maxima_;
  // The bytes kept at the buffer's start: the carried ones, from desde_ on,
  // and before them enough of the bytes already counted that the next
  // buffer can be compared with the p bytes before it.
  std::size_t guardados_ = 0;
  std::size_t desde_ = 0;
  bool periodica_ = false;
  char *registro_ = nullptr;
  ResumoParte resumo_;
};

// The count of the run from the file's start, the parts joined in order.
class Juncao {
public:
  // The bytes a join needs, all given by the caller at once. A Juncao given
  // none (nullptr) can only report the count of no bytes.
  static std::size_t memoria(const PalavraPreparada &palavra, std::size_t alem);
  Juncao(const PalavraPreparada &palavra, char *memoria);

  // Where the bytes joined so far end: the next part must start here.
  uint64_t posicao() const { return posicao_; }

  // Joins the part that starts at posicao(). False when, for a word with a
  // border, the part's own chain of matches does not meet the true one
  // within its head (periodic text): the part must then be counted again,
  // from reentrada() to its end, and that count joined with
  // junta_recontada. junta_parte below does both.
  bool junta(const ResumoParte &parte);
  uint64_t reentrada() const { return reentrada_; }
  void junta_recontada(const ResumoParte &recontada);

  // The count over every byte joined: occurrences, or characters plus one
  // for the empty word.
  int64_t total() const;

private:
  // Goes on counting over `bytes`, which follow posicao() in the text.
  void continua(std::string_view bytes);
  bool junta_periodica(const ResumoParte &parte, std::size_t entrada);
  bool junta_pela_corrida(const ResumoParte &parte, std::size_t entrada);
  std::string_view cauda() const { return {cauda_, tamanho_cauda_}; }
  // Puts the tail and then `bytes` in the work area; returns them.
  std::string_view cauda_e(std::string_view bytes);

  const PalavraPreparada &palavra_;
  char *cauda_;    // the carried tail
  char *trabalho_; // room for a tail and a head together
  std::size_t tamanho_cauda_ = 0;
  uint64_t posicao_ = 0;
  uint64_t reentrada_ = 0;
  int64_t total_ = 0;
};

// The one way a part is joined, by the loader and by the tests alike: when
// the join asks for it, `reconta(de, ate)` counts the bytes [de, ate) afresh
// (from where the true chain enters the part to the part's end) and returns
// that count's summary.
template <class Reconta>
void junta_parte(Juncao &juncao, const ResumoParte &parte, Reconta &&reconta) {
  const uint64_t fim = parte.inicio + parte.lidos;
  if (!juncao.junta(parte))
    juncao.junta_recontada(reconta(juncao.reentrada(), fim));
}
