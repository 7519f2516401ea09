// Counts past 32 bits, end to end, on files many times larger than the
// address space the run is allowed: the file is counted as it streams by.
// Slow (gigabytes on disk), so these carry their own label.
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/statvfs.h>
#include <unistd.h>

#include "executor.h"

namespace {

// Some cases write their file to disk first: on a machine without room for
// it they skip instead of failing.
class Grandes : public ComDiretorio {
protected:
  bool cabe(uint64_t disco) {
    struct statvfs fs;
    const uint64_t livre = statvfs(dir.c_str(), &fs) == 0 ? uint64_t(fs.f_bavail) * fs.f_frsize : 0;
    return livre >= disco + (uint64_t(512) << 20);
  }
  // The run may have 256 MiB of address space, program and threads included.
  Opcoes limitado() {
    Opcoes o;
    if (!sob_lancador() && !sob_emulador())
      o.prefixo = {"prlimit", "--as=268435456"};
    return o;
  }
};

// The Linux program's memory is capped with prlimit; under a launcher or an
// emulator the cap would fall on it (qemu cannot even start under one), so
// there is none.
#define EXIGE(disco)                                                                               \
  if (!sob_lancador() && !sob_emulador() && !programa_disponivel("prlimit"))                       \
    GTEST_SKIP() << "needs prlimit (util-linux) on the PATH to cap the run's memory";              \
  if (!cabe(disco))                                                                                \
  GTEST_SKIP() << "needs " << ((disco) >> 20) << " MiB of free disk in " << dir

constexpr uint64_t gib = uint64_t(1) << 30;

TEST_F(Grandes, SparseFileWithTheEmptyWord) {
  // 4 GiB + 5 NUL bytes are 4294967301 characters: the result line shows the
  // count in full, the status its low bits.
  EXIGE(0);
  const int fd = open((dir / "esparso").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, off_t(4 * gib + 5)), 0);
  close(fd);
  confere_execucao(dir, {"esparso", ""}, junta(eco("esparso", ""), {resultado("4294967302", "")}),
                   4294967302ULL, limitado());
}

TEST_F(Grandes, MoreThanTwoToThe31OccurrencesOfOneByte) {
  EXIGE(2 * gib);
  {
    std::ofstream f(dir / "as", std::ios::binary);
    const std::string bloco(1 << 20, 'a');
    for (int i = 0; i < 2048; ++i)
      f << bloco;
    f << "aaaaa";
  }
  const Saidas s = executa(dir, {"as", "a"}, limitado());
  EXPECT_EQ(s.saida, "");
  EXPECT_TRUE(confere(s.erro, junta(eco("as", "a"), {resultado("2147483653", "a")}),
                      [](Para f) { return f == Para::erro; }));
  EXPECT_EQ(s.status, status_esperado(2147483653ULL));
}

} // namespace
