
// The pair plan: which bytes of the word the packed-pair prefilter compares.
// Words up to maximo_exata bytes are compared whole, so the candidate mask
// is exact; longer ones by their two rarest bytes, the second chosen so that
// the pair is unlikely to be in place together by chance. "Rarest" is by the
// byte rank (posto.h) until the word has seen some of the text; then by the
// byte counts of that text, the rank only breaking ties (planeja_par_no_texto).
#include "par.h"

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>

#include "posto.h"

namespace {

// How common each byte is, lower = rarer.
using Raridade = uint64_t[256];

// The position of the word's rarest byte (the first of equals).
std::size_t mais_rara(std::string_view palavra, const Raridade &posto) {
  std::size_t melhor = 0;
  for (std::size_t i = 1; i < palavra.size(); ++i)
    if (posto[Byte(palavra[i])] < posto[Byte(palavra[melhor])])
      melhor = i;
  return melhor;
}

// The second byte of the pair: one whose value differs from the first if the
// word has any, the rarest of those, and of equals the farthest from the
// first. Another copy of the same byte filters little, and near neighbours
// are correlated: in "abab...abaa" against a text of "abab..." the pair
// (first 'b', last 'a') is never in place, where (first 'b', next 'b') is at
// every other start.
std::size_t segunda(std::string_view palavra, std::size_t primeira, const Raridade &posto) {
  const auto distancia = [primeira](std::size_t i) {
    return i > primeira ? i - primeira : primeira - i;
  };
  const auto chave = [&](std::size_t i) {
    const Byte b = Byte(palavra[i]);
    return std::tuple(b == Byte(palavra[primeira]), posto[b], SIZE_MAX - distancia(i));
  };
  std::size_t melhor = primeira == 0 ? 1 : 0;
  for (std::size_t i = 0; i < palavra.size(); ++i)
    if (i != primeira && chave(i) < chave(melhor))
      melhor = i;
  return melhor;
}

// The first byte of the word where period d breaks (its length: none).
std::size_t quebra(std::string_view palavra, std::size_t d) {
  std::size_t j = d;
  while (j < palavra.size() && palavra[j] == palavra[j - d])
    ++j;
  return j;
}

// The bytes a long word's wide plan compares (amplo, par.h) after the pair
// in pos[0..1], maximo_amplo in all (its number, returned). A word of up to
// that length gives all of its bytes (some twice), so that the plan's mask
// is exact and no text can make it verify a false candidate. A longer word
// is compared where text that repeats with a short period cannot match it:
// for each period d from 1, two bytes d apart that differ in the word, since
// text with period d cannot hold both. That holds for any text, not only
// periodic: two candidates d apart would need both bytes in one place, so
// while every d up to D is broken the plan's false candidates lie more than
// D apart, however the text was made (planted near misses included). Bytes
// already chosen are reused, so 16 bytes break more periods than 7 pairs
// would. Whatever is left is filled with bytes spread over the word. At most
// 64 periods are tried, each a scan of the word up to its first break:
// linear in its length. `periodo` is the word's smallest period.
int mais_bytes(std::string_view palavra, std::size_t periodo, std::size_t *pos,
               const Quebra &pior) {
  const std::size_t m = palavra.size();
  const std::size_t nc = maximo_amplo;
  std::size_t k = 2;
  const auto escolhe = [&](std::size_t i) {
    if (k < nc && std::find(pos, pos + k, i) == pos + k)
      pos[k++] = i;
  };
  if (m <= nc) {
    for (std::size_t i = 0; i < m; ++i)
      escolhe(i);
    while (k < nc) // a repeated byte changes nothing
      pos[k++] = pos[0];
    return int(nc);
  }
  // A word that repeats with a short period p itself cannot break p: text
  // repeating with p matches it wherever the compared bytes are in place.
  // Near misses planted p apart then differ from the word in the bytes left
  // out, so one byte of every residue mod p is compared: where the plan is
  // in place at starts p apart, every byte between them is the word's. (Its
  // smallest period, if that is short: a longer period of the word is a
  // multiple of it, and the residues of the smallest cover its.)
  if (periodo <= nc - 2 && periodo < m)
    for (std::size_t i = 0; i < periodo; ++i)
      escolhe(i);
  // The word's costliest break (quebra_mais_cara), whatever its period:
  // where text of that period is in place, it fails there.
  if (pior.periodo) {
    escolhe(pior.onde - pior.periodo);
    escolhe(pior.onde);
  }
  // Then each period from 1 in turn, unless two bytes already chosen break
  // it: by one more byte next to one chosen where the word has such a pair,
  // else by the first pair d apart that differ (none: the word itself
  // repeats with d, and text that does holds it).
  const auto rompido = [&](std::size_t d) {
    for (std::size_t a = 0; a < k; ++a)
      for (std::size_t b = 0; b < k; ++b)
        if (pos[a] + d == pos[b] && palavra[pos[a]] != palavra[pos[b]])
          return true;
    return false;
  };
  const auto rompe_com_um = [&](std::size_t d) {
    for (std::size_t a = 0; a < k; ++a) {
      const std::size_t i = pos[a];
      for (const std::size_t j : {i + d, i - d}) // (i - d wraps past m when i < d)
        if (j < m && palavra[j] != palavra[i]) {
          escolhe(j);
          return true;
        }
    }
    return false;
  };
  for (std::size_t d = 1; d < m && d <= 64 && k < nc; ++d) {
    if (rompido(d) || rompe_com_um(d) || k + 2 > nc)
      continue;
    const std::size_t j = quebra(palavra, d);
    if (j < m) {
      escolhe(j - d);
      escolhe(j);
    }
  }
  // The ends, then halves, quarters, eighths...: once the step is below one
  // byte every position has been offered, and the word has more than nc.
  escolhe(m - 1);
  escolhe(0);
  const auto cheio = [&] { return k >= nc; }; // (escolhe moves k)
  for (std::size_t partes = 2; !cheio(); partes *= 2)
    for (std::size_t q = 1; q < partes && !cheio(); q += 2)
      escolhe((m - 1) * q / partes);
  return int(nc);
}

// `quebrada`: the pair is instead the two bytes of that break, the rarer
// first.
PlanoPar planeja(std::string_view palavra, std::size_t periodo, const Raridade &posto,
                 const Quebra &quebra_da_palavra, bool inteira, const Quebra &quebrada = {}) {
  const bool com_borda = periodo < palavra.size();
  PlanoPar p{};
  p.w = reinterpret_cast<const Byte *>(palavra.data());
  p.m = palavra.size();
  p.exata = p.m <= maximo_exata;
  // The two rarest bytes first: the kernels (and memchr in the portable one)
  // look at those before the others.
  p.nc = p.exata ? int(p.m) : 2;
  if (quebrada.periodo) {
    p.pos[0] = quebrada.onde - quebrada.periodo;
    p.pos[1] = quebrada.onde;
    if (posto[Byte(palavra[p.pos[1]])] < posto[Byte(palavra[p.pos[0]])])
      std::swap(p.pos[0], p.pos[1]);
  } else {
    p.pos[0] = mais_rara(palavra, posto);
    p.pos[1] = segunda(palavra, p.pos[0], posto);
  }
  if (p.exata) {
    for (std::size_t i = 0, k = 2; i < p.m && int(k) < p.nc; ++i)
      if (i != p.pos[0] && i != p.pos[1])
        p.pos[k++] = i;
  } else {
    p.nc_amplo = mais_bytes(palavra, periodo, p.pos, quebra_da_palavra);
    // Up to maximo_amplo bytes the wide plan is the whole word, and it
    // costs what the pair does where candidates are rare: the pair's
    // compares come first, the rest only for a block that has candidates.
    // Where they are dense, the dates of a log or an identifier on every
    // line, the mask then counts them, with no branch and no compare per
    // match. (Only where the kernel slides: planeja_par, inteira.)
    if (p.m <= maximo_amplo && inteira)
      p.nc = p.nc_amplo;
  }
  p.completa = p.nc >= int(p.m);
  for (std::size_t k = 0; k < std::size_t(std::max(p.nc, p.nc_amplo)); ++k)
    p.byte[k] = p.w[p.pos[k]];
  p.sem_borda = !com_borda;
  p.permitido = permitido_par;
  if (p.exata && com_borda) {
    for (std::size_t d = p.m - 1; d >= 1; --d)
      if (palavra.compare(d, p.m - d, palavra, 0, p.m - d) == 0) {
        p.sobreposicoes |= uint8_t(1u << d);
        p.periodo = uint8_t(d);
      }
    p.passo = uint8_t((p.m + p.periodo - 1) / p.periodo * p.periodo);
    p.inverso_passo = (uint32_t(1) << 16) / p.passo + 1;
    for (std::size_t k = 0; k < 64; k += p.periodo)
      p.cadeia |= uint64_t(1) << k;
    for (std::size_t k = 0; k < 64; k += p.passo)
      p.marcos |= uint64_t(1) << k;
    p.cadeias_soltas = true;
    for (std::size_t d = 1; d < p.m; ++d)
      if ((p.sobreposicoes >> d & 1) && d % p.periodo != 0)
        p.cadeias_soltas = false;
  }
  return p;
}

// How many starts of `amostra` have the plan's pair in place, counted only
// up to just past `limite` (a pair in place more often loses anyway).
std::size_t em_lugar(const PlanoPar &p, std::string_view amostra, std::size_t limite = SIZE_MAX) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + p.m <= amostra.size() && n <= limite; ++i)
    n += Byte(amostra[i + p.pos[0]]) == p.byte[0] && Byte(amostra[i + p.pos[1]]) == p.byte[1];
  return n;
}

} // namespace

Quebra quebra_mais_cara(std::string_view w, uint32_t *falha) {
  Quebra pior;
  if (w.empty())
    return pior;
  falha[0] = 0;
  uint32_t k = 0;
  for (std::size_t i = 1; i < w.size(); ++i) {
    // w[0, i) repeats with period i - k; a byte that does not breaks it.
    if (k > 0 && w[i] != w[k]) {
      const std::size_t periodo = i - k;
      if (i >= 2 * periodo && (pior.periodo == 0 || i * pior.periodo > pior.onde * periodo))
        pior = {periodo, i};
    }
    while (k > 0 && w[i] != w[k])
      k = falha[k - 1];
    if (w[i] == w[k])
      ++k;
    falha[i] = k;
  }
  return pior;
}

PlanoPar planeja_par(std::string_view palavra, std::size_t periodo, const Quebra &quebra,
                     bool inteira) {
  Raridade posto;
  for (int b = 0; b < 256; ++b)
    posto[b] = frequencia.posto[b];
  return planeja(palavra, periodo, posto, quebra, inteira);
}

// The shortest periods whose breaks planeja_par_no_texto tries as the pair.
constexpr std::size_t periodos_tentados = 4;

PlanoPar planeja_par_no_texto(std::string_view palavra, std::size_t periodo,
                              std::string_view amostra, const Quebra &quebra, bool inteira) {
  uint32_t contagem[256] = {};
  for (const char c : amostra)
    ++contagem[Byte(c)];
  Raridade posto;
  for (int b = 0; b < 256; ++b)
    posto[b] = uint64_t(contagem[b]) << 8 | frequencia.posto[b];
  PlanoPar p = planeja(palavra, periodo, posto, quebra, inteira);
  // Rare bytes need not make a rare pair: in text that repeats with a
  // period the word keeps for a long stretch, every pair of its bytes from
  // that stretch is in place at one start in that period, and each start
  // is a near miss. The two bytes where the word breaks that period cannot
  // both be in place there. Of the two pairs, the one in place less often
  // in the sample.
  if (!p.exata) {
    std::size_t melhor = 0;
    // `fator`: how many times less often in `onde` a pair must be in place
    // to win.
    const auto tenta = [&](std::string_view onde, const Quebra &q, std::size_t fator) {
      const PlanoPar outro = planeja(palavra, periodo, posto, quebra, inteira, q);
      const std::size_t n = em_lugar(outro, onde, melhor / fator);
      if (n * fator < melhor) {
        p = outro;
        melhor = n;
      }
    };
    if (quebra.periodo) {
      melhor = em_lugar(p, amostra);
      tenta(amostra, quebra, 1);
    }
    // The word's costliest break is of one period; the text may repeat
    // with another. `aaabababababababababa` breaks period 1 first (at its
    // 'b'), and its rarest bytes too are in place at every other start of
    // "abab...", while the bytes where it breaks period 2 (its second 'a'
    // and first 'b') never are. So where the pair is still in place at
    // more than one start in 64 of the sample, the breaks of the shortest
    // periods are tried as well, and one replaces it only where it is in
    // place at most a quarter as often: runs of a against a^20 b took a
    // pair in place a little less often that then cost more. The bytes'
    // counts gate it, so that prose pays nothing; the tries look at the
    // sample's first 16 KiB only and stop counting once they have lost.
    const std::string_view prova = amostra.substr(0, std::size_t(16) << 10);
    if (uint64_t(contagem[p.byte[0]]) * contagem[p.byte[1]] * 64 >
            uint64_t(amostra.size()) * amostra.size() &&
        64 * (melhor = em_lugar(p, prova)) > prova.size())
      for (std::size_t d = 1; d <= periodos_tentados; ++d)
        if (const std::size_t j = ::quebra(palavra, d); j < palavra.size())
          tenta(prova, {d, j}, 4);
  }
  // At most once per 4 KiB: a group of blocks that holds it then costs the
  // skipping loop less than the second compare would on every group.
  p.um_basta = uint64_t(contagem[p.byte[0]]) * 4096 <= amostra.size();
  return p;
}
