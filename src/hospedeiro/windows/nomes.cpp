// Names on Windows: the tool's UTF-8 and the host's UTF-16, the full and
// native (\\?\) forms of a path, the reserved device names, named pipes, and
// the root part of a path that the case-insensitive lookup keeps as written.
#include "hospedeiro/windows/interno.h"

#include <cstring>

#include "texto/utf8.h"

namespace {

constexpr char32_t substituto = 0xFFFD;

} // namespace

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
// \\?\ or \\?\UNC\ form instead, which lifts the limit. Only a name that
// already has the \\?\ prefix goes as written whatever its length.
std::wstring nome_nativo(std::string_view caminho) {
  std::wstring w = para_utf16(caminho);
  if (comeca_com(w, L"\\\\?\\"))
    return w;
  const std::wstring completo = forma_completa(w);
  if (completo.empty() || completo.size() < MAX_PATH)
    return w;
  // A \\.\ path is normalised like any other, so past MAX_PATH it may be
  // refused too; its normalised form under \\?\ names the same object.
  if (comeca_com(completo, L"\\\\.\\"))
    return L"\\\\?\\" + completo.substr(4);
  if (comeca_com(completo, L"\\\\?\\"))
    return completo;
  if (comeca_com(completo, L"\\\\"))
    return L"\\\\?\\UNC\\" + completo.substr(2);
  return L"\\\\?\\" + completo;
}

// A NUL inside the name would silently cut it short at the host, and an
// empty name names nothing on Windows (the working directory is ".").
bool nome_consultavel(std::string_view caminho) {
  return !caminho.empty() && caminho.find('\0') == std::string_view::npos;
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

// The part of a path the case-insensitive lookup keeps as written: a drive
// (C:), a share (\\server\share), or after the \\?\ and \\.\ prefixes a
// drive, a share (UNC\server\share) or a volume or device name. Every byte it
// looks for is ASCII, which never occurs inside a longer UTF-8 sequence.
std::size_t HospedeiroNativo::raiz(std::string_view c) const {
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

bool HospedeiroNativo::separador(char c) const { return separa_componentes(c); }
