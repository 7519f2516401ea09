// Runs the built program the way a user or a script would, and describes
// what it must write, for the end-to-end tables.
//
// QUORVEX_EXE names the program (default: the one built beside the tests);
// QUORVEX_LANCADOR is a launcher prefix such as "wine". Under a launcher the
// host's error sentences are the other system's, so they are compared by form.
// QUORVEX_EMULADOR is an emulator prefix such as "qemu-aarch64" that runs a
// program built for another processor of the same system (default: the
// emulator the tests themselves were built to run under, if any); the run
// is then judged as a native one, as it is when QUORVEX_LANCADOR is qemu-user.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

std::string programa();
std::vector<std::string> lancador();
bool sob_lancador();
std::vector<std::string> emulador();
bool sob_emulador();

// Whether a program the tests run (prlimit, bash) is on the PATH.
bool programa_disponivel(const std::string &nome);
// Whether this process may drop to nobody (uid and gid 65534), as a run
// with Opcoes::como_nobody does.
bool pode_rodar_como_nobody();

// ---- What the tool writes -------------------------------------------------

enum class Para { erro, saida };
struct Segmento {
  Para fluxo;
  std::string texto;
  // A host error sentence: under a launcher only its form is checked.
  bool falha_do_host = false;
};
using Roteiro = std::vector<Segmento>;

extern const std::string banner;
Roteiro erro_argumentos();
Roteiro eco(const std::string &arquivo, const std::string &palavra);
Segmento nao_encontrado(const std::string &caminho);
Segmento falha(const char *operacao, const std::string &caminho, int erro);
Segmento resultado(const std::string &contagem, const std::string &palavra);
Roteiro junta(Roteiro a, const Roteiro &b);
// A run that finds the file: banner, echo, result.
Roteiro achou(const std::string &arquivo, const std::string &palavra, const std::string &n);

// ---- Running the program -------------------------------------------------

// Where a stream of the tool goes.
enum class Destino { pipe, fechado, cheio, leitor_foi_embora };

struct Opcoes {
  std::vector<std::string> prefixo; // e.g. a resource limit, before the launcher
  bool como_nobody = false;         // drop root's rights for the run
  bool juntar = false;              // both streams on one pipe
  Destino erro = Destino::pipe;
  Destino saida = Destino::pipe;
};

struct Saidas {
  std::string erro, saida;
  int status = -1; // exit status, or 1000 + signal number
};

// The status a POSIX parent sees for a count: its low 8 bits. Wine turns a
// non-zero code whose low 8 bits are zero into 1, so that it still reads as
// a failure.
int status_esperado(uint64_t contagem);

Saidas executa(const fs::path &dir, const std::vector<std::string> &args,
               const Opcoes &opcoes = {});

// Compares what came out with the expected segments of the selected streams,
// in order.
::testing::AssertionResult confere(const std::string &obtido, const Roteiro &roteiro,
                                   std::function<bool(Para)> inclui);

// Checks a run both with separate streams and with both on one pipe.
void confere_execucao(const fs::path &dir, const std::vector<std::string> &args,
                      const Roteiro &esperado, uint64_t contagem, Opcoes opcoes = {});

// A fresh directory per test, in the system's temporary directory.
class ComDiretorio : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  fs::path dir;
};
