// Counters that show which fast path handled which bytes. They are compiled
// only into the test builds (QUORVEX_RASTRO=1, the quorvex_nucleo_rastreado
// library): a table test makes a text for each path and checks that the
// path handled it, so a fast path that silently stopped being taken fails a
// test instead of only running slower. In the program they are nothing.
//
// Each site adds what its comment below says (bytes, blocks or matches);
// a test reads the difference across one call, on one thread.
#pragma once

#include <cstdint>

enum class Atalho : unsigned {
  salto_um_byte,         // pair prefilter: bytes scanned by the one-byte skip
  comparacao_deslizante, // dense exact words: bytes compared by sliding
  passo_periodico,       // bordered words: matches counted by stride in a run
  utf8_rapido,           // characters: bytes passed by the quick UTF-8 test
  sem_continuacao,       // characters: blocks whose leads C0..FF open nothing
  sem_lider,             // characters: blocks with no byte C0..FF at all
  juncao_aritmetica,     // parts joined by arithmetic, with no byte read again
  swar_portatil,         // portable pair kernel: bytes scanned in 64-start blocks
  corrida_do_periodo,    // periodic words: bytes of runs counted by stride
  cadeias_em_fase,       // bordered words of a longer period: bytes of dense blocks by phase
  byte_repetido,         // words of one repeated byte: matches counted by block masks
  utf8_completo,         // characters: bytes passed by the quick test of every sequence
  palavra_completa,      // words of 9 to 16 bytes: matches the whole-word mask counts
  completa_deslizando,   // words of 9 to 16 bytes: bytes of dense stretches slid over whole
  repetido_em_faixas,    // words of one repeated byte: bytes of blocks counted eight at a time
  longa_deslizando,      // words of 17 to 32 bytes: bytes of dense stretches slid over whole
  so_ascii,              // characters: bytes of 256-byte stretches with no byte 80..FF
  texto_repetido,        // bordered words: bytes of text repeating two matches' gap, by arithmetic
  longa_por_corridas,    // words of 17 to 32 bytes mostly one run: bytes of dense stretches by
                         // doublings
  lider_permutado,       // characters: blocks whose leads one byte permute classified (VBMI)
  bloco_lembrado, // words of one repeated byte: bytes of groups of blocks counted as one kept
                  // before
  // words of 17 to 64 bytes: bytes of dense stretches whose blocks' one
  // candidate was compared with no branch
  longa_conferida,
  // bordered words of a longer period: bytes of dense blocks with no two
  // candidates a period apart, counted by a popcount
  cadeias_sem_elo,
  // bordered words of a longer period: bytes of dense blocks counted chain by
  // chain
  cadeias_com_elo,
  quantos
};

#if QUORVEX_RASTRO
#include <atomic>

namespace rastro {
inline std::atomic<uint64_t> contagens[unsigned(Atalho::quantos)];
inline uint64_t de(Atalho c) { return contagens[unsigned(c)].load(std::memory_order_relaxed); }
} // namespace rastro

#define QUORVEX_PASSOU(caminho, n)                                                                 \
  (::rastro::contagens[unsigned(caminho)].fetch_add(uint64_t(n), std::memory_order_relaxed))
// Whether this build keeps the counters (a test of a path skips without).
constexpr bool rastro_ligado = true;
#else
#define QUORVEX_PASSOU(caminho, n) ((void)0)
constexpr bool rastro_ligado = false;
#endif
