// Reads a whole file into memory, the same way on every host: the host gives
// only the primitives of plataforma.h (open, read at an offset, reserve and
// grow memory, threads), and this decides how they are used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "plataforma.h"

// What failed; the loader's messages name it "open" or "read".
enum class Falha { nenhuma, abrir, ler };

// On failure `erro` is the host's error code and `bytes` holds what was read
// before it without a gap.
struct Leitura {
  Bloco bytes;
  Falha falha = Falha::nenhuma;
  uint32_t erro = 0;
};

// Called by the thread that read a part, as soon as the part is complete,
// with its bytes and their offset in the file. Only parts read whole and
// without error are reported, in no set order and possibly at the same time
// from several threads; the view is valid during the call only. A file that
// changes while read may end shorter or longer than the parts reported:
// whatever the caller was not told about, it works out from the result.
using AoLerParte = std::function<void(std::string_view parte, std::size_t inicio)>;

Leitura le_arquivo_inteiro(std::string_view caminho, const AoLerParte &ao_ler_parte = {});

// How a file of `tamanho` bytes is cut into the parts read at once. A file up
// to limiar_paralelo is one part; above it, one part per processor (at least
// two), none under menor_parte, each starting on a 2 MiB boundary.
struct Parte {
  std::size_t inicio, fim;
};
std::vector<Parte> planeja_partes(std::size_t tamanho, unsigned processadores);

// What one part's read came to: the bytes read from its start, and the error
// that stopped it, or 0.
struct Trecho {
  std::size_t lidos = 0;
  uint32_t erro = 0;
};
// How far the parts' content runs from the start without a gap, and the
// first error on the way. A part that came up short without an error means
// the file shrank: the parts after it are dropped, since what they read now
// lies past its end.
struct Juncao {
  std::size_t continuo = 0;
  uint32_t erro = 0;
};
Juncao junta_trechos(const std::vector<Parte> &partes, const std::vector<Trecho> &trechos);

inline constexpr std::size_t limiar_paralelo = std::size_t(64) << 20;
inline constexpr std::size_t menor_parte = std::size_t(32) << 20;
inline constexpr std::size_t alinhamento_das_partes = std::size_t(2) << 20;
