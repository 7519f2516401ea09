// Counts past 32 bits, end to end. Slow (gigabytes on disk and in memory),
// so these carry their own label.
#include <fcntl.h>
#include <fstream>
#include <sys/statvfs.h>
#include <unistd.h>

#include "executor.h"

namespace {

// Memory the kernel says it can hand out now, in bytes (0 when unknown).
uint64_t memoria_disponivel() {
  std::ifstream f("/proc/meminfo");
  std::string chave;
  uint64_t kib = 0;
  while (f >> chave >> kib)
    if (chave == "MemAvailable:")
      return kib << 10;
    else
      f.ignore(1 << 10, '\n');
  return 0;
}

// The tool holds the whole file in memory, and some cases write it to disk
// first: on a machine without room for that they skip instead of failing.
class Grandes : public ComDiretorio {
protected:
  bool cabe(uint64_t memoria, uint64_t disco) {
    struct statvfs fs;
    const uint64_t livre = statvfs(dir.c_str(), &fs) == 0 ? uint64_t(fs.f_bavail) * fs.f_frsize : 0;
    const uint64_t folga = uint64_t(512) << 20;
    return memoria_disponivel() >= memoria + folga && livre >= disco + folga;
  }
};

#define EXIGE(memoria, disco)                                                                      \
  if (!cabe(memoria, disco))                                                                       \
  GTEST_SKIP() << "needs " << ((memoria) >> 20) << " MiB of free memory and " << ((disco) >> 20)  \
               << " MiB of free disk in " << dir

constexpr uint64_t gib = uint64_t(1) << 30;

TEST_F(Grandes, SparseFileWithTheEmptyWord) {
  // 4 GiB + 5 NUL bytes are 4294967301 characters: the result line shows the
  // count in full, the status its low bits.
  EXIGE(4 * gib, 0);
  const int fd = open((dir / "esparso").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, (off_t(1) << 32) + 5), 0);
  close(fd);
  confere_execucao(dir, {"esparso", ""}, junta(eco("esparso", ""), {resultado("4294967302", "")}),
                   4294967302ULL);
}

TEST_F(Grandes, MoreThanTwoToThe31OccurrencesOfOneByte) {
  EXIGE(2 * gib, 2 * gib);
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
