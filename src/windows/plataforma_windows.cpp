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

#include <shellapi.h>

#include "plataforma.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "utf8.h"

namespace {

// One ReadFile moves less than 4 GiB; asking for at most 1 GiB per call keeps
// each request well inside a DWORD and the loop short.
constexpr std::size_t maior_leitura = std::size_t(1) << 30;
constexpr std::size_t reserva_inicial = std::size_t(64) << 10;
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

// The name handed to CreateFileW. Short paths go as written, so the host
// applies its usual rules to them. A path whose full form reaches MAX_PATH
// would be refused that way; its full form (from GetFullPathNameW, which
// already did the normalisation the \\?\ prefix turns off) is passed in the
// \\?\ or \\?\UNC\ form instead, which lifts the limit.
std::wstring nome_nativo(std::string_view caminho) {
  std::wstring w = para_utf16(caminho);
  if (comeca_com(w, L"\\\\?\\") || comeca_com(w, L"\\\\.\\"))
    return w;
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0)
    return w;
  std::wstring completo(n, L'\0');
  n = GetFullPathNameW(w.c_str(), DWORD(completo.size()), completo.data(), nullptr);
  if (n == 0 || n >= completo.size())
    return w;
  completo.resize(n);
  if (completo.size() < MAX_PATH)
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

std::size_t arredonda(std::size_t n, std::size_t passo) { return (n + passo - 1) / passo * passo; }

std::size_t tamanho_pagina() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
}

// Fresh committed pages straight from the virtual memory manager: no heap
// bookkeeping, and zero-filled on first touch only.
bool reserva(Bloco &b, std::size_t n) {
  n = arredonda(n, tamanho_pagina());
  void *p = VirtualAlloc(nullptr, n, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!p)
    return false;
  b.dados_ = static_cast<char *>(p);
  b.reservado_ = n;
  return true;
}

// Growth happens only when the size was unknown or the file grew while being
// read; a file of known size is read into one block of its size.
bool cresce(Bloco &b, std::size_t n) {
  Bloco novo;
  if (!reserva(novo, n))
    return false;
  if (b.tamanho_)
    std::memcpy(novo.dados_, b.dados_, b.tamanho_);
  novo.tamanho_ = b.tamanho_;
  b = std::move(novo);
  return true;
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

} // namespace

Bloco::~Bloco() {
  if (dados_)
    VirtualFree(dados_, 0, MEM_RELEASE);
}

std::vector<std::string> pega_argumentos(int, char **) {
  // A missing floppy or CD must produce an error code, not a dialog box that
  // blocks a batch run.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The C runtime's argv is in the ANSI code page, which loses every
  // character outside it; the wide command line has them all.
  std::vector<std::string> argumentos;
  int n = 0;
  wchar_t **lista = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!lista)
    return argumentos;
  for (int i = 1; i < n; ++i)
    argumentos.push_back(para_utf8(lista[i], std::wcslen(lista[i])));
  LocalFree(lista);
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
    if (GetLastError() != ERROR_SHARING_VIOLATION)
      return Entrada::inexistente;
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

Leitura le_arquivo_inteiro(std::string_view caminho) {
  Leitura r;
  // The empty name goes to the host like any other, which says why it fails.
  if (caminho.find('\0') != std::string_view::npos) {
    r.operacao = "open";
    r.erro = ERROR_INVALID_NAME;
    return r;
  }
  const std::wstring nome = nome_nativo(caminho);
  // Sharing everything lets the file be read while another program writes,
  // renames or deletes it, as a reader on POSIX could.
  Alca h(CreateFileW(nome.c_str(), GENERIC_READ, compartilhamento, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h.valida()) {
    r.operacao = "open";
    r.erro = GetLastError();
    return r;
  }
  // The size is only a hint: devices and pipes report none, and a file may
  // grow while it is read. One spare byte lets the final read see the end of
  // the file without growing the block.
  std::size_t previsto = reserva_inicial;
  LARGE_INTEGER tamanho;
  if (GetFileType(h.get()) == FILE_TYPE_DISK && GetFileSizeEx(h.get(), &tamanho) &&
      tamanho.QuadPart > 0)
    previsto = std::size_t(tamanho.QuadPart) + 1;
  Bloco &b = r.bytes;
  if (!reserva(b, previsto)) {
    r.operacao = "read";
    r.erro = ERROR_NOT_ENOUGH_MEMORY;
  }
  while (!r.operacao) {
    if (b.tamanho_ == b.reservado_ && !cresce(b, b.reservado_ * 2)) {
      r.operacao = "read";
      r.erro = ERROR_NOT_ENOUGH_MEMORY;
      break;
    }
    DWORD lidos = 0;
    const DWORD pedido = DWORD(std::min(b.reservado_ - b.tamanho_, maior_leitura));
    if (!ReadFile(h.get(), b.dados_ + b.tamanho_, pedido, &lidos, nullptr)) {
      const DWORD erro = GetLastError();
      // A pipe whose writer has gone and a device past its end are the
      // ordinary ends of those inputs, not failures.
      if (erro == ERROR_BROKEN_PIPE || erro == ERROR_HANDLE_EOF)
        break;
      r.operacao = "read";
      r.erro = erro;
    } else if (lidos == 0) {
      break;
    } else {
      b.tamanho_ += lidos;
    }
  }
  return r;
}

std::string descreve_erro(uint32_t erro) {
  // US English where the system has it, so logs read the same on every
  // install; otherwise whatever language the system does have.
  std::wstring texto;
  if (texto_do_sistema(erro, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), texto) ||
      texto_do_sistema(erro, 0, texto)) {
    apara_quebra_final(texto);
    return para_utf8(texto.data(), texto.size());
  }
  return "winapi error #" + std::to_string(erro);
}
