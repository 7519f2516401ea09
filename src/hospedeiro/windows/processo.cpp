// The process on Windows: the command line split by the system's rules (not
// the C runtime's ANSI argv), output that shows as Unicode on a console and
// as UTF-8 bytes elsewhere, and exit with a 32-bit status.
#include "hospedeiro/windows/interno.h"

#include <algorithm>

namespace {

constexpr DWORD maior_escrita = DWORD(1) << 30;

} // namespace

const Hospedeiro &hospedeiro_nativo() {
  static const HospedeiroNativo nativo;
  return nativo;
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

std::vector<std::string> HospedeiroNativo::argumentos(int, char **) const {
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

void HospedeiroNativo::escreve(Fluxo fluxo, std::string_view texto) const {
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

void HospedeiroNativo::encerra(int32_t status) const { ExitProcess(UINT(uint32_t(status))); }
