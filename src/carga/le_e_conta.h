// Reads a file and counts the word in it as its bytes stream by, the same
// way on every host: the host gives only the primitives of hospedeiro.h
// (open, read at an offset, threads), and this decides how they are used.
// The file is never held: a big one is cut into parts, which a few threads
// take in turn, each reading its part through one small buffer of its own
// and counting it as it arrives (partes.h). Parts are joined in file order
// as they finish, so only the parts between the next one to join and the
// furthest one taken are held, and their number is capped. All of the
// memory comes from the host; when it gives less, the count goes on with
// fewer threads or smaller buffers, and only when not even one buffer can be
// had does the read fail, as any read does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contador/partes.h"
#include "hospedeiro/hospedeiro.h"

// What failed; the loader's messages name it "open" or "read".
enum class Falha { nenhuma, abrir, ler };

// The count over the bytes read: all of them, or those before the failure.
// On failure `erro` is the host's error code.
struct Leitura {
  int64_t total = 0;
  uint64_t contados = 0; // how many bytes from the file's start the count covers
  Falha falha = Falha::nenhuma;
  uint32_t erro = 0;
};

// How a file is cut into parts. A file up to `limiar` bytes, or any file
// when the process may run on one processor only, is one part counted on the
// calling thread. Above it, `partes_por_processador` parts per processor (at
// most `maximo_partes`), none under `menor_parte`, each starting on a
// multiple of `alinhamento`; one thread per processor (at most
// `maximo_fios`, and fewer when their buffers and the parts they hold would
// pass `memoria_da_contagem`: long words cost more per part) takes them in turn. Tests
// make these small to cut tiny files.
struct Divisao {
  uint64_t limiar = uint64_t(16) << 20;
  uint64_t menor_parte = uint64_t(8) << 20;
  uint64_t alinhamento = uint64_t(64) << 10;
  unsigned partes_por_processador = 16;
  unsigned maximo_partes = 256;
  unsigned maximo_fios = 32;
  std::size_t buffer = tamanho_do_buffer;
  std::size_t alem = alem_da_cabeca; // see ContagemDeParte
  // What the threads' buffers and two parts in flight per thread may take
  // together; parts further ahead may take a quarter of it more.
  std::size_t memoria_da_contagem = std::size_t(8) << 20;
  // The smallest buffer a thread tries before it gives up its place.
  std::size_t menor_buffer = std::size_t(4) << 10;
};

// Opens `caminho` (a name the host can open as it is) and counts `palavra`
// in it. The count is always that of one run of bytes from the file's start
// without a gap: a part counts only if every part before it was read whole;
// a part that found the file ending early (it shrank) ends the run there,
// and a read that failed at offset X leaves the count of the bytes before X.
// When the host has no memory for even one buffer, the read fails with the
// host's "out of memory" code and the count of the parts joined before; so
// it does, counting nothing, for a word the host had no memory to prepare.
Leitura le_e_conta(const Hospedeiro &host, std::string_view caminho,
                   const PalavraPreparada &palavra, const Divisao &divisao = {});
