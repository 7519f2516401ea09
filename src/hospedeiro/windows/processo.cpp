// The process on Windows: the command line split as programs built with the
// current C runtime split it (from the wide command line, not the runtime's
// ANSI argv), output that shows as Unicode on a console and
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
  auto branco = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  // The program's own name is a path, where a backslash is only a
  // backslash: quotes group its parts and are dropped, and it ends at the
  // first blank outside them. A batch file's "%~dp0"quorvex.exe, whose
  // folder ends in a backslash before the closing quote, is thus one name.
  for (bool dentro = false; *p && (dentro || !branco(*p)); ++p)
    if (*p == L'"')
      dentro = !dentro;
  for (;;) {
    while (branco(*p))
      ++p;
    if (!*p)
      return argumentos;
    std::wstring arg;
    bool dentro = false; // inside quotes
    while (*p && (dentro || !branco(*p))) {
      if (*p == L'\\') {
        std::size_t n = 0;
        while (*p == L'\\') {
          ++n;
          ++p;
        }
        if (*p != L'"') {
          arg.append(n, L'\\');
          continue;
        }
        // Before a quote, 2n backslashes give n and the quote acts as one;
        // 2n+1 give n and a literal quote.
        arg.append(n / 2, L'\\');
        if (n % 2) {
          arg += L'"';
          ++p;
          continue;
        }
      }
      if (*p == L'"') {
        // Inside quotes a doubled quote is one literal quote, and the
        // quoted part goes on: "a""b c" is a"b c.
        if (dentro && p[1] == L'"') {
          arg += L'"';
          p += 2;
        } else {
          dentro = !dentro;
          ++p;
        }
        continue;
      }
      arg += *p++;
    }
    argumentos.push_back(std::move(arg));
  }
}

std::size_t HospedeiroNativo::argumentos(int, char **, std::string_view *destino,
                                         std::size_t n) const {
  // A missing floppy or CD must produce an error code, not a dialog box that
  // blocks a batch run. Whatever the caller asked for (a test runner's
  // SEM_NOGPFAULTERRORBOX, say) is kept.
  SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  // The C runtime's argv is in the ANSI code page, which loses every
  // character outside it; the wide command line has them all. It is split
  // here, by the rules of the C runtime that programs are built with today,
  // rather than by CommandLineToArgvW, which ends the program's name at a
  // closing quote and ends a quoted part at a doubled quote, and whose DLL
  // would load the windowing libraries at every start.
  // The UTF-8 text is kept here for the views handed out, until the next call.
  static std::vector<std::string> argumentos;
  argumentos.clear();
  for (const std::wstring &a : divide_linha_de_comando(GetCommandLineW()))
    argumentos.push_back(para_utf8(a.data(), a.size()));
  for (std::size_t i = 0; i < argumentos.size() && i < n; ++i)
    destino[i] = argumentos[i];
  return argumentos.size();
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
