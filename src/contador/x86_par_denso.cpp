// The pair prefilter at the avx512_denso level (contador.h): the loop of
// nucleo_par.inc with AVX2's 32-byte operations everywhere (on the
// processors this level is for, AVX-512's mask forms of them made the sparse
// loop slower) and AVX-512's wide ones where it slides over a dense stretch.
// Both sets are compiled under the AVX-512 target, the AVX2 ones still as
// AVX2 instructions. A file of its own: in x86_ocorrencias.cpp the third
// copy of the loop changed how the compiler inlined the other two.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include <immintrin.h>

#include "alvo_avx512.h"
#include "nucleos.h"
#include "par.h"

QUORVEX_INICIO_AVX512

namespace {
namespace avx512_denso {
namespace largo {
constexpr std::size_t largura = 64;
#include "vetor_avx512.inc"
} // namespace largo
#include "vetor_avx2.inc"

#include "nucleo_par.inc"
} // namespace avx512_denso
} // namespace

Parcial conta_par_avx512_denso(std::string_view texto, const PlanoPar &plano, uint64_t folga) {
  return avx512_denso::conta_par(texto, plano, folga);
}
extern const bool par_desliza_avx512_denso = avx512_denso::largo::desliza;

QUORVEX_FIM_AVX512
