// The process on Windows: the command line split as programs built with the
// current C runtime split it (from the wide command line, not the runtime's
// ANSI argv), output that shows as Unicode on a console and
// as UTF-8 bytes elsewhere, and exit with a 32-bit status.
#include "hospedeiro/windows/interno.h"

#include "texto/utf8.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr DWORD maior_escrita = DWORD(1) << 30;

} // namespace

const Hospedeiro &hospedeiro_nativo() {
  static const HospedeiroNativo nativo;
  return nativo;
}

namespace {

// Splits a command line the way the current Microsoft C runtime splits it
// into argv, without the program's own name: `saida.poe(c, n)` receives each
// argument's characters (c, n times) and `saida.fim()` the end of each. No
// argument is held here, so the split itself needs no memory.
template <class Saida> void divide(const wchar_t *linha, Saida &saida) {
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
      return;
    bool dentro = false; // inside quotes
    while (*p && (dentro || !branco(*p))) {
      if (*p == L'\\') {
        std::size_t n = 0;
        while (*p == L'\\') {
          ++n;
          ++p;
        }
        if (*p != L'"') {
          saida.poe(L'\\', n);
          continue;
        }
        // Before a quote, 2n backslashes give n and the quote acts as one;
        // 2n+1 give n and a literal quote.
        saida.poe(L'\\', n / 2);
        if (n % 2) {
          saida.poe(L'"', 1);
          ++p;
          continue;
        }
      }
      if (*p == L'"') {
        // Inside quotes a doubled quote is one literal quote, and the
        // quoted part goes on: "a""b c" is a"b c.
        if (dentro && p[1] == L'"') {
          saida.poe(L'"', 1);
          p += 2;
        } else {
          dentro = !dentro;
          ++p;
        }
        continue;
      }
      saida.poe(*p++, 1);
    }
    saida.fim();
  }
}

// Writes the arguments as UTF-8 one after another, as para_utf8 converts
// (a surrogate without its partner in the same argument becomes U+FFFD),
// each argument's view going to `destino` while there is room. Every UTF-16
// unit of an argument gives at most three bytes (a pair, two units, gives
// four), so three bytes per unit of the line always suffice.
struct EmUtf8 {
  char *p;
  std::string_view *destino;
  std::size_t n;
  std::size_t quantos = 0;
  const char *inicio = p;
  char16_t alto = 0; // a high surrogate waiting for its partner

  void escreve(char32_t c) {
    if (c < 0x80) {
      *p++ = char(c);
    } else if (c < 0x800) {
      *p++ = char(0xC0 | c >> 6);
      *p++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = char(0xE0 | c >> 12);
      *p++ = char(0x80 | (c >> 6 & 0x3F));
      *p++ = char(0x80 | (c & 0x3F));
    } else {
      *p++ = char(0xF0 | c >> 18);
      *p++ = char(0x80 | (c >> 12 & 0x3F));
      *p++ = char(0x80 | (c >> 6 & 0x3F));
      *p++ = char(0x80 | (c & 0x3F));
    }
  }
  void um(char16_t c) {
    if (alto != 0) {
      const bool par = c >= 0xDC00 && c <= 0xDFFF;
      escreve(par ? 0x10000 + (char32_t(alto - 0xD800) << 10) + (c - 0xDC00) : 0xFFFD);
      alto = 0;
      if (par)
        return;
    }
    if (c >= 0xD800 && c <= 0xDBFF)
      alto = c;
    else
      escreve(c >= 0xDC00 && c <= 0xDFFF ? 0xFFFD : c);
  }
  void poe(wchar_t c, std::size_t vezes) {
    for (; vezes > 0; --vezes)
      um(char16_t(c));
  }
  void fim() {
    if (alto != 0)
      escreve(0xFFFD);
    alto = 0;
    if (quantos < n)
      destino[quantos] = std::string_view(inicio, std::size_t(p - inicio));
    ++quantos;
    inicio = p;
  }
};

} // namespace

std::size_t argumentos_em_utf8(const wchar_t *linha, const Hospedeiro &host, char *&bloco,
                               std::string_view *destino, std::size_t n) {
  const std::size_t unidades = std::wcslen(linha);
  bloco = unidades <= SIZE_MAX / 3 ? static_cast<char *>(host.reserva(unidades * 3 + 1)) : nullptr;
  if (bloco == nullptr)
    return Hospedeiro::argumentos_recusados;
  EmUtf8 saida{bloco, destino, n};
  divide(linha, saida);
  return saida.quantos;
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
  // would load the windowing libraries at every start. The UTF-8 text is
  // kept in one block from the host for the views handed out, until the
  // next call; when the host has no memory for it, that is said, never
  // thrown.
  static char *guardado = nullptr;
  if (guardado != nullptr)
    libera(guardado);
  return argumentos_em_utf8(GetCommandLineW(), *this, guardado, destino, n);
}

void HospedeiroNativo::escreve(Fluxo fluxo, std::string_view texto) const {
  const HANDLE h = GetStdHandle(fluxo == Fluxo::saida ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (h == INVALID_HANDLE_VALUE || h == nullptr || texto.empty())
    return;
  DWORD modo;
  if (GetConsoleMode(h, &modo)) {
    // A console shows characters, not bytes: WriteConsoleW is independent of
    // the console's code page, so the accents come out right under any chcp.
    // A text never has more UTF-16 units than UTF-8 bytes, so it goes out
    // in one write from a block of that size; a short text, or a long one
    // the host has no memory for, goes out from the stack, a piece at a time.
    wchar_t pilha[1024];
    wchar_t *w = pilha;
    std::size_t cabe = std::size(pilha);
    if (texto.size() > cabe && texto.size() <= SIZE_MAX / sizeof(wchar_t))
      if (void *bloco = reserva(texto.size() * sizeof(wchar_t))) {
        w = static_cast<wchar_t *>(bloco);
        cabe = texto.size();
      }
    bool escreveu = true;
    for (std::size_t i = 0; escreveu && i < texto.size();) {
      // Each stray byte reads as one U+FFFD, as para_utf16 reads it.
      std::size_t k = 0;
      for (; i < texto.size() && k + 2 <= cabe;) {
        const Caractere c = decodifica_utf8(texto, i);
        if (c.codigo >= 0x10000) {
          w[k++] = wchar_t(0xD800 + ((c.codigo - 0x10000) >> 10));
          w[k++] = wchar_t(0xDC00 + ((c.codigo - 0x10000) & 0x3FF));
        } else {
          w[k++] = wchar_t(c.codigo);
        }
        i += std::size_t(c.comprimento);
      }
      for (const wchar_t *p = w; escreveu && p < w + k;) {
        DWORD escritos = 0;
        escreveu =
            WriteConsoleW(h, p, DWORD(std::min<std::size_t>(std::size_t(w + k - p), maior_escrita)),
                          &escritos, nullptr) &&
            escritos != 0;
        p += escritos;
      }
    }
    if (w != pilha)
      libera(w);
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
