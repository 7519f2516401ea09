// Checks of the Windows platform layer that runs of the whole tool cannot
// reach: command lines no shell can type, error codes with no system text,
// inputs of unknown size. Cross-built with mingw-w64 and run under Wine; a
// plain table of checks, since GoogleTest is not built for mingw here.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plataforma.h"

namespace {

int aprovados = 0, reprovados = 0;

void confere(bool ok, const std::string &caso, const std::string &detalhe = "") {
  if (ok) {
    ++aprovados;
    return;
  }
  ++reprovados;
  std::printf("FAIL %s %s\n", caso.c_str(), detalhe.c_str());
}

std::string hex(const std::string &s) {
  std::string h;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    h += b;
  }
  return h;
}

std::wstring programa_atual() {
  wchar_t caminho[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, caminho, DWORD(std::size(caminho)));
  return std::wstring(caminho, n);
}

// Starts this program with `resto` after its name on the command line and
// returns what it printed: one line of hex per argument it received.
std::string executa_filho(const std::wstring &resto) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE leitura, escrita;
  if (!CreatePipe(&leitura, &escrita, &sa, 0))
    return "<no pipe>";
  SetHandleInformation(leitura, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = escrita;
  si.hStdError = escrita;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring linha = L"\"" + programa_atual() + L"\" --filho " + resto;
  PROCESS_INFORMATION pi;
  if (!CreateProcessW(nullptr, linha.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                      &pi)) {
    CloseHandle(leitura);
    CloseHandle(escrita);
    return "<no process>";
  }
  CloseHandle(escrita);
  std::string saida;
  char buf[4096];
  DWORD n;
  while (ReadFile(leitura, buf, sizeof buf, &n, nullptr) && n > 0)
    saida.append(buf, n);
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(leitura);
  return saida;
}

void argumentos() {
  struct Caso {
    const char *nome;
    std::wstring linha;
    std::vector<std::string> esperado;
  };
  const Caso casos[] = {
      {"plain", L"abc", {"abc"}},
      {"quoted with a space", L"\"com espaco\" x", {"com espaco", "x"}},
      {"two-byte and three-byte", L"ma\u00e7\u00e3 \u20ac", {"ma\xc3\xa7\xc3\xa3", "\xe2\x82\xac"}},
      {"surrogate pair", L"\xD83D\xDE00", {"\xf0\x9f\x98\x80"}},
      {"lone high surrogate",
       L"a\xD800"
       L"b",
       {"a\xef\xbf\xbd"
        "b"}},
      {"high surrogate at the end", L"a\xDBFF", {"a\xef\xbf\xbd"}},
      {"lone low surrogate", L"\xDC00z", {"\xef\xbf\xbdz"}},
      {"pair in the wrong order", L"\xDE00\xD83D", {"\xef\xbf\xbd\xef\xbf\xbd"}},
      {"no arguments", L"", {}},
  };
  for (const Caso &c : casos) {
    std::string esperado;
    for (const std::string &a : c.esperado)
      esperado += hex(a) + "\n";
    const std::string obtido = executa_filho(c.linha);
    confere(obtido == esperado, std::string("arguments: ") + c.nome,
            "expected\n" + esperado + "got\n" + obtido);
  }
}

void descricoes() {
  const std::string nao_achado = descreve_erro(ERROR_FILE_NOT_FOUND);
  confere(!nao_achado.empty() && nao_achado.rfind("winapi", 0) != 0,
          "system text for ERROR_FILE_NOT_FOUND", nao_achado);
  const char ultimo = nao_achado.empty() ? '\n' : nao_achado.back();
  confere(ultimo != '\n' && ultimo != '\r' && ultimo != ' ', "no line break at the end",
          hex(nao_achado));
  // Codes with the customer bit set are never the system's own.
  confere(descreve_erro(0x2000ABCD) == "winapi error #536914893", "code without system text",
          descreve_erro(0x2000ABCD));
  confere(descreve_erro(0xFFFFFFFF) == "winapi error #4294967295", "largest code",
          descreve_erro(0xFFFFFFFF));
}

std::wstring pasta_temporaria() {
  wchar_t base[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, base);
  std::wstring dir =
      std::wstring(base) + L"quorvex-plataforma-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

std::string utf8(const std::wstring &w) {
  std::string s;
  for (wchar_t c : w)
    s += char(c); // the temporary paths used here are ASCII
  return s;
}

void grava(const std::wstring &caminho, const std::string &conteudo) {
  HANDLE h = CreateFileW(caminho.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n;
  WriteFile(h, conteudo.data(), DWORD(conteudo.size()), &n, nullptr);
  CloseHandle(h);
}

void entradas(const std::wstring &dir) {
  grava(dir + L"\\arquivo.txt", "x");
  CreateDirectoryW((dir + L"\\pasta").c_str(), nullptr);
  struct Caso {
    const char *nome;
    std::string caminho;
    Entrada esperada;
  };
  const std::string d = utf8(dir);
  const Caso casos[] = {
      {"file", d + "\\arquivo.txt", Entrada::outra},
      {"file, other case", d + "\\ARQUIVO.TXT", Entrada::outra},
      {"directory", d + "\\pasta", Entrada::diretorio},
      {"directory with a trailing slash", d + "\\pasta\\", Entrada::diretorio},
      {"missing", d + "\\nada.txt", Entrada::inexistente},
      {"missing directory on the way", d + "\\nada\\arquivo.txt", Entrada::inexistente},
      {"empty name", "", Entrada::inexistente},
      {"embedded NUL", d + std::string("\\arquivo.txt\0x", 14), Entrada::inexistente},
      {"wildcard", d + "\\*.txt", Entrada::inexistente},
  };
  for (const Caso &c : casos)
    confere(consulta_entrada(c.caminho) == c.esperada, std::string("entry: ") + c.nome);
}

// The parts of a path the case-insensitive lookup keeps as written.
void raizes() {
  struct Caso {
    const char *caminho;
    std::size_t raiz;
  };
  const Caso casos[] = {
      {"A.TXT", 0},
      {"\\PASTA\\A.TXT", 0},
      {"/PASTA/A.TXT", 0},
      {"C:A.TXT", 2},
      {"C:\\A.TXT", 2},
      {"\\\\SERVIDOR\\DADOS\\A.TXT", 16},
      {"//SERVIDOR/DADOS", 16},
      {"\\\\?\\C:\\A.TXT", 6},
      {"\\\\?\\UNC\\SERVIDOR\\DADOS\\A.TXT", 22},
      {"\\\\.\\PIPE\\X", 8},
      {"1:\\A.TXT", 0},
  };
  for (const Caso &c : casos)
    confere(comprimento_da_raiz(c.caminho) == c.raiz, std::string("root: ") + c.caminho,
            std::to_string(comprimento_da_raiz(c.caminho)));
  confere(separa_componentes('\\') && separa_componentes('/') && !separa_componentes(':'),
          "separators");
}

// Listing gives the names as UTF-8, without "." and "..", also from the
// drive-relative and long forms.
void listagem(const std::wstring &dir) {
  const std::wstring sub = dir + L"\\lista";
  CreateDirectoryW(sub.c_str(), nullptr);
  grava(sub + L"\\s\u0131nav.txt", "x");
  grava(sub + L"\\\U0001F600.txt", "x");
  CreateDirectoryW((sub + L"\\Pasta").c_str(), nullptr);
  const std::string esperado = "Pasta|s\xc4\xb1nav.txt|\xf0\x9f\x98\x80.txt|";
  for (const std::string &forma : {utf8(sub), utf8(sub) + "\\", "\\\\?\\" + utf8(sub)}) {
    std::vector<std::string> nomes;
    const bool ok = lista_diretorio(forma, [&](std::string_view n) { nomes.emplace_back(n); });
    std::sort(nomes.begin(), nomes.end());
    std::string obtido;
    for (const std::string &n : nomes)
      obtido += n + "|";
    confere(ok && obtido == esperado, "list: " + forma, hex(obtido));
  }
  confere(!lista_diretorio(utf8(dir) + "\\nada", [](std::string_view) {}), "list: missing");
  confere(consulta_entrada(utf8(sub) + "\\Pasta\\x\\y") == Entrada::inexistente,
          "entry: missing folder on the way");
  DeleteFileW((sub + L"\\s\u0131nav.txt").c_str());
  DeleteFileW((sub + L"\\\U0001F600.txt").c_str());
  RemoveDirectoryW((sub + L"\\Pasta").c_str());
  RemoveDirectoryW(sub.c_str());
}

void leituras(const std::wstring &dir) {
  const std::string d = utf8(dir);
  std::string grande(300001, '\0');
  for (std::size_t i = 0; i < grande.size(); ++i)
    grande[i] = char('a' + i % 23);
  grava(dir + L"\\grande.txt", grande);
  grava(dir + L"\\vazio.txt", "");
  CreateDirectoryW((dir + L"\\pasta2").c_str(), nullptr);

  Leitura r = le_arquivo_inteiro(d + "\\grande.txt");
  confere(!r.operacao && r.bytes.vista() == grande, "read: whole file of known size");
  r = le_arquivo_inteiro(d + "\\vazio.txt");
  confere(!r.operacao && r.bytes.tamanho() == 0, "read: empty file");

  struct Falha {
    const char *nome;
    std::string caminho;
    DWORD erro;
  };
  const Falha falhas[] = {
      {"missing file", d + "\\nada.txt", ERROR_FILE_NOT_FOUND},
      {"missing directory", d + "\\nada\\x.txt", ERROR_PATH_NOT_FOUND},
      {"directory", d + "\\pasta2", ERROR_ACCESS_DENIED},
      {"embedded NUL", d + std::string("\\grande.txt\0", 12), ERROR_INVALID_NAME},
  };
  for (const Falha &f : falhas) {
    r = le_arquivo_inteiro(f.caminho);
    confere(r.operacao && std::strcmp(r.operacao, "open") == 0 && r.erro == f.erro &&
                r.bytes.tamanho() == 0,
            std::string("read: ") + f.nome,
            "got " + std::string(r.operacao ? r.operacao : "success") + " " +
                std::to_string(r.erro));
  }

  // Moving a block hands its pages over; the source is left empty.
  r = le_arquivo_inteiro(d + "\\grande.txt");
  Bloco movido = std::move(r.bytes);
  confere(movido.vista() == grande && r.bytes.tamanho() == 0 && r.bytes.dados_ == nullptr,
          "block: move construction");
  Bloco outro;
  outro = std::move(movido);
  confere(outro.vista() == grande && movido.dados_ == nullptr, "block: move assignment");
}

// A named pipe has no size: the read must grow its block and take the
// writer's going away as the end of the input.
struct Escritor {
  HANDLE pipe;
  std::string conteudo;
};

DWORD WINAPI escreve_no_pipe(void *p) {
  auto *e = static_cast<Escritor *>(p);
  ConnectNamedPipe(e->pipe, nullptr);
  std::size_t feito = 0;
  while (feito < e->conteudo.size()) {
    DWORD n = 0;
    const DWORD pedaco = DWORD(std::min<std::size_t>(e->conteudo.size() - feito, 7000));
    if (!WriteFile(e->pipe, e->conteudo.data() + feito, pedaco, &n, nullptr))
      break;
    feito += n;
  }
  FlushFileBuffers(e->pipe);
  CloseHandle(e->pipe);
  return 0;
}

void pipe_sem_tamanho() {
  const std::wstring nome = L"\\\\.\\pipe\\quorvex-teste-" + std::to_wstring(GetCurrentProcessId());
  Escritor e;
  e.conteudo.resize(200000);
  for (std::size_t i = 0; i < e.conteudo.size(); ++i)
    e.conteudo[i] = char(i * 7);
  e.pipe = CreateNamedPipeW(nome.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                            65536, 65536, 0, nullptr);
  if (e.pipe == INVALID_HANDLE_VALUE) {
    confere(false, "pipe: create");
    return;
  }
  HANDLE fio = CreateThread(nullptr, 0, escreve_no_pipe, &e, 0, nullptr);
  const Leitura r = le_arquivo_inteiro(utf8(nome));
  WaitForSingleObject(fio, 10000);
  CloseHandle(fio);
  confere(!r.operacao && r.bytes.vista() == e.conteudo, "pipe: read to the writer's end",
          std::to_string(r.bytes.tamanho()) + " bytes, " +
              (r.operacao ? r.operacao : "no failure"));
}

void remove_arvore(const std::wstring &dir) {
  for (const wchar_t *f : {L"arquivo.txt", L"grande.txt", L"vazio.txt"})
    DeleteFileW((dir + L"\\" + f).c_str());
  for (const wchar_t *p : {L"pasta", L"pasta2"})
    RemoveDirectoryW((dir + L"\\" + p).c_str());
  RemoveDirectoryW(dir.c_str());
}

} // namespace

int main(int argc, char **argv) {
  if (argc > 1 && std::strcmp(argv[1], "--filho") == 0) {
    std::vector<std::string> args = pega_argumentos(argc, argv);
    std::string saida;
    for (std::size_t i = 1; i < args.size(); ++i)
      saida += hex(args[i]) + "\n";
    escreve(Fluxo::saida, saida);
    termina(0);
  }
  argumentos();
  descricoes();
  const std::wstring dir = pasta_temporaria();
  entradas(dir);
  raizes();
  listagem(dir);
  leituras(dir);
  remove_arvore(dir);
  pipe_sem_tamanho();
  std::printf("%d passed, %d failed\n", aprovados, reprovados);
  return reprovados == 0 ? 0 : 1;
}
