// The portable kernels: a plain byte count, and the pair prefilter with the
// C library's memchr (vectorised on every platform that matters) finding the
// rarest byte.
#include <algorithm>
#include <cstring>

#include "nucleos.h"
#include "par.h"

int64_t conta_byte_escalar(std::string_view texto, Byte alvo) {
  int64_t total = 0;
  for (const char c : texto)
    total += Byte(c) == alvo;
  return total;
}

namespace {

// The first start from `c` (up to `ultimo`) whose rarest byte is in place,
// or past `ultimo`. A few starts inline before memchr: where the byte is
// dense, a library call per candidate would dominate.
std::size_t proximo_do_byte(const PlanoPar &p, std::size_t c, std::size_t ultimo) {
  for (const std::size_t fim = std::min(c + 16, ultimo + 1); c < fim; ++c)
    if (p.t[c + p.pos[0]] == p.byte[0])
      return c;
  if (c > ultimo)
    return c;
  const void *achado = std::memchr(p.t + c + p.pos[0], p.byte[0], ultimo - c + 1);
  return achado ? std::size_t(static_cast<const Byte *>(achado) - p.t) - p.pos[0] : ultimo + 1;
}

} // namespace

Parcial conta_par_escalar(std::string_view texto, const PlanoPar &plano, uint64_t folga) {
  const PlanoPar p = sobre(plano, texto);
  Corrida r;
  r.folga = folga;
  if (p.n < p.m)
    return parcial(r);
  const std::size_t ultimo = p.n - p.m; // last possible start
  for (std::size_t c = proximo_do_byte(p, 0, ultimo); c <= ultimo;
       c = proximo_do_byte(p, std::max(c + 1, r.proximo), ultimo))
    if (casa(p, c) && !consome(p, r, 1, c))
      break;
  return parcial(r);
}
