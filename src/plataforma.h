// The few operating-system operations the tool needs. Everything above this
// header is host-neutral; each host (POSIX, Windows) implements it in one file.
// The run itself uses the process operations at the top; the lookup and the
// loader reach the rest only through the Hospedeiro interface (hospedeiro.h),
// whose native implementation forwards here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "hospedeiro.h"

// ---- The process ----------------------------------------------------------

// The command-line arguments as the host splits them, without the program's
// own name, each as UTF-8 bytes. Also sets up the process for the run (for
// example, a closed pipe must not kill it): call it before anything else.
std::vector<std::string> pega_argumentos(int argc, char **argv);

enum class Fluxo { saida, erro };

// One unbuffered write of `texto`, so that texts on both streams reach a
// shared console in program order. Failures are ignored.
void escreve(Fluxo fluxo, std::string_view texto);

// Ends the process with a 32-bit status (a POSIX parent sees the low 8 bits).
[[noreturn]] void termina(int32_t status);

// ---- The native host's primitives (see Hospedeiro for each) ---------------
// What each host does that a caller may notice:
// - Windows: a character device other than NUL (a console, COM1, AUX...)
//   opens as `recusado` with ERROR_NOT_SUPPORTED, since reading it would wait
//   for input that may never come; NUL opens as `vazio`; a named pipe is only
//   asked for with WaitNamedPipeW by the metadata query, so that a
//   one-instance server's single connection is the read's.

Entrada consulta_entrada(std::string_view caminho);
bool lista_diretorio(std::string_view caminho,
                     const std::function<void(std::string_view)> &cada_nome);
std::size_t comprimento_da_raiz(std::string_view caminho);
bool separa_componentes(char c);

Aberto abre_arquivo(std::string_view caminho);
Lido le_arquivo(const Aberto &arquivo, char *destino, std::size_t n, uint64_t posicao);
void fecha_arquivo(const Aberto &arquivo);

unsigned nucleos();
void *inicia_fio(const std::function<void()> &tarefa);
void espera_fio(void *fio);

std::string descreve_erro(uint32_t erro);
