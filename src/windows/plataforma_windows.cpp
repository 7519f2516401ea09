// The platform seam on Windows (x86-64, Windows 10 and later). Everything the
// tool hands the host is UTF-8 on our side and UTF-16 on the host's side; the
// conversions live here so the code above the seam never sees a wide string.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "plataforma.h"
#include "windows/plataforma_windows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "utf8.h"

namespace {

constexpr DWORD maior_escrita = DWORD(1) << 30;
constexpr char32_t substituto = 0xFFFD;

// UTF-16 from the host to UTF-8 for the tool. A surrogate without its partner
// cannot be represented in UTF-8 and becomes U+FFFD.
std::string para_utf8(const wchar_t *w, std::size_t n) {
  std::string s;
  s.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = char16_t(w[i]);
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < n && char16_t(w[i + 1]) >= 0xDC00 && char16_t(w[i + 1]) <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (char16_t(w[i + 1]) - 0xDC00);
        ++i;
      } else {
        c = substituto;
      }
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      c = substituto;
    }
    codifica_utf8(s, c);
  }
  return s;
}

// UTF-8 from the tool to UTF-16 for the host, each stray byte read as one
// U+FFFD, the same reading every text routine of the tool uses.
std::wstring para_utf16(std::string_view s) {
  std::wstring w;
  w.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const Caractere c = decodifica_utf8(s, i);
    if (c.codigo >= 0x10000) {
      w += wchar_t(0xD800 + ((c.codigo - 0x10000) >> 10));
      w += wchar_t(0xDC00 + ((c.codigo - 0x10000) & 0x3FF));
    } else {
      w += wchar_t(c.codigo);
    }
    i += c.comprimento;
  }
  return w;
}

bool comeca_com(const std::wstring &s, const wchar_t *prefixo) {
  return s.compare(0, std::wcslen(prefixo), prefixo) == 0;
}

// The host's full form of a name, in which a reserved device name anywhere
// (NUL, COM1, AUX.TXT, C:\dir\nul) already reads \\.\NUL, \\.\COM1, ...
// Empty when the host cannot make it.
std::wstring forma_completa(const std::wstring &nome) {
  DWORD n = GetFullPathNameW(nome.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return {};
  std::wstring completo(n, L'\0');
  n = GetFullPathNameW(nome.c_str(), DWORD(completo.size()), completo.data(), nullptr);
  if (n == 0 || n >= completo.size())
    return {};
  completo.resize(n);
  return completo;
}

// The name handed to CreateFileW. Short paths go as written, so the host
// applies its usual rules to them. A path whose full form reaches MAX_PATH
// would be refused that way; its full form (from GetFullPathNameW, which
// already did the normalisation the \\?\ prefix turns off) is passed in the
// \\?\ or \\?\UNC\ form instead, which lifts the limit.
std::wstring nome_nativo(std::string_view caminho) {
  std::wstring w = para_utf16(caminho);
  if (comeca_com(w, L"\\\\?\\") || comeca_com(w, L"\\\\.\\"))
    return w;
  const std::wstring completo = forma_completa(w);
  if (completo.empty() || completo.size() < MAX_PATH)
    return w;
  if (comeca_com(completo, L"\\\\.\\") || comeca_com(completo, L"\\\\?\\"))
    return completo;
  if (comeca_com(completo, L"\\\\"))
    return L"\\\\?\\UNC\\" + completo.substr(2);
  return L"\\\\?\\" + completo;
}

// A NUL inside the name would silently cut it short at the host.
bool nome_valido(std::string_view caminho) {
  return !caminho.empty() && caminho.find('\0') == std::string_view::npos;
}

class Alca {
public:
  explicit Alca(HANDLE h) : h_(h) {}
  Alca(const Alca &) = delete;
  Alca &operator=(const Alca &) = delete;
  ~Alca() {
    if (valida())
      CloseHandle(h_);
  }
  bool valida() const { return h_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return h_; }

private:
  HANDLE h_;
};

constexpr DWORD compartilhamento = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Removes the line break FormatMessageW ends its texts with, and any spaces
// after it; a space before the break belongs to the text.
void apara_quebra_final(std::wstring &s) {
  for (;;) {
    std::size_t fim = s.size();
    while (fim > 0 && s[fim - 1] == L' ')
      --fim;
    if (fim == 0 || (s[fim - 1] != L'\r' && s[fim - 1] != L'\n'))
      return;
    while (fim > 0 && (s[fim - 1] == L'\r' || s[fim - 1] == L'\n'))
      --fim;
    s.resize(fim);
  }
}

// ASCII letters only: the names compared here are the host's fixed ones.
bool igual_sem_caixa(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'a' && x <= L'z')
      x = wchar_t(x - L'a' + L'A');
    if (y >= L'a' && y <= L'z')
      y = wchar_t(y - L'a' + L'A');
    if (x != y)
      return false;
  }
  return true;
}

bool e_dispositivo_nulo(const std::wstring &nome) {
  std::wstring completo = forma_completa(nome);
  if (completo.empty())
    completo = nome;
  return igual_sem_caixa(completo, L"\\\\.\\NUL") || igual_sem_caixa(completo, L"\\\\?\\NUL");
}

// A named pipe's name (\\.\pipe\x, \\server\pipe\x, \\?\pipe\x) in the
// form WaitNamedPipeW takes, or nothing for any other name.
std::wstring nome_de_pipe(const std::wstring &nome) {
  std::wstring completo = forma_completa(nome);
  if (completo.empty())
    completo = nome;
  if (!comeca_com(completo, L"\\\\"))
    return {};
  const std::size_t barra = completo.find(L'\\', 2);
  if (barra == std::wstring::npos || barra == 2 ||
      !igual_sem_caixa(std::wstring_view(completo).substr(barra, 6), L"\\PIPE\\") ||
      completo.size() == barra + 6)
    return {};
  if (barra == 3 && completo[2] == L'?')
    return L"\\\\." + completo.substr(3);
  return completo;
}

bool texto_do_sistema(DWORD erro, DWORD idioma, std::wstring &texto) {
  wchar_t *buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, erro, idioma, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
  if (n == 0 || !buffer) {
    if (buffer)
      LocalFree(buffer);
    return false;
  }
  texto.assign(buffer, n);
  LocalFree(buffer);
  return true;
}

// Which failures of a query mean that nothing by that name is there: the
// case-insensitive lookup then lists the directory. Other failures are the
// host's to report.
Entrada classifica_falha(DWORD erro) {
  switch (erro) {
  case ERROR_FILE_NOT_FOUND:
  case ERROR_PATH_NOT_FOUND:
  case ERROR_INVALID_NAME:
  case ERROR_BAD_PATHNAME:
  case ERROR_FILENAME_EXCED_RANGE:
    return Entrada::inexistente;
  default:
    return Entrada::recusada;
  }
}

} // namespace

Aberto abre_arquivo(std::string_view caminho) {
  Aberto a;
  // The empty name goes to the host like any other, which says why it fails.
  if (caminho.find('\0') != std::string_view::npos) {
    a.erro = ERROR_INVALID_NAME;
    return a;
  }
  const std::wstring nome = nome_nativo(caminho);
  // Sharing everything lets the file be read while another program writes,
  // renames or deletes it, as a reader on POSIX could. The handle is
  // overlapped so that the loader's threads read their parts at once: on a
  // synchronous handle the system runs one request at a time.
  const HANDLE h = CreateFileW(nome.c_str(), GENERIC_READ, compartilhamento, nullptr, OPEN_EXISTING,
                               FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    a.erro = GetLastError();
    return a;
  }
  a.alca = reinterpret_cast<std::intptr_t>(h);
  switch (GetFileType(h)) {
  case FILE_TYPE_CHAR:
    // A character device other than NUL is a console, a serial or a
    // parallel port: reading it waits for someone to type or for a line to
    // carry data, and a batch run would hang. It is refused as a request
    // this program does not support. The console is refused too rather than
    // read to its end of input, since nobody may be there to end it.
    if (e_dispositivo_nulo(nome)) {
      a.especie = Especie::vazio;
    } else {
      a.especie = Especie::recusado;
      a.erro = ERROR_NOT_SUPPORTED;
    }
    break;
  case FILE_TYPE_DISK: {
    a.especie = Especie::regular;
    LARGE_INTEGER tamanho;
    if (GetFileSizeEx(h, &tamanho) && tamanho.QuadPart > 0)
      a.tamanho = uint64_t(tamanho.QuadPart);
    break;
  }
  default: // pipes, and whatever the host cannot say
    break;
  }
  return a;
}

void fecha_arquivo(const Aberto &arquivo) {
  if (arquivo.aberto())
    CloseHandle(reinterpret_cast<HANDLE>(arquivo.alca));
}

Lido le_arquivo(const Aberto &arquivo, char *destino, std::size_t n, uint64_t posicao) {
  const HANDLE h = reinterpret_cast<HANDLE>(arquivo.alca);
  // Each request waits on an event of its own: several threads read the
  // same handle at once, so the handle itself cannot signal whose is done.
  OVERLAPPED o{};
  o.Offset = DWORD(posicao);
  o.OffsetHigh = DWORD(posicao >> 32);
  o.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!o.hEvent)
    return {0, GetLastError()};
  DWORD lidos = 0, erro = 0;
  const DWORD pedido = DWORD(std::min<std::size_t>(n, DWORD(1) << 30)); // a DWORD request
  if (!ReadFile(h, destino, pedido, nullptr, &o) && (erro = GetLastError()) == ERROR_IO_PENDING)
    erro = 0;
  if (!erro && !GetOverlappedResult(h, &o, &lidos, TRUE))
    erro = GetLastError();
  CloseHandle(o.hEvent);
  // A pipe whose writer has gone and a read past the end of a file or a
  // device are the ordinary ends of those inputs, not failures. So is a
  // named pipe's server disconnecting us: a server that waits for its
  // client to read everything (FlushFileBuffers) and then disconnects it
  // has ended its output, the way closing its end would.
  if (erro == ERROR_BROKEN_PIPE || erro == ERROR_HANDLE_EOF || erro == ERROR_PIPE_NOT_CONNECTED)
    return {0, 0};
  if (erro)
    return {0, erro};
  return {lidos, 0};
}

// The processors the process may run on (start /affinity, job objects), not
// the machine's. The mask covers the process's own group; where it says
// nothing (a process spread over groups), every active processor counts.
unsigned nucleos() {
  DWORD_PTR do_processo = 0, do_sistema = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &do_processo, &do_sistema) && do_processo != 0)
    return unsigned(__builtin_popcountll(uint64_t(do_processo)));
  const DWORD n = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return n > 0 ? unsigned(n) : 1;
}

namespace {

DWORD WINAPI roda_fio(void *tarefa) {
  (*static_cast<const std::function<void()> *>(tarefa))();
  return 0;
}

} // namespace

// Threads come from CreateThread: the C++ library of this cross compiler
// has no std::thread. A counting thread needs little stack (its buffers are
// on the heap), so only 1 MiB is reserved.
void *inicia_fio(const std::function<void()> &tarefa) {
  return CreateThread(nullptr, 1 << 20, roda_fio, const_cast<std::function<void()> *>(&tarefa),
                      STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
}

void espera_fio(void *fio) {
  WaitForSingleObject(static_cast<HANDLE>(fio), INFINITE);
  CloseHandle(static_cast<HANDLE>(fio));
}

std::vector<std::wstring> divide_linha_de_comando(const wchar_t *linha) {
  std::vector<std::wstring> argumentos;
  const wchar_t *p = linha;
  // The program's own name: up to the next quote if it starts with one
  // (backslashes mean nothing there), else up to the first blank.
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"')
      ++p;
    if (*p)
      ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t')
      ++p;
  }
  for (;;) {
    while (*p == L' ' || *p == L'\t')
      ++p;
    if (!*p)
      return argumentos;
    std::wstring arg;
    // 0: outside quotes; 1: inside; 2: a quote just closed them, and a quote
    // right after it (no other character between) is a literal one.
    int aspas = 0;
    while (*p && (aspas == 1 || (*p != L' ' && *p != L'\t'))) {
      if (aspas == 2 && *p != L'"')
        aspas = 0;
      if (*p == L'\\') {
        std::size_t n = 0;
        while (*p == L'\\') {
          ++n;
          ++p;
        }
        if (*p == L'"') {
          // 2n backslashes and a quote: n backslashes, and the quote acts;
          // 2n+1: n backslashes and a literal quote.
          arg.append(n / 2, L'\\');
          if (n % 2) {
            arg += L'"';
            ++p;
          }
        } else {
          arg.append(n, L'\\');
        }
        continue;
      }
      if (*p == L'"') {
        if (aspas == 2) {
          arg += L'"';
          aspas = 0;
        } else {
          aspas = aspas == 0 ? 1 : 2;
        }
        ++p;
        continue;
      }
      arg += *p++;
    }
    argumentos.push_back(std::move(arg));
  }
}

std::vector<std::string> pega_argumentos(int, char **) {
  // A missing floppy or CD must produce an error code, not a dialog box that
  // blocks a batch run. Whatever the caller asked for (a test runner's
  // SEM_NOGPFAULTERRORBOX, say) is kept.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The C runtime's argv is in the ANSI code page, which loses every
  // character outside it; the wide command line has them all. It is split
  // here rather than by CommandLineToArgvW, whose DLL would load the
  // windowing libraries at every start.
  std::vector<std::string> argumentos;
  for (const std::wstring &a : divide_linha_de_comando(GetCommandLineW()))
    argumentos.push_back(para_utf8(a.data(), a.size()));
  return argumentos;
}

void escreve(Fluxo fluxo, std::string_view texto) {
  const HANDLE h = GetStdHandle(fluxo == Fluxo::saida ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (h == INVALID_HANDLE_VALUE || h == nullptr || texto.empty())
    return;
  DWORD modo;
  if (GetConsoleMode(h, &modo)) {
    // A console shows characters, not bytes: WriteConsoleW is independent of
    // the console's code page, so the accents come out right under any chcp.
    const std::wstring w = para_utf16(texto);
    const wchar_t *p = w.data();
    std::size_t resta = w.size();
    while (resta > 0) {
      DWORD escritos = 0;
      if (!WriteConsoleW(h, p, DWORD(std::min<std::size_t>(resta, maior_escrita)), &escritos,
                         nullptr) ||
          escritos == 0)
        return;
      p += escritos;
      resta -= escritos;
    }
    return;
  }
  // Files and pipes get the UTF-8 bytes unchanged.
  while (!texto.empty()) {
    DWORD escritos = 0;
    if (!WriteFile(h, texto.data(), DWORD(std::min<std::size_t>(texto.size(), maior_escrita)),
                   &escritos, nullptr) ||
        escritos == 0)
      return;
    texto.remove_prefix(escritos);
  }
}

void termina(int32_t status) { ExitProcess(UINT(uint32_t(status))); }

Entrada consulta_entrada(std::string_view caminho) {
  if (!nome_valido(caminho))
    return Entrada::inexistente;
  const std::wstring nome = nome_nativo(caminho);
  // Opening a pipe connects to it: a server with one instance would then be
  // busy when the content is read. Waiting for an instance only asks.
  const std::wstring pipe = nome_de_pipe(nome);
  if (!pipe.empty()) {
    if (WaitNamedPipeW(pipe.c_str(), 1) || GetLastError() == ERROR_SEM_TIMEOUT)
      return Entrada::outra;
    return Entrada::inexistente;
  }
  // Opening with no access rights reads metadata even where reading the
  // content is denied, and unlike GetFileAttributesW it follows symbolic
  // links and junctions to their target. Backup semantics let it open
  // directories.
  Alca h(CreateFileW(nome.c_str(), 0, compartilhamento, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h.valida()) {
    // A file held open without sharing (a paging file, say) still exists;
    // its attributes come from the directory, where a link would be seen as
    // itself, so only a non-link answer is taken.
    const DWORD erro = GetLastError();
    if (erro != ERROR_SHARING_VIOLATION)
      return classifica_falha(erro);
    const DWORD atributos = GetFileAttributesW(nome.c_str());
    if (atributos == INVALID_FILE_ATTRIBUTES || (atributos & FILE_ATTRIBUTE_REPARSE_POINT))
      return Entrada::inexistente;
    return (atributos & FILE_ATTRIBUTE_DIRECTORY) ? Entrada::diretorio : Entrada::outra;
  }
  // Devices such as NUL open but have no file information; they exist and
  // are not directories.
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h.get(), &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return Entrada::diretorio;
  return Entrada::outra;
}

bool lista_diretorio(std::string_view caminho,
                     const std::function<void(std::string_view)> &cada_nome) {
  if (caminho.find('\0') != std::string_view::npos)
    return false;
  // "C:" is the working directory of drive C, so its pattern is "C:*".
  std::string padrao(caminho);
  if (!padrao.empty() && !separa_componentes(padrao.back()) && padrao.back() != ':')
    padrao += '\\';
  padrao += '*';
  const std::wstring nome = nome_nativo(padrao);
  WIN32_FIND_DATAW dados;
  const HANDLE h = FindFirstFileExW(nome.c_str(), FindExInfoBasic, &dados, FindExSearchNameMatch,
                                    nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE)
    return false;
  do {
    const std::wstring_view w = dados.cFileName;
    if (w != L"." && w != L"..")
      cada_nome(para_utf8(w.data(), w.size()));
  } while (FindNextFileW(h, &dados));
  FindClose(h);
  return true;
}

// The part of a path the case-insensitive lookup keeps as written: a drive
// (C:), a share (\\server\share), or after the \\?\ and \\.\ prefixes a
// drive, a share (UNC\server\share) or a volume or device name. Every byte it
// looks for is ASCII, which never occurs inside a longer UTF-8 sequence.
std::size_t comprimento_da_raiz(std::string_view c) {
  auto fim_do_nome = [&](std::size_t i) {
    while (i < c.size() && !separa_componentes(c[i]))
      ++i;
    return i;
  };
  auto depois_dos_separadores = [&](std::size_t i) {
    while (i < c.size() && separa_componentes(c[i]))
      ++i;
    return i;
  };
  auto letra = [](char x) { return (x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z'); };
  if (c.size() >= 4 && separa_componentes(c[0]) && separa_componentes(c[1]) &&
      (c[2] == '?' || c[2] == '.') && separa_componentes(c[3])) {
    const bool unc = c.size() >= 8 && (c[4] == 'U' || c[4] == 'u') &&
                     (c[5] == 'N' || c[5] == 'n') && (c[6] == 'C' || c[6] == 'c') &&
                     separa_componentes(c[7]);
    return unc ? fim_do_nome(depois_dos_separadores(fim_do_nome(8))) : fim_do_nome(4);
  }
  if (c.size() >= 2 && separa_componentes(c[0]) && separa_componentes(c[1]))
    return fim_do_nome(depois_dos_separadores(fim_do_nome(2)));
  if (c.size() >= 2 && c[1] == ':' && letra(c[0]))
    return 2;
  return 0;
}

bool separa_componentes(char c) { return c == '\\' || c == '/'; }

namespace {

// The languages an error text is looked up in, in order. US English where
// the system has it, so logs read the same on every install; then the
// languages the system's messages are installed in: the system's
// user-interface language, then the user's; last 0, FormatMessage's own
// choice. GetSystemDefaultLangID is not among them: it is the locale for
// programs that are not Unicode, which a Windows need not have messages in.
std::vector<LANGID> idiomas_das_descricoes() {
  std::vector<LANGID> idiomas{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)};
  for (const LANGID idioma : {GetSystemDefaultUILanguage(), GetUserDefaultUILanguage()})
    if (idioma != 0 && std::find(idiomas.begin(), idiomas.end(), idioma) == idiomas.end())
      idiomas.push_back(idioma);
  idiomas.push_back(0);
  return idiomas;
}

} // namespace

std::string descreve_erro(uint32_t erro) {
  std::wstring texto;
  for (const LANGID idioma : idiomas_das_descricoes())
    if (texto_do_sistema(erro, idioma, texto)) {
      apara_quebra_final(texto);
      return para_utf8(texto.data(), texto.size());
    }
  return "winapi error #" + std::to_string(erro);
}
