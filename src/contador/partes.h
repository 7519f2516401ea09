// Counting a file as it streams by, in parts. The reader owns the memory
// and the bytes: each thread's buffer, the bytes it keeps at the buffer's
// start from one read to the next, and a small record per part in flight
// for what the join needs. ContagemDeParte counts the slices of a part the
// reader hands it and answers how many of their last bytes it must see
// again (where the next match may still start, or the start of a UTF-8
// sequence the read cut); nothing grows with the file. Juncao joins the
// parts' summaries in file order as they finish, which gives exactly the
// one-pass count over the bytes the parts read, end to end. None of this
// allocates: a failed request is the reader's to handle, with less memory.
// See partes.cpp for the join rule and why it is exact.
//
// Who writes a part's record, and when: the ContagemDeParte counting the
// part, from inicia to termina; then nobody until the part is joined. The
// summary termina returns points into the record, and the join reads it
// there. When the join has the part counted again, the recount writes the
// same record afresh (the reader has no other for it): the join takes from
// the first summary what it still needs before it asks for the recount,
// and reads only the recount's summary after.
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

// The most bytes ContagemDeParte::conta asks the reader to keep: a buffer
// holds them besides what is read into it.
std::size_t maximo_a_guardar(const PalavraPreparada &palavra);
// The bytes of a part's record: its head, the tail it carries and the bytes
// it keeps past a leading periodic run.
std::size_t bytes_do_registro(const PalavraPreparada &palavra, std::size_t alem);

// What a part's count leaves for the join. The bytes live in the record the
// reader gave to ContagemDeParte::inicia.
struct ResumoParte {
  uint64_t inicio = 0;       // offset of the part's first byte in the file
  uint64_t lidos = 0;        // bytes counted from `inicio`
  uint64_t ate = UINT64_MAX; // where the part was to end (UINT64_MAX: the file's end)
  uint32_t erro = 0;         // the host's code, when a failed read ended it before
  int64_t total = 0;         // the part's own count, as if it were a whole text, less its tail
  std::string_view cabeca;   // the part's first bytes
  std::string_view cauda;    // the last bytes, where the count must go on
  // Whether the part repeats with the word's period p throughout (byte j
  // equals byte j + p wherever both are in it): then the join counts it
  // from any entry by arithmetic instead of reading it again.
  bool repete_inteira = false;
  // For a word with a border, where a part that starts periodic stops being
  // so: its first `corrida` bytes repeat with the period, and `saida` holds
  // its bytes from `inicio_da_saida` (a little before that) on. Up to there
  // any chain of matches is arithmetic; the join follows the chains through
  // the exit, where they meet, instead of reading the part again.
  uint64_t corrida = 0;
  uint64_t inicio_da_saida = 0;
  std::string_view saida;
};

class ContagemDeParte {
public:
  // `palavra` must outlive it. Tests make `alem` small to reach every kind
  // of join with short texts.
  explicit ContagemDeParte(const PalavraPreparada &palavra, std::size_t alem = alem_da_cabeca);

  // Starts a part at `inicio`, its summary kept in `registro`
  // (bytes_do_registro bytes, the reader's).
  void inicia(uint64_t inicio, char *registro);
  // Counts `w`: the bytes this asked to keep last time (none at the part's
  // start), then `novos` bytes just read. Returns how many of w's last
  // bytes to keep and hand back at the start of the next call (at most
  // maximo_a_guardar).
  std::size_t conta(std::string_view w, std::size_t novos);
  // Ends the part, `guardados` being the bytes kept after the last call:
  // its summary, pointing into its record.
  ResumoParte termina(std::string_view guardados);

private:
  const PalavraPreparada &palavra_;
  std::size_t cabeca_maxima_;
  std::size_t saida_maxima_;
  // Where, among the bytes kept, the carried ones begin: before them are
  // enough of the bytes already counted that the next slice can be
  // compared with the p bytes before it.
  std::size_t desde_ = 0;
  bool repete_ = false;
  char *registro_ = nullptr;
  ResumoParte resumo_;
};

// How a join ended: the run goes on with the next part, ends with this one
// (the file ended before the part's end: it shrank, or this was the last
// part), or ends in a failed read, whose code erro() gives.
enum class Desfecho { segue, acaba, falha };

// The count of the run from the file's start, the parts joined in order.
class Juncao {
public:
  // The bytes a join needs, all given by the caller at once. A Juncao given
  // none (nullptr) can only report the count of no bytes.
  static std::size_t bytes_necessarios(const PalavraPreparada &palavra, std::size_t alem);
  Juncao(const PalavraPreparada &palavra, char *bytes);

  // Joins the part that starts at posicao(). When the part's own count
  // cannot be put right from its summary (a word with a border whose chain
  // of matches meets the true one neither in the part's head nor through
  // its periodic run), `reconta(de, ate)` must count the file's bytes
  // [de, ate) afresh, in the part's record, and return that count's
  // summary. The run ends with this part when either read failed or came
  // short of where it was to end.
  template <class Reconta> Desfecho junta(const ResumoParte &parte, Reconta &&reconta) {
    // The recount overwrites the record `parte` points into.
    const uint64_t fim = parte.inicio + parte.lidos, ate = parte.ate;
    const uint32_t erro = parte.erro;
    if (!acerta_pelo_resumo(parte)) {
      const ResumoParte recontada = reconta(reentrada_, fim);
      acerta_recontada(recontada);
      if (recontada.erro)
        return falha(recontada.erro);
      // The file changed between the two reads: the run ends where the
      // second one did.
      if (posicao_ < fim)
        return Desfecho::acaba;
    }
    if (erro)
      return falha(erro);
    return posicao_ < ate ? Desfecho::acaba : Desfecho::segue;
  }

  // Where the bytes joined so far end: the next part must start here.
  uint64_t posicao() const { return posicao_; }
  // The count over every byte joined: occurrences, or characters plus one
  // for the empty word.
  int64_t total() const;
  // The failure that ended the run, when junta said so.
  uint32_t erro() const { return erro_; }

private:
  // Joins the part from its summary alone; false when it must be counted
  // again from reentrada_ (posicao_ is moved there).
  bool acerta_pelo_resumo(const ResumoParte &parte);
  bool acerta_periodica(const ResumoParte &parte, std::size_t entrada);
  bool acerta_pela_corrida(const ResumoParte &parte, std::size_t entrada);
  void acerta_recontada(const ResumoParte &recontada);
  Desfecho falha(uint32_t erro) {
    erro_ = erro;
    return Desfecho::falha;
  }
  // Goes on counting over `bytes`, which follow posicao() in the text.
  void continua(std::string_view bytes);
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
  uint32_t erro_ = 0;
};
