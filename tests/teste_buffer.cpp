// The reading buffer on its own: after each read, the slice handed to the
// count is the kept bytes and the new ones; after each roll, exactly the
// last bytes asked for are at the front and the next read goes right after
// them; the room is the same at every read and never reaches past the
// memory bytes_para asked for. A model string follows what the buffer
// should hold; bytes on either side of the buffer's memory must stay as
// they were.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "carga/buffer_de_leitura.h"
#include "comum.h"

namespace {

using ::PrintTo;

struct Passo {
  std::string lido;     // what the read brings (at most the room)
  std::size_t fica;     // then keeps the last `fica` bytes of kept + read
  bool esvazia = false; // a new part starts before this read
};

struct Caso {
  std::string nome;
  std::size_t capacidade;
  std::size_t guardar; // the most a roll keeps
  std::size_t sala;    // the room every read is offered
  std::vector<Passo> passos;
};

class Buffer : public testing::TestWithParam<Caso> {};

TEST_P(Buffer, HandsOverKeptAndReadBytesAndKeepsTheTail) {
  const Caso &c = GetParam();
  const std::size_t tamanho = BufferDeLeitura::bytes_para(c.capacidade, c.guardar);
  constexpr std::size_t margem = 32;
  constexpr char marca = '#';
  std::vector<char> memoria(margem + tamanho + margem, marca);
  char *const inicio = memoria.data() + margem;
  BufferDeLeitura b(inicio, c.capacidade);
  std::string guardados; // the model
  for (std::size_t i = 0; i < c.passos.size(); ++i) {
    const Passo &p = c.passos[i];
    SCOPED_TRACE("step " + std::to_string(i));
    if (p.esvazia) {
      b.esvazia();
      guardados.clear();
    }
    ASSERT_EQ(b.cabe(), c.sala);
    ASSERT_LE(p.lido.size(), b.cabe()) << "the table asks for more than the room";
    // The next read goes right after the kept bytes, and its room fits in
    // what bytes_para asked for.
    ASSERT_EQ(b.livre(), inicio + guardados.size());
    ASSERT_LE(b.livre() + b.cabe(), inicio + tamanho);
    std::memcpy(b.livre(), p.lido.data(), p.lido.size());
    const std::string visto = guardados + p.lido;
    const std::string_view fatia = b.enche(p.lido.size());
    EXPECT_EQ(fatia.data(), inicio);
    EXPECT_EQ(fatia, visto);
    ASSERT_LE(p.fica, std::min(visto.size(), c.guardar)) << "the table keeps more than it may";
    b.rola(p.fica);
    guardados = visto.substr(visto.size() - p.fica);
    EXPECT_EQ(b.guardados().data(), inicio);
    EXPECT_EQ(b.guardados(), guardados);
    EXPECT_EQ(std::count(memoria.begin(), memoria.begin() + margem, marca), margem);
    EXPECT_EQ(std::count(memoria.end() - margem, memoria.end(), marca), margem);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, Buffer,
    testing::Values(
        Caso{
            "ShortReadsKeepingNothing", 8, 0, 8, {{"abc", 0}, {"de", 0}, {"fghijkl", 0}, {"m", 0}}},
        Caso{"KeepsTheLastBytesOfEachRead",
             6,
             3,
             6,
             {{"abcdef", 3}, {"gh", 3}, {"i", 2}, {"jklmno", 3}}},
        // Kept bytes that outlast several reads, up to the fullest the
        // buffer gets: all it may keep and a whole room after them.
        Caso{"KeptBytesSpanSeveralReads",
             2,
             7,
             2,
             {{"ab", 2}, {"cd", 4}, {"e", 5}, {"fg", 7}, {"hi", 7}, {"jk", 7}}},
        Caso{"RollOfNothingAfterKeeping", 4, 4, 4, {{"abcd", 4}, {"ef", 0}, {"gh", 2}, {"ij", 0}}},
        Caso{"RollOfEverything", 3, 6, 3, {{"abc", 3}, {"de", 5}, {"f", 6}, {"ghi", 6}}},
        Caso{"RoomOfNoneReadsOneByteAtATime", 0, 2, 1, {{"a", 1}, {"b", 2}, {"c", 2}, {"d", 0}}},
        Caso{"EmptiedForTheNextPart",
             4,
             3,
             4,
             {{"abcd", 3}, {"wxyz", 1, true}, {"pq", 3}, {"rs", 2, true}}}),
    nome_do_caso<Caso>);

// The size asked for: the room (one byte at least) plus what may be kept,
// or the largest size where that sum would not fit in one.
struct CasoTamanho {
  std::string nome;
  std::size_t capacidade;
  std::size_t guardar;
  std::size_t bytes;
};

class BufferTamanho : public testing::TestWithParam<CasoTamanho> {};

TEST_P(BufferTamanho, RoomAndKeptOrTheLargestSize) {
  const CasoTamanho &c = GetParam();
  EXPECT_EQ(BufferDeLeitura::bytes_para(c.capacidade, c.guardar), c.bytes);
}

constexpr std::size_t maximo = SIZE_MAX;

INSTANTIATE_TEST_SUITE_P(Tabela, BufferTamanho,
                         testing::Values(CasoTamanho{"RoomAndKept", 4096, 10, 4106},
                                         CasoTamanho{"RoomOfNoneIsOneByte", 0, 0, 1},
                                         CasoTamanho{"RoomOfNoneKeepingSome", 0, 7, 8},
                                         CasoTamanho{"FitsExactly", maximo - 5, 5, maximo},
                                         CasoTamanho{"OneByteTooMany", maximo - 5, 6, maximo},
                                         CasoTamanho{"HugeRoom", maximo, 1, maximo},
                                         CasoTamanho{"HugeKept", 1, maximo, maximo},
                                         CasoTamanho{"RoomOfNoneHugeKept", 0, maximo, maximo},
                                         CasoTamanho{"BothHuge", maximo, maximo, maximo}),
                         nome_do_caso<CasoTamanho>);

} // namespace
