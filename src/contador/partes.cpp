// Counting in parts. Each part [x, y) is counted on its own, as if it were a
// whole text. total() lays the accepted parts and the gaps between them
// (which it counts itself) end to end over [0, n), adds their counts, and at
// each join adds what counting the two sides apart got wrong. What a join
// needs depends on the word:
//
// Without a border (no proper prefix of the word is also a suffix, which
// includes every one-byte word): two occurrences can never overlap, so the
// leftmost non-overlapping occurrences are simply all of them. A piece's own
// count is every occurrence wholly inside it; the ones missing are those that
// cross a join. Each is counted once, at the first join it crosses, i.e. the
// end y of the piece [x, y) it starts in: it starts in [max(x, y-m+1), y) and
// ends by y+m-1, and every occurrence inside that window crosses y, so
// counting the window adds exactly those (at most one, as they would all
// overlap at byte y-1).
//
// With a border (aa, ana, abab): where the greedy chain of matches falls in a
// part depends on where the chain through the earlier parts ended, so a part
// counted on its own can be off. Such words are counted in one pass over the
// whole text in total(), and conta_parte does nothing for them: correct on
// every input, at the price of not overlapping that count with the load.
//
// The empty word counts characters plus one. The decoding is greedy from the
// start of the text: at each step either a well-formed sequence (2 to 4
// bytes, lead byte then continuation bytes 80..BF) or one byte on its own.
// Every byte that is not a continuation byte starts a step, since no
// well-formed sequence has one past its lead. A piece decoded on its own
// steps exactly as the whole text does, except inside a well-formed sequence
// that crosses one of its ends: there, the truncated lead and the stray
// continuation bytes each count as one character. So every byte of a
// sequence that crosses a join is counted once by the pieces, where the
// whole text counts the sequence once: the correction for a crossing
// sequence of length L is 1 - L, taken once even when short pieces put
// several joins inside it. A sequence crosses the join at y only if byte y
// is a continuation byte; it then starts at the nearest byte before y that
// is not (at most 3 back), and decoding there in the whole text tells
// whether the sequence is well-formed and reaches past y.
#include "partes.h"

#include <algorithm>
#include <new>
#include <vector>

#include "contador.h"
#include "utf8.h"

namespace {

bool continuacao(unsigned char b) { return (b & 0xC0) == 0x80; }

// Whether some proper prefix of `w` is also its suffix: the last entry of
// the failure function of Knuth, Morris and Pratt.
bool tem_borda(std::string_view w) {
  if (w.size() < 2)
    return false;
  std::vector<std::size_t> falha(w.size(), 0);
  std::size_t k = 0;
  for (std::size_t i = 1; i < w.size(); ++i) {
    while (k > 0 && w[i] != w[k])
      k = falha[k - 1];
    if (w[i] == w[k])
      ++k;
    falha[i] = k;
  }
  return falha.back() > 0;
}

// A stretch of the text and its own count.
struct Trecho {
  std::size_t inicio;
  std::size_t fim;
  int64_t contagem;
};

} // namespace

ContagemEmPartes::ContagemEmPartes(std::string_view palavra)
    : palavra_(palavra), tipo_(palavra.empty()      ? Tipo::vazia
                               : tem_borda(palavra) ? Tipo::com_borda
                                                    : Tipo::sem_borda) {}

ContagemEmPartes::~ContagemEmPartes() {
  for (Parte *p = partes_.load(std::memory_order_acquire); p != nullptr;) {
    Parte *seguinte = p->seguinte;
    delete p;
    p = seguinte;
  }
}

int64_t ContagemEmPartes::conta_trecho(std::string_view trecho) const {
  return tipo_ == Tipo::vazia ? conta_caracteres(trecho) : conta_ocorrencias(trecho, palavra_);
}

void ContagemEmPartes::conta_parte(std::string_view parte, std::size_t inicio) {
  if (tipo_ == Tipo::com_borda || parte.empty())
    return;
  // Without memory for the record, the part is simply not reported: total()
  // then counts its range as a gap.
  Parte *nova = new (std::nothrow) Parte{inicio, parte.size(), conta_trecho(parte), nullptr};
  if (nova == nullptr)
    return;
  nova->seguinte = partes_.load(std::memory_order_relaxed);
  while (!partes_.compare_exchange_weak(nova->seguinte, nova, std::memory_order_release,
                                        std::memory_order_relaxed)) {
  }
}

int64_t ContagemEmPartes::total(std::string_view texto) const {
  if (tipo_ == Tipo::com_borda)
    return conta_ocorrencias(texto, palavra_);
  const std::size_t n = texto.size();

  std::vector<Trecho> relatadas;
  for (const Parte *p = partes_.load(std::memory_order_acquire); p != nullptr; p = p->seguinte)
    if (p->inicio <= n && p->tamanho <= n - p->inicio)
      relatadas.push_back({p->inicio, p->inicio + p->tamanho, p->contagem});
  std::sort(relatadas.begin(), relatadas.end(), [](const Trecho &a, const Trecho &b) {
    return a.inicio != b.inicio ? a.inicio < b.inicio : a.fim < b.fim;
  });

  // The pieces, end to end over [0, n): a report overlapping the one kept
  // before it is dropped, and what it covered beyond falls into a gap.
  std::vector<Trecho> pecas;
  std::size_t pos = 0;
  const auto lacuna = [&](std::size_t ate) {
    if (ate > pos)
      pecas.push_back({pos, ate, conta_trecho(texto.substr(pos, ate - pos))});
  };
  for (const Trecho &t : relatadas) {
    if (t.inicio < pos)
      continue;
    lacuna(t.inicio);
    pecas.push_back(t);
    pos = t.fim;
  }
  lacuna(n);

  int64_t soma = 0;
  for (const Trecho &t : pecas)
    soma += t.contagem;
  if (pecas.size() < 2)
    return tipo_ == Tipo::vazia ? soma + 1 : soma;

  if (tipo_ == Tipo::sem_borda) {
    const std::size_t m = palavra_.size();
    for (std::size_t i = 0; i + 1 < pecas.size(); ++i) {
      const std::size_t y = pecas[i].fim;
      const std::size_t de = std::max(pecas[i].inicio, y >= m - 1 ? y - (m - 1) : 0);
      const std::size_t ate = std::min(n, y + (m - 1));
      soma += conta_ocorrencias(texto.substr(de, ate - de), palavra_);
    }
    return soma;
  }

  const auto *t = reinterpret_cast<const unsigned char *>(texto.data());
  std::size_t corrigida = n; // start of the last crossing sequence corrected
  for (std::size_t i = 0; i + 1 < pecas.size(); ++i) {
    const std::size_t y = pecas[i].fim;
    if (!continuacao(t[y]))
      continue;
    std::size_t recuo = 1;
    while (recuo <= 3 && recuo <= y && continuacao(t[y - recuo]))
      ++recuo;
    if (recuo > 3 || recuo > y)
      continue;
    const std::size_t s = y - recuo;
    if (s == corrigida)
      continue;
    const std::size_t comprimento = std::size_t(decodifica_utf8(texto, s).comprimento);
    if (s + comprimento > y) {
      soma += 1 - int64_t(comprimento);
      corrigida = s;
    }
  }
  return soma + 1;
}
