// The pair plan: which bytes of the word the packed-pair prefilter compares.
// Words up to maximo_exata bytes are compared whole, so the candidate mask
// is exact; longer ones by their two rarest bytes under the byte rank
// (posto.h), the second chosen so that the pair is unlikely to be in place
// together by chance.
#include "par.h"

#include <cstdint>
#include <tuple>

#include "posto.h"

namespace {

// The position of the word's rarest byte (the first of equals).
std::size_t mais_rara(std::string_view palavra) {
  std::size_t melhor = 0;
  for (std::size_t i = 1; i < palavra.size(); ++i)
    if (frequencia.posto[Byte(palavra[i])] < frequencia.posto[Byte(palavra[melhor])])
      melhor = i;
  return melhor;
}

// The second byte of the pair: one whose value differs from the first if the
// word has any, the rarest of those, and of equals the farthest from the
// first. Another copy of the same byte filters little, and near neighbours
// are correlated: in "abab...abaa" against a text of "abab..." the pair
// (first 'b', last 'a') is never in place, where (first 'b', next 'b') is at
// every other start.
std::size_t segunda(std::string_view palavra, std::size_t primeira) {
  const auto distancia = [primeira](std::size_t i) {
    return i > primeira ? i - primeira : primeira - i;
  };
  const auto chave = [&](std::size_t i) {
    const Byte b = Byte(palavra[i]);
    return std::tuple(b == Byte(palavra[primeira]), frequencia.posto[b], SIZE_MAX - distancia(i));
  };
  std::size_t melhor = primeira == 0 ? 1 : 0;
  for (std::size_t i = 0; i < palavra.size(); ++i)
    if (i != primeira && chave(i) < chave(melhor))
      melhor = i;
  return melhor;
}

} // namespace

PlanoPar planeja_par(std::string_view palavra, bool com_borda) {
  PlanoPar p{};
  p.w = reinterpret_cast<const Byte *>(palavra.data());
  p.m = palavra.size();
  p.exata = p.m <= maximo_exata;
  // The two rarest bytes first: the kernels (and memchr in the portable one)
  // look at those before the others.
  p.nc = p.exata ? int(p.m) : 2;
  p.pos[0] = mais_rara(palavra);
  p.pos[1] = segunda(palavra, p.pos[0]);
  for (std::size_t i = 0, k = 2; i < p.m && int(k) < p.nc; ++i)
    if (i != p.pos[0] && i != p.pos[1])
      p.pos[k++] = i;
  for (int k = 0; k < p.nc; ++k)
    p.byte[k] = p.w[p.pos[k]];
  p.sem_borda = p.exata && !com_borda;
  for (std::size_t d = 0; p.exata && d < p.m; ++d)
    p.passos[d] = uint8_t((64 - d + p.m - 1) / p.m);
  return p;
}
