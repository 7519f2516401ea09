// The Windows host (x86-64, Windows 10 and later): the class whose members
// the files beside this one define, one concern each, and the helpers they
// share. Everything the tool hands the host is UTF-8 on our side and UTF-16
// on the host's; the conversions live here, so nothing above the seam ever
// sees a wide string.
//   nomes.cpp     UTF-16, full and native names, devices, pipes, path roots
//   processo.cpp  the command line, console and stream output, exit
//   arquivos.cpp  metadata, directory listing, opening and reading
//   erros.cpp     the system's error texts and their languages
//   fios.cpp      processors and threads
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "hospedeiro/hospedeiro.h"

class HospedeiroWindows final : public Hospedeiro {
public:
  std::vector<std::string> argumentos(int argc, char **argv) const override;
  void escreve(Fluxo fluxo, std::string_view texto) const override;

  Entrada consulta(std::string_view caminho) const override;
  bool lista(std::string_view caminho,
             const std::function<void(std::string_view)> &cada_nome) const override;
  std::size_t raiz(std::string_view caminho) const override;
  bool separador(char c) const override;
  Aberto abre(std::string_view caminho) const override;
  Lido le(const Aberto &arquivo, char *destino, std::size_t n, uint64_t posicao) const override;
  void fecha(const Aberto &arquivo) const override;
  std::string descreve_erro(uint32_t erro) const override;

  unsigned processadores() const override;
  void *inicia_fio(const std::function<void()> &tarefa) const override;
  void espera_fio(void *fio) const override;

protected:
  void encerra(int32_t status) const override;
};

// ---- nomes.cpp ----
// UTF-16 from the host to UTF-8 for the tool (a lone surrogate becomes
// U+FFFD), and back (each stray byte read as one U+FFFD).
std::string para_utf8(const wchar_t *w, std::size_t n);
std::wstring para_utf16(std::string_view s);
bool comeca_com(const std::wstring &s, const wchar_t *prefixo);
// ASCII letters only: the names compared with it are the host's fixed ones.
bool igual_sem_caixa(std::wstring_view a, std::wstring_view b);
// The host's full form of a name (GetFullPathNameW), or empty.
std::wstring forma_completa(const std::wstring &nome);
// The name handed to CreateFileW (\\?\ forms past MAX_PATH).
std::wstring nome_nativo(std::string_view caminho);
// False for a name the host cannot be handed (empty, or with a NUL).
bool nome_valido(std::string_view caminho);
bool e_dispositivo_nulo(const std::wstring &nome);
// A named pipe's name in the form WaitNamedPipeW takes, or empty.
std::wstring nome_de_pipe(const std::wstring &nome);
bool separa_componentes(char c);

// ---- processo.cpp ----
// Splits a command line the way CommandLineToArgvW does, without the
// program's own name.
std::vector<std::wstring> divide_linha_de_comando(const wchar_t *linha);
