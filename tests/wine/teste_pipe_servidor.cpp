// The Windows program reading a named pipe, served here in each of the ways
// a server ends a conversation. A server that wants the client to have all
// its data before it moves on waits for the client to read it
// (FlushFileBuffers) and then disconnects it (DisconnectNamedPipe): the
// client's next read fails with ERROR_PIPE_NOT_CONNECTED, which for the
// client is the end of the input, as the writer closing its end is.
//
//   teste_pipe_servidor.exe QUORVEX_EXE
//
// Each case creates a pipe, starts the tool on it, serves one connection and
// checks the tool's streams and status. Cross-built with mingw-w64 and run
// under Wine.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "confere.h"

namespace {

std::wstring largo(const std::string &s) { // the names used here are ASCII
  return std::wstring(s.begin(), s.end());
}

std::string le_tudo(const std::wstring &caminho) {
  std::string s;
  HANDLE h = CreateFileW(caminho.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return s;
  char buf[4096];
  DWORD n;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
    s.append(buf, n);
  CloseHandle(h);
  return s;
}

// A file the child inherits as one of its streams.
HANDLE arquivo_herdado(const std::wstring &caminho) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(caminho.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, &sa,
                     CREATE_ALWAYS, 0, nullptr);
}

// Waits for an overlapped request on the pipe, or for the child to end
// first, which would mean it gave up on the pipe.
bool espera_pedido(HANDLE pipe, OVERLAPPED &o, HANDLE filho, DWORD *feito = nullptr) {
  const HANDLE objetos[] = {o.hEvent, filho};
  if (WaitForMultipleObjects(2, objetos, FALSE, 60000) != WAIT_OBJECT_0)
    return false;
  DWORD n = 0;
  const bool ok = GetOverlappedResult(pipe, &o, &n, FALSE);
  if (feito)
    *feito = n;
  return ok;
}

enum class Fim { desconecta, fecha };

struct Caso {
  const char *nome;
  std::string conteudo;
  Fim fim;
  long esperado; // occurrences of "melancia"
};

struct Resultado {
  std::string saida, erro, falha;
  DWORD status = 0;
};

Resultado serve(const std::wstring &quorvex, const std::wstring &nome, const Caso &c,
                const std::wstring &pasta) {
  Resultado r;
  const HANDLE pipe = CreateNamedPipeW(nome.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_OVERLAPPED,
                                       PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  if (pipe == INVALID_HANDLE_VALUE) {
    r.falha = "cannot create the pipe";
    return r;
  }
  OVERLAPPED o{};
  o.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!ConnectNamedPipe(pipe, &o) && GetLastError() == ERROR_PIPE_CONNECTED)
    SetEvent(o.hEvent);

  const std::wstring arq_saida = pasta + L"\\saida.txt", arq_erro = pasta + L"\\erro.txt";
  const HANDLE saida = arquivo_herdado(arq_saida), erro = arquivo_herdado(arq_erro);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = saida;
  si.hStdError = erro;
  std::wstring linha = L"\"" + quorvex + L"\" " + nome + L" melancia";
  PROCESS_INFORMATION pi{};
  const bool iniciado =
      CreateProcessW(nullptr, linha.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  CloseHandle(saida);
  CloseHandle(erro);
  if (!iniciado) {
    r.falha = "cannot start the tool";
  } else if (!espera_pedido(pipe, o, pi.hProcess)) {
    r.falha = "the tool never connected";
  } else {
    std::size_t feito = 0;
    while (r.falha.empty() && feito < c.conteudo.size()) {
      ResetEvent(o.hEvent);
      DWORD n = 0;
      const DWORD pedaco = DWORD(std::min<std::size_t>(c.conteudo.size() - feito, 7000));
      if (!WriteFile(pipe, c.conteudo.data() + feito, pedaco, nullptr, &o) &&
          GetLastError() != ERROR_IO_PENDING)
        r.falha = "write failed";
      else if (!espera_pedido(pipe, o, pi.hProcess, &n))
        r.falha = "write never finished";
      feito += n;
    }
    if (c.fim == Fim::desconecta) {
      // Returns once the client has read everything written.
      FlushFileBuffers(pipe);
      DisconnectNamedPipe(pipe);
    }
  }
  CloseHandle(pipe);
  CloseHandle(o.hEvent);
  if (iniciado) {
    if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
      TerminateProcess(pi.hProcess, 1000);
      r.falha = "the tool did not end";
    }
    GetExitCodeProcess(pi.hProcess, &r.status);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  r.saida = le_tudo(arq_saida);
  r.erro = le_tudo(arq_erro);
  DeleteFileW(arq_saida.c_str());
  DeleteFileW(arq_erro.c_str());
  return r;
}

std::string repete(const std::string &s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i)
    r += s;
  return r;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::printf("usage: teste_pipe_servidor.exe QUORVEX_EXE\n");
    return 2;
  }
  const std::wstring quorvex = largo(argv[1]);
  wchar_t temporaria[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temporaria);
  const std::wstring pasta =
      std::wstring(temporaria) + L"quorvex-pipe-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(pasta.c_str(), nullptr);

  const Caso casos[] = {
      {"flush and disconnect after data", "melancia abacaxi melancia", Fim::desconecta, 2},
      {"flush and disconnect after more than the pipe holds", repete("melancia ", 30000),
       Fim::desconecta, 30000},
      {"disconnect before writing anything", "", Fim::desconecta, 0},
      {"close after data", "melancia abacaxi melancia", Fim::fecha, 2},
      {"close before writing anything", "", Fim::fecha, 0},
  };
  int i = 0;
  for (const Caso &c : casos) {
    const std::wstring nome = L"\\\\.\\pipe\\quorvex-servidor-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(i++);
    const Resultado r = serve(quorvex, nome, c, pasta);
    const std::string resultado =
        "Encontrada(s) " + std::to_string(c.esperado) + " ocorrencia(s) de melancia";
    const std::string detalhe = r.falha + "; status " + std::to_string(r.status) + "; stdout '" +
                                r.saida + "'; stderr '" + r.erro + "'";
    confere(r.falha.empty() && r.saida.empty() && r.erro.find(resultado) != std::string::npos &&
                r.status == DWORD(c.esperado),
            c.nome, detalhe);
  }
  RemoveDirectoryW(pasta.c_str());
  return termina_conferencia();
}
