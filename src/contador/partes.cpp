// Counting in parts, as the bytes stream by.
//
// Within a part, each buffer is counted together with the bytes carried
// from the one before: for a word of m bytes, the bytes from where the greedy
// chain may start again (the end of the last match) or, if that is earlier,
// the last m-1 bytes, since no match can start before those and still be
// unseen. A match is thus counted in the buffer where it ends, once. (For a
// part that repeats so far, a few bytes more are kept before those, so
// that the next buffer can be compared with the period's worth before it.)
// For the empty word the carry is the start of a UTF-8 sequence that the buffer's
// end may have cut: from the last byte, among the last three, that is not a
// continuation byte (80..BF). No well-formed sequence holds such a byte past
// its lead, so the decoding is the same on either side of it.
//
// A part is counted as if it were a whole text, starting at its first byte.
// At the join between the run so far (ending in its carried tail T) and the
// next part, what counting apart got wrong is put right:
//
// Occurrences. Any match that starts in T crosses the join; T is shorter
// than m, so there is at most one, found by counting T followed by the
// part's first m-1 bytes. The true chain then enters the part at p: the end
// of that match, or the part's start. For a word without a border that
// changes nothing: no occurrence can overlap the crossing one, so the part's
// own count stands. For a word with a border (aa, aba), the part's own chain
// started at 0 and the true one at p may differ for a while. A greedy chain
// at position x is wholly described by max(where it may start again,
// x-m+1), so both chains are counted over the part's head (its first bytes,
// kept for this) and, if they are in the same state at the head's end, they
// are the same from there on and the part's count is corrected by the
// difference in the head. If not (periodic text: aa in aaaa...), and the
// part repeats with the word's period throughout (the count notes this as
// it goes, comparing each buffer with the p bytes before it), the true
// chain's count from p follows by arithmetic (acerta_periodica). If it
// repeats only up to a glitch (a run of "a" ended by a "b"), both chains
// follow by arithmetic up to there and are counted on over the bytes the
// part kept past it (its exit), where they meet; an exit that reaches the
// part's end gives the true chain's count and tail outright
// (acerta_pela_corrida). Otherwise the part is counted again from p,
// exactly: the reader reads it once more.
//
// The empty word. The part's own decoding took its leading continuation
// bytes as one character each. Decoding T and then the head, step by step,
// reaches a boundary x at or past the join within three bytes; from the
// first byte that is not a continuation byte on, both decodings agree, and
// x is never past it. So the characters from T's start to x replace the x
// bytes the part counted one by one.
//
// A part no longer than its head is simply counted on from T.
//
// Memory. Every byte here is the reader's, given once: a buffer per
// counting thread, a record per part in flight (head and tail), and a work
// area for the join that holds a tail and a head side by side. So a count
// never asks for memory, and the reader decides what to do when it gets
// less than it asked for.
#include "partes.h"

#include <algorithm>
#include <cstring>

#include "rastro.h"
#include "texto/utf8.h"

namespace {

// The bytes a part keeps from its start for the join: enough to find a
// match that crosses it and, for a word with a border, room past that for
// the two chains to meet (a few matches' worth on ordinary text).
std::size_t cabeca_para(const PalavraPreparada &palavra, std::size_t alem) {
  if (palavra.vazia())
    return 8;
  const std::size_t m = palavra.tamanho();
  return m - 1 + (palavra.com_borda() ? alem + m : 0);
}

// The exit a part keeps after its leading periodic run, for a word with a
// border: the run's last m bytes (a match that starts before them lies in
// the run, where it is arithmetic) and as far past its end as the head
// reaches past the word.
std::size_t saida_para(const PalavraPreparada &palavra, std::size_t alem) {
  return palavra.com_borda() ? palavra.tamanho() + alem : 0;
}

// The first j < n with a[j] != b[j], or n: a memcmp a stretch at a time,
// then the bytes of the stretch that differs.
std::size_t primeira_diferenca(const char *a, const char *b, std::size_t n) {
  std::size_t j = 0;
  for (; j + 64 <= n && std::memcmp(a + j, b + j, 64) == 0; j += 64) {
  }
  while (j < n && a[j] == b[j])
    ++j;
  return j;
}

// The longest tail carried: m-1 bytes, or 3 for the empty word.
std::size_t cauda_maxima(const PalavraPreparada &palavra) {
  return std::max<std::size_t>(palavra.tamanho(), 4);
}

// Counts `w` greedily from its start. A stretch that repeats with the
// word's period p (w[j] = w[j + p] throughout: "aaaa" for "aa", "abab..."
// for "aba", a long word in its own repetition) holds the word at one phase
// modulo p only, or nowhere (a word that matched at two phases would have a
// smaller period), so after the first match the greedy ones fall at a fixed
// stride, the smallest multiple of p not under m, and their number is
// arithmetic. Seeing that the stretch repeats is one compare of it with
// itself shifted by p, which on any other text stops within a few bytes; the
// first match is found among the first p + m - 1 bytes. Only a stretch long
// against p + m is worth it.
Achados conta_trecho(const PalavraPreparada &palavra, std::string_view w, bool repete) {
  const std::size_t m = palavra.tamanho();
  const std::size_t p = palavra.periodo();
  // A word without a border has p = m, and its count does not say where
  // its last match ends: its first phase is looked for directly, which is
  // only cheap for a short word.
  if (m < 2 || (!palavra.com_borda() && m > 64) || w.size() < 8 * (p + m) ||
      (!repete && std::memcmp(w.data(), w.data() + p, w.size() - p) != 0))
    return palavra.conta(w);
  std::size_t x = p;
  if (palavra.com_borda()) {
    const Achados primeira = palavra.conta(w.substr(0, p + m - 1));
    if (primeira.total > 0)
      x = primeira.proximo - m;
  } else {
    for (x = 0; x < p && std::memcmp(w.data() + x, palavra.palavra().data(), m) != 0; ++x) {
    }
  }
  if (x == p)
    return {};
  const std::size_t passo = (m + p - 1) / p * p;
  const std::size_t n = (w.size() - m - x) / passo + 1;
  return {int64_t(n), x + (n - 1) * passo + m};
}

// Counts `w`, which starts where the count may start, as far as it can
// without the bytes that follow; adds to `total` and returns where the bytes
// to carry begin. `repete`: the caller has already seen that w repeats with
// the word's period.
std::size_t avanca(const PalavraPreparada &palavra, std::string_view w, int64_t &total,
                   bool repete = false) {
  if (palavra.vazia()) {
    std::size_t corte = w.size();
    for (std::size_t j = 1; j <= 3 && j <= w.size(); ++j)
      if (!continuacao(static_cast<unsigned char>(w[w.size() - j]))) {
        corte = w.size() - j;
        break;
      }
    total += palavra.conta(w.substr(0, corte)).total;
    return corte;
  }
  const Achados a = conta_trecho(palavra, w, repete);
  total += a.total;
  const std::size_t resto = palavra.tamanho() - 1;
  return std::max(a.proximo, w.size() > resto ? w.size() - resto : 0);
}

} // namespace

std::size_t maximo_a_guardar(const PalavraPreparada &palavra) { return cauda_maxima(palavra); }

std::size_t bytes_do_registro(const PalavraPreparada &palavra, std::size_t alem) {
  return cabeca_para(palavra, alem) + cauda_maxima(palavra) + saida_para(palavra, alem);
}

ContagemDeParte::ContagemDeParte(const PalavraPreparada &palavra, std::size_t alem)
    : palavra_(palavra), cabeca_maxima_(cabeca_para(palavra, alem)),
      saida_maxima_(saida_para(palavra, alem)) {}

void ContagemDeParte::inicia(uint64_t inicio, char *registro) {
  registro_ = registro;
  desde_ = 0;
  repete_ = palavra_.tamanho() >= 2;
  resumo_ = ResumoParte{};
  resumo_.inicio = inicio;
  resumo_.cabeca = std::string_view(registro_, 0);
}

std::size_t ContagemDeParte::conta(std::string_view w, std::size_t n) {
  const std::size_t guardados = w.size() - n;
  const char *novos = w.data() + guardados;
  const std::size_t na_cabeca = resumo_.cabeca.size();
  if (na_cabeca < cabeca_maxima_) {
    const std::size_t k = std::min(n, cabeca_maxima_ - na_cabeca);
    std::memcpy(registro_ + na_cabeca, novos, k);
    resumo_.cabeca = std::string_view(registro_, na_cabeca + k);
  }
  // The kept bytes reach p back, so this also compares across the buffer's
  // start; on text that does not repeat it stops within a few bytes, once.
  const std::size_t p = palavra_.periodo();
  char *saida = registro_ + cabeca_maxima_ + cauda_maxima(palavra_);
  if (!resumo_.saida.empty() && resumo_.saida.size() < saida_maxima_) {
    const std::size_t k = std::min(n, saida_maxima_ - resumo_.saida.size());
    std::memcpy(saida + resumo_.saida.size(), novos, k);
    resumo_.saida = std::string_view(saida, resumo_.saida.size() + k);
  }
  if (repete_ && w.size() > p && std::memcmp(w.data(), w.data() + p, w.size() - p) != 0) {
    repete_ = false;
    // Byte j of the part, j below the run's end, is the byte of the
    // period's last copy, [g, g + p) of w, at the same phase. Those p bytes
    // are compared already, so the run ends among the new ones.
    const std::size_t g = primeira_diferenca(w.data(), w.data() + p, w.size() - p);
    const uint64_t antes = resumo_.lidos - guardados; // offset of w in the part
    const uint64_t fim = antes + g + p;
    const std::size_t recuo = palavra_.tamanho();
    if (saida_maxima_ > 0 && fim >= recuo) {
      resumo_.corrida = fim;
      resumo_.inicio_da_saida = fim - recuo;
      for (std::size_t i = 0; i < recuo; ++i)
        saida[i] = w[g + (i + p - recuo % p) % p];
      const std::size_t k = std::min(w.size() - (g + p), saida_maxima_ - recuo);
      std::memcpy(saida + recuo, w.data() + g + p, k);
      resumo_.saida = std::string_view(saida, recuo + k);
    }
  }
  const std::size_t corte = desde_ + avanca(palavra_, w.substr(desde_), resumo_.total, repete_);
  const std::size_t fica = repete_ ? std::min(corte, w.size() > p ? w.size() - p : 0) : corte;
  desde_ = corte - fica;
  resumo_.lidos += n;
  return w.size() - fica;
}

ResumoParte ContagemDeParte::termina(std::string_view guardados) {
  char *cauda = registro_ + cabeca_maxima_;
  const std::string_view carregados = guardados.substr(desde_);
  std::memcpy(cauda, carregados.data(), carregados.size());
  resumo_.cauda = std::string_view(cauda, carregados.size());
  resumo_.repete_inteira = repete_;
  desde_ = 0;
  return resumo_;
}

std::size_t Juncao::bytes_necessarios(const PalavraPreparada &palavra, std::size_t alem) {
  return 2 * cauda_maxima(palavra) + cabeca_para(palavra, alem);
}

Juncao::Juncao(const PalavraPreparada &palavra, char *bytes)
    : palavra_(palavra), cauda_(bytes), trabalho_(bytes ? bytes + cauda_maxima(palavra) : nullptr) {
}

std::string_view Juncao::cauda_e(std::string_view bytes) {
  std::memcpy(trabalho_, cauda_, tamanho_cauda_);
  std::memcpy(trabalho_ + tamanho_cauda_, bytes.data(), bytes.size());
  return {trabalho_, tamanho_cauda_ + bytes.size()};
}

void Juncao::continua(std::string_view bytes) {
  const std::string_view w = cauda_e(bytes);
  const std::size_t corte = avanca(palavra_, w, total_);
  tamanho_cauda_ = w.size() - corte;
  std::memmove(cauda_, w.data() + corte, tamanho_cauda_);
  posicao_ += bytes.size();
}

bool Juncao::acerta_pelo_resumo(const ResumoParte &parte) {
  if (parte.lidos <= parte.cabeca.size()) {
    continua(parte.cabeca.substr(0, std::size_t(parte.lidos)));
    return true;
  }
  const std::string_view cabeca = parte.cabeca;
  if (palavra_.vazia()) {
    const std::string_view w = cauda_e(cabeca);
    std::size_t x = 0;
    int64_t passos = 0;
    while (x < tamanho_cauda_) {
      x += std::size_t(decodifica_utf8(w, x).comprimento);
      ++passos;
    }
    total_ += passos - int64_t(x - tamanho_cauda_);
  } else {
    const std::size_t m = palavra_.tamanho();
    const Achados cruzando = palavra_.conta(cauda_e(cabeca.substr(0, m - 1)));
    total_ += cruzando.total;
    if (cruzando.total > 0 && palavra_.com_borda()) {
      const std::size_t p = cruzando.proximo - tamanho_cauda_;
      const Achados propria = palavra_.conta(cabeca);
      const Achados verdadeira = palavra_.conta(cabeca.substr(p));
      const std::size_t livre = cabeca.size() - (m - 1);
      const std::size_t estado_proprio = std::max(propria.total ? propria.proximo : 0, livre);
      const std::size_t estado_verdadeiro =
          std::max(verdadeira.total ? p + verdadeira.proximo : p, livre);
      if (estado_proprio != estado_verdadeiro) {
        if (parte.repete_inteira)
          return acerta_periodica(parte, p);
        if (acerta_pela_corrida(parte, p))
          return true;
        reentrada_ = parte.inicio + p;
        posicao_ = reentrada_;
        tamanho_cauda_ = 0;
        return false;
      } else {
        total_ += verdadeira.total - propria.total;
      }
    }
  }
  total_ += parte.total;
  tamanho_cauda_ = parte.cauda.size();
  std::memcpy(cauda_, parte.cauda.data(), tamanho_cauda_);
  posicao_ = parte.inicio + parte.lidos;
  return true;
}

// A part that repeats with the word's period throughout, entered by the
// true chain at `entrada`: what counting it again from there would give,
// by arithmetic. The word occurs at one phase modulo p only, found among the
// head's first p + m - 1 bytes; from the entry on, the matches fall at that
// phase every `passo` bytes. The tail is rebuilt from the word, since byte
// j of the part is byte (j - phase) mod p of the word.
bool Juncao::acerta_periodica(const ResumoParte &parte, std::size_t entrada) {
  const std::size_t m = palavra_.tamanho();
  const std::size_t p = palavra_.periodo();
  const uint64_t fim = parte.lidos;
  const Achados primeira = palavra_.conta(parte.cabeca.substr(0, p + m - 1));
  const std::size_t fase = primeira.proximo - m;
  const std::size_t passo = (m + p - 1) / p * p;
  const uint64_t x = entrada + (fase + p - entrada % p) % p;
  const uint64_t n = x + m <= fim ? (fim - m - x) / passo + 1 : 0;
  total_ += int64_t(n);
  const uint64_t corte = std::max(n ? x + (n - 1) * passo + m : uint64_t(entrada), fim - (m - 1));
  tamanho_cauda_ = std::size_t(fim - corte);
  const std::string_view w = palavra_.palavra();
  for (std::size_t i = 0; i < tamanho_cauda_; ++i)
    cauda_[i] = w[std::size_t((corte + i - fase) % p)];
  posicao_ = parte.inicio + fim;
  QUORVEX_PASSOU(Atalho::juncao_aritmetica, 1);
  return true;
}

// A part that starts with a long periodic run, entered by the true chain at
// `entrada`, its own chain having entered at 0: both chains are arithmetic
// up to the run's end, as in acerta_periodica, and then counted over the
// exit the part kept past it. If they are in the same state at the
// exit's end, they are the same from there on, and the part's count is
// corrected by their difference; the glitch that ended the run usually
// brings them together at once. An exit that reaches the part's end holds
// the true chain's whole count and its tail, met or not. False when neither
// (the part is then read again).
bool Juncao::acerta_pela_corrida(const ResumoParte &parte, std::size_t entrada) {
  const std::size_t m = palavra_.tamanho();
  const std::size_t p = palavra_.periodo();
  if (parte.saida.empty() || parte.cabeca.size() < p + m - 1 || parte.corrida < p + m - 1)
    return false;
  const Achados primeira = palavra_.conta(parte.cabeca.substr(0, p + m - 1));
  if (primeira.total == 0)
    return false;
  const std::size_t fase = primeira.proximo - m;
  const std::size_t passo = (m + p - 1) / p * p;
  const uint64_t corrida = parte.corrida;
  const uint64_t inicio = parte.inicio_da_saida;
  const uint64_t fim = inicio + parte.saida.size();
  // The count of the chain entering at `e` up to the exit's end, and its
  // state there (where it may start again, at the earliest fim - m + 1).
  const auto segue = [&](uint64_t e, int64_t &n) {
    const uint64_t x = e + (fase + p - e % p) % p;
    const uint64_t k = x + m <= corrida ? (corrida - m - x) / passo + 1 : 0;
    // No match of the chain starts between its last one in the run and
    // the exit: a later one in the run would have been counted, and one
    // that crosses the run's end starts past inicio.
    const uint64_t q = std::max(k ? x + (k - 1) * passo + m : e, inicio);
    const Achados resto = palavra_.conta(parte.saida.substr(std::size_t(q - inicio)));
    n = int64_t(k) + resto.total;
    return std::max(resto.total ? q + resto.proximo : q, fim - (m - 1));
  };
  int64_t propria = 0, verdadeira = 0;
  const uint64_t estado = segue(entrada, verdadeira);
  if (estado == segue(0, propria)) {
    total_ += verdadeira - propria + parte.total;
    tamanho_cauda_ = parte.cauda.size();
    std::memcpy(cauda_, parte.cauda.data(), tamanho_cauda_);
  } else if (fim == parte.lidos) {
    total_ += verdadeira;
    tamanho_cauda_ = std::size_t(fim - estado);
    std::memcpy(cauda_, parte.saida.data() + (estado - inicio), tamanho_cauda_);
  } else {
    return false;
  }
  posicao_ = parte.inicio + parte.lidos;
  QUORVEX_PASSOU(Atalho::juncao_aritmetica, 1);
  return true;
}

void Juncao::acerta_recontada(const ResumoParte &recontada) {
  // Counted afresh from where the true chain may start: nothing to correct.
  total_ += recontada.total;
  tamanho_cauda_ = recontada.cauda.size();
  std::memcpy(cauda_, recontada.cauda.data(), tamanho_cauda_);
  posicao_ = recontada.inicio + recontada.lidos;
}

int64_t Juncao::total() const {
  if (palavra_.vazia())
    return total_ + palavra_.conta(cauda()).total + 1;
  return total_;
}
