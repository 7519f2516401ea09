// Counts past 32 bits, end to end. Slow (gigabytes on disk and in memory),
// so these carry their own label.
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include "executor.h"

namespace {

using Grandes = ComDiretorio;

TEST_F(Grandes, SparseFileWithTheEmptyWord) {
  // 4 GiB + 5 NUL bytes are 4294967301 characters: the result line shows the
  // count in full, the status its low bits.
  const int fd = open((dir / "esparso").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, (off_t(1) << 32) + 5), 0);
  close(fd);
  confere_execucao(dir, {"esparso", ""}, junta(eco("esparso", ""), {resultado("4294967302", "")}),
                   4294967302ULL);
}

TEST_F(Grandes, MoreThanTwoToThe31OccurrencesOfOneByte) {
  {
    std::ofstream f(dir / "as", std::ios::binary);
    const std::string bloco(1 << 20, 'a');
    for (int i = 0; i < 2048; ++i)
      f << bloco;
    f << "aaaaa";
  }
  const Saidas s = executa(dir, {"as", "a"});
  EXPECT_TRUE(confere(s.erro, junta(eco("as", "a"), {resultado("2147483653", "a")}),
                      [](Para f) { return f == Para::erro; }));
  EXPECT_EQ(s.status, status_esperado(2147483653ULL));
}

} // namespace
