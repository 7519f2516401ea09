// Checks of the Windows platform layer that runs of the whole tool cannot
// reach: command lines no shell can type, error codes with no system text,
// inputs of unknown size. Cross-built with mingw-w64 and run under Wine; a
// plain table of checks, since GoogleTest is not built for mingw here.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "carga/carregador.h"
#include "carga/le_e_conta.h"
#include "hospedeiro/hospedeiro.h"
#include "hospedeiro/windows/interno.h"
#include "hospedeiro_de_teste.h"
#include "referencia.h"

#include "confere.h"

namespace {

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

// The documented rules written out as one pass that counts backslashes as
// they come and settles them at the next other character, as a second,
// independent model: unlike CommandLineToArgvW it knows the doubled quote,
// so random lines may hold one.
std::vector<std::wstring> modelo_documentado(const std::wstring &linha) {
  auto branco = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  std::size_t i = 0;
  // The program's name: quotes group and are dropped, no escapes.
  for (bool aspas = false; i < linha.size() && (aspas || !branco(linha[i])); ++i)
    aspas ^= linha[i] == L'"';
  std::vector<std::wstring> v;
  for (;;) {
    while (i < linha.size() && branco(linha[i]))
      ++i;
    if (i == linha.size())
      return v;
    std::wstring arg;
    bool aspas = false;
    std::size_t barras = 0;
    for (; i < linha.size(); ++i) {
      const wchar_t c = linha[i];
      if (c == L'\\') {
        ++barras;
        continue;
      }
      if (c == L'"') {
        arg.append(barras / 2, L'\\');
        const bool escapada = barras % 2 == 1;
        barras = 0;
        if (escapada) {
          arg += L'"';
        } else if (aspas && i + 1 < linha.size() && linha[i + 1] == L'"') {
          arg += L'"';
          ++i;
        } else {
          aspas = !aspas;
        }
        continue;
      }
      arg.append(barras, L'\\');
      barras = 0;
      if (!aspas && branco(c))
        break;
      arg += c;
    }
    arg.append(barras, L'\\');
    v.push_back(std::move(arg));
  }
}

// CommandLineToArgvW, as an independent check of the rules it shares with
// the C runtime's: blanks, quotes and backslashes, but no doubled quote.
std::vector<std::wstring> referencia(const std::wstring &linha) {
  std::vector<std::wstring> v;
  int n = 0;
  wchar_t **lista = CommandLineToArgvW(linha.c_str(), &n);
  for (int i = 1; lista && i < n; ++i)
    v.push_back(lista[i]);
  LocalFree(lista);
  return v;
}

// The splitter as the program runs it, the arguments in UTF-8 in one block
// of the host's memory, read back as UTF-16 to compare with the rows.
std::vector<std::wstring> divide_linha_de_comando(const wchar_t *linha) {
  std::string_view vistas[64];
  char *bloco = nullptr;
  const std::size_t quantos =
      argumentos_em_utf8(linha, hospedeiro_nativo(), bloco, vistas, std::size(vistas));
  std::vector<std::wstring> v;
  for (std::size_t i = 0; i < quantos && i < std::size(vistas); ++i)
    v.push_back(para_utf16(vistas[i]));
  if (quantos > std::size(vistas))
    v.push_back(L"<more than 64 arguments>");
  hospedeiro_nativo().libera(bloco);
  return v;
}

std::string mostra(const std::vector<std::wstring> &v) {
  std::string s;
  for (const std::wstring &a : v) {
    s += '[';
    for (wchar_t c : a)
      s += c < 0x80 ? std::string(1, char(c)) : "\\u" + std::to_string(unsigned(c));
    s += ']';
  }
  return s;
}

// The splitter follows the rules of the C runtime programs are built with
// today. The first rows are the examples Microsoft documents for them, then
// the batch idioms, the program name's own rule and the doubled quote, each
// with the arguments written out by hand.
void divisao() {
  struct Caso {
    const wchar_t *linha;
    std::vector<std::wstring> esperado;
  };
  const Caso casos[] = {
      {L"prog \"abc\" d e", {L"abc", L"d", L"e"}},
      {L"prog a\\\\b d\"e f\"g h", {L"a\\\\b", L"de fg", L"h"}},
      {L"prog \"a b c\" d e", {L"a b c", L"d", L"e"}},
      {L"prog \"ab\\\"c\" \"\\\\\" d", {L"ab\"c", L"\\", L"d"}},
      {L"prog a\\\\\\b d\"e f\"g h", {L"a\\\\\\b", L"de fg", L"h"}},
      {L"prog a\\\\\\\"b c d", {L"a\\\"b", L"c", L"d"}},
      {L"prog a\\\\\\\\\"b c\" d e", {L"a\\\\b c", L"d", L"e"}},
      {L"prog a\"b\"\" c d", {L"ab\" c d"}},
      // "%~dp0"quorvex.exe: the folder ends in a backslash, and the name
      // goes on after the closing quote.
      {L"\"C:\\Program Files\\Quorvex\\\"quorvex.exe frutas.txt melancia",
       {L"frutas.txt", L"melancia"}},
      {L"\"C:\\Program Files\\Quorvex\\quorvex.exe\" frutas.txt melancia",
       {L"frutas.txt", L"melancia"}},
      {L"\"c:\\a b\\prog.exe\"x y", {L"y"}},
      {L"\"prog\\\" x", {L"x"}},
      {L"prog\"x y\"z w", {L"w"}},
      {L"\"prog with no end", {}},
      {L"", {}},
      {L" a b", {L"a", L"b"}},
      // A doubled quote inside quotes is one quote, and the quotes go on.
      {L"prog sim.txt \"a\"\"b c\"", {L"sim.txt", L"a\"b c"}},
      {L"prog sim.txt \"a\"\"b\"", {L"sim.txt", L"a\"b"}},
      {L"prog \"a\"\"\"b c\"", {L"a\"b", L"c"}},
      {L"prog \"\"\"\" x", {L"\"", L"x"}},
      {L"prog \"\"\"\"\" x", {L"\"\" x"}},
      {L"prog \"\"\"\"\"\" x", {L"\"\"", L"x"}},
      {L"prog a\"\"b", {L"ab"}},
      {L"prog \"a\\\\\"\"b\"", {L"a\\\"b"}},
      // Blanks, empty and unclosed quotes, backslashes elsewhere.
      {L"prog   a\tb\t\t c  ", {L"a", L"b", L"c"}},
      {L"prog \"\" x \"\"", {L"", L"x", L""}},
      {L"prog \"open with space", {L"open with space"}},
      {L"prog a\"b c\"d e", {L"ab cd", L"e"}},
      {L"prog c:\\dir\\ \"c:\\dir\\\" x", {L"c:\\dir\\", L"c:\\dir\" x"}},
      {L"prog \t", {}},
      {L"prog ma\u00e7\u00e3 \"cora\u00e7\u00e3o \u00e9\" \u20ac\xD83D\xDE00",
       {L"ma\u00e7\u00e3", L"cora\u00e7\u00e3o \u00e9", L"\u20ac\xD83D\xDE00"}},
      // Only space and tab separate.
      {L"prog \u00a0a\u3000b\nc", {L"\u00a0a\u3000b\nc"}},
  };
  for (const Caso &c : casos) {
    const auto obtido = divide_linha_de_comando(c.linha);
    confere(obtido == c.esperado, "split: " + mostra({c.linha}),
            "expected " + mostra(c.esperado) + " got " + mostra(obtido));
  }
  // Random lines without a doubled quote, where the host's older splitter
  // agrees. Seeded, so a failure repeats.
  const wchar_t alfabeto[] = {L'a', L' ', L'\t', L'"', L'"', L'\\', L'\\', L'\u00e9'};
  unsigned semente = 12345;
  int diferentes = 0, comparadas = 0;
  for (int i = 0; i < 40000 && diferentes < 5; ++i) {
    std::wstring linha = L"prog ";
    const int tamanho = int(semente % 12);
    for (int k = 0; k < tamanho; ++k) {
      semente = semente * 1103515245 + 12345;
      linha += alfabeto[(semente >> 16) % std::size(alfabeto)];
    }
    semente = semente * 1103515245 + 12345;
    if (linha.find(L"\"\"") != std::wstring::npos)
      continue;
    ++comparadas;
    const auto obtido = divide_linha_de_comando(linha.c_str()), esperado = referencia(linha);
    if (obtido != esperado) {
      ++diferentes;
      confere(false, "split, random: " + mostra({linha}),
              "expected " + mostra(esperado) + " got " + mostra(obtido));
    }
  }
  confere(diferentes == 0 && comparadas > 10000, "split: random lines",
          std::to_string(comparadas) + " compared");

  // Random program names and arguments, doubled quotes included, against
  // the documented rules written out independently.
  const wchar_t nomes[] = {L'p', L' ', L'"', L'"', L'\\', L'\t'};
  diferentes = 0;
  for (int i = 0; i < 40000 && diferentes < 5; ++i) {
    std::wstring linha;
    semente = semente * 1103515245 + 12345;
    for (int k = 0, tamanho = int(semente >> 16) % 5; k < tamanho; ++k) {
      semente = semente * 1103515245 + 12345;
      linha += nomes[(semente >> 16) % std::size(nomes)];
    }
    semente = semente * 1103515245 + 12345;
    for (int k = 0, tamanho = int(semente >> 16) % 12; k < tamanho; ++k) {
      semente = semente * 1103515245 + 12345;
      linha += alfabeto[(semente >> 16) % std::size(alfabeto)];
    }
    const auto obtido = divide_linha_de_comando(linha.c_str()),
               esperado = modelo_documentado(linha);
    if (obtido != esperado) {
      ++diferentes;
      confere(false, "split, random with doubled quotes: " + mostra({linha}),
              "expected " + mostra(esperado) + " got " + mostra(obtido));
    }
  }
  confere(diferentes == 0, "split: random lines with doubled quotes and program names");
}

// The arguments' memory comes from the host: a refusal is returned, not
// thrown, and what the host gives is enough for the worst line (every unit
// three bytes of UTF-8, a lone surrogate's U+FFFD included), with no byte
// written past it.
void argumentos_sem_memoria() {
  HospedeiroDeTeste recusa;
  recusa.ao_reservar = [](std::size_t) -> void * { return nullptr; };
  std::string_view vistas[4];
  char *bloco = reinterpret_cast<char *>(1);
  confere(argumentos_em_utf8(L"prog a b", recusa, bloco, vistas, 4) ==
                  Hospedeiro::argumentos_recusados &&
              bloco == nullptr,
          "arguments: a refused block is reported");

  constexpr std::size_t guarda = 64;
  std::size_t pedido = 0;
  HospedeiroDeTeste justo;
  justo.ao_reservar = [&](std::size_t n) -> void * {
    pedido = n;
    char *p = static_cast<char *>(std::malloc(n + guarda));
    std::memset(p + n, 0x5A, guarda);
    return p;
  };
  const struct {
    const char *nome;
    std::wstring linha;
    std::string esperado; // the arguments' bytes, one after another
  } casos[] = {
      {"three-byte characters", L"p " + std::wstring(300, L'\u20ac'),
       [] {
         std::string s;
         for (int i = 0; i < 300; ++i)
           s += "\xe2\x82\xac";
         return s;
       }()},
      {"lone surrogates", L"p " + std::wstring(200, wchar_t(0xDC00)),
       [] {
         std::string s;
         for (int i = 0; i < 200; ++i)
           s += "\xef\xbf\xbd";
         return s;
       }()},
      {"one-letter arguments",
       L"p" +
           [] {
             std::wstring w;
             for (int i = 0; i < 100; ++i)
               w += L" \u00e9";
             return w;
           }(),
       [] {
         std::string s;
         for (int i = 0; i < 100; ++i)
           s += "\xc3\xa9";
         return s;
       }()},
  };
  for (const auto &c : casos) {
    char *bloco = nullptr;
    std::string_view um[1];
    const std::size_t quantos = argumentos_em_utf8(c.linha.c_str(), justo, bloco, um, 1);
    bool intacta = bloco != nullptr;
    for (std::size_t k = 0; intacta && k < guarda; ++k)
      intacta = bloco[pedido + k] == 0x5A;
    std::string juntos;
    if (quantos != Hospedeiro::argumentos_recusados && quantos > 0)
      juntos.assign(um[0].data(), c.esperado.size());
    confere(intacta && juntos == c.esperado,
            std::string("arguments in the host's block: ") + c.nome,
            "requested " + std::to_string(pedido) + ", " + std::to_string(quantos) + " arguments");
    justo.libera(bloco);
  }
}

// The exit status is the value given, 259 (STILL_ACTIVE) and the values
// past 2^31 included, once the process has ended.
void status_de_saida() {
  for (const char *valor : {"259", "2147483648", "-1", "4294967296"}) {
    std::wstring linha = L"\"" + programa_atual() + L"\" --sai ";
    for (const char *c = valor; *c; ++c)
      linha += wchar_t(*c);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
      confere(false, std::string("exit status: start for ") + valor);
      continue;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    const DWORD esperado = DWORD(uint64_t(std::strtoll(valor, nullptr, 10)));
    confere(status == esperado, std::string("exit status: ") + valor, std::to_string(status));
  }
}

// A Windows without US English, which Wine (always with it) cannot be: the
// host's languages and message tables are stood in for by pointing this
// program's imports at the functions below, one host per case.
struct HostDeIdiomas {
  LANGID ui_sistema, ui_usuario, localidade;
  std::vector<std::pair<LANGID, std::wstring>> mensagens; // the languages installed
  std::wstring escolha; // FormatMessage's own choice for language 0; empty: none
};
const HostDeIdiomas *host_atual = nullptr;

LANGID WINAPI ui_sistema_simulado() { return host_atual->ui_sistema; }
LANGID WINAPI ui_usuario_simulado() { return host_atual->ui_usuario; }
LANGID WINAPI localidade_simulada() { return host_atual->localidade; }

DWORD WINAPI format_message_simulado(DWORD opcoes, LPCVOID, DWORD codigo, DWORD idioma,
                                     LPWSTR destino, DWORD, va_list *) {
  const std::wstring *texto =
      idioma == 0 && !host_atual->escolha.empty() ? &host_atual->escolha : nullptr;
  for (const auto &[instalado, mensagem] : host_atual->mensagens)
    if (idioma != 0 && idioma == instalado)
      texto = &mensagem;
  if (!texto || codigo != ERROR_FILE_NOT_FOUND || !(opcoes & FORMAT_MESSAGE_ALLOCATE_BUFFER)) {
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return 0;
  }
  const std::wstring com_quebra = *texto + L"\r\n"; // as the system's texts end
  auto *copia = static_cast<wchar_t *>(LocalAlloc(LMEM_FIXED, (com_quebra.size() + 1) * 2));
  std::copy(com_quebra.c_str(), com_quebra.c_str() + com_quebra.size() + 1, copia);
  *reinterpret_cast<wchar_t **>(destino) = copia;
  return DWORD(com_quebra.size());
}

extern "C" void *__imp_FormatMessageW;
extern "C" void *__imp_GetSystemDefaultUILanguage;
extern "C" void *__imp_GetUserDefaultUILanguage;
extern "C" void *__imp_GetSystemDefaultLangID;

void *troca_importe(void *&importe, void *novo) {
  DWORD antiga;
  void *anterior = importe;
  VirtualProtect(&importe, sizeof(void *), PAGE_READWRITE, &antiga);
  importe = novo;
  VirtualProtect(&importe, sizeof(void *), antiga, &antiga);
  return anterior;
}

void descricoes_localizadas() {
  const LANGID en_us = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
               en_gb = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK),
               pt_br = MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN),
               de = MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN),
               fr = MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH),
               ja = MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN);
  struct Caso {
    const char *nome;
    HostDeIdiomas host;
    std::string esperado;
  };
  const Caso casos[] = {
      {"US English first where installed",
       {pt_br, pt_br, pt_br, {{pt_br, L"pt"}, {en_us, L"en-US"}}, L"pt"},
       "en-US"},
      {"German Windows without English, Japanese locale for non-Unicode programs",
       {de, de, ja, {{de, L"de"}}, L"de"},
       "de"},
      {"British English Windows", {en_gb, en_gb, en_gb, {{en_gb, L"en-GB"}}, L"en-GB"}, "en-GB"},
      {"the system's interface language before the user's",
       {pt_br, fr, pt_br, {{fr, L"fr"}, {pt_br, L"pt"}}, L"fr"},
       "pt"},
      {"the user's interface language when the system's has no text",
       {de, fr, de, {{fr, L"fr"}}, L"fr"},
       "fr"},
      {"the locale is not a language of the messages",
       {de, fr, ja, {{ja, L"ja"}}, L""},
       "winapi error #2"},
      {"FormatMessage's own choice last", {de, fr, de, {}, L"neutral"}, "neutral"},
      {"no text in any language", {de, fr, de, {}, L""}, "winapi error #2"},
  };
  void *const format_message = __imp_FormatMessageW;
  void *const ui_sistema = __imp_GetSystemDefaultUILanguage;
  void *const ui_usuario = __imp_GetUserDefaultUILanguage;
  void *const localidade = __imp_GetSystemDefaultLangID;
  troca_importe(__imp_FormatMessageW, reinterpret_cast<void *>(format_message_simulado));
  troca_importe(__imp_GetSystemDefaultUILanguage, reinterpret_cast<void *>(ui_sistema_simulado));
  troca_importe(__imp_GetUserDefaultUILanguage, reinterpret_cast<void *>(ui_usuario_simulado));
  troca_importe(__imp_GetSystemDefaultLangID, reinterpret_cast<void *>(localidade_simulada));
  for (const Caso &c : casos) {
    host_atual = &c.host;
    const std::string obtido = hospedeiro_nativo().descreve_erro(ERROR_FILE_NOT_FOUND);
    confere(obtido == c.esperado, std::string("error text: ") + c.nome, obtido);
  }
  troca_importe(__imp_FormatMessageW, format_message);
  troca_importe(__imp_GetSystemDefaultUILanguage, ui_sistema);
  troca_importe(__imp_GetUserDefaultUILanguage, ui_usuario);
  troca_importe(__imp_GetSystemDefaultLangID, localidade);
  host_atual = nullptr;
}

// The host's own texts, as Wine has them.
void descricoes() {
  const LANGID ingles = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  wchar_t *buffer = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, ERROR_ACCESS_DENIED, ingles, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
  if (buffer) {
    std::string ingles_texto;
    for (const wchar_t *c = buffer; *c && *c != L'\r' && *c != L'\n'; ++c)
      ingles_texto += char(*c);
    LocalFree(buffer);
    confere(hospedeiro_nativo().descreve_erro(ERROR_ACCESS_DENIED) == ingles_texto,
            "US English text first",
            hospedeiro_nativo().descreve_erro(ERROR_ACCESS_DENIED) + " / " + ingles_texto);
  }

  const std::string nao_achado = hospedeiro_nativo().descreve_erro(ERROR_FILE_NOT_FOUND);
  confere(!nao_achado.empty() && nao_achado.rfind("winapi", 0) != 0,
          "system text for ERROR_FILE_NOT_FOUND", nao_achado);
  const char ultimo = nao_achado.empty() ? '\n' : nao_achado.back();
  confere(ultimo != '\n' && ultimo != '\r' && ultimo != ' ', "no line break at the end",
          hex(nao_achado));
  // Codes with the customer bit set are never the system's own.
  confere(hospedeiro_nativo().descreve_erro(0x2000ABCD) == "winapi error #536914893",
          "code without system text", hospedeiro_nativo().descreve_erro(0x2000ABCD));
  confere(hospedeiro_nativo().descreve_erro(0xFFFFFFFF) == "winapi error #4294967295",
          "largest code", hospedeiro_nativo().descreve_erro(0xFFFFFFFF));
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
    confere(hospedeiro_nativo().consulta(c.caminho) == c.esperada, std::string("entry: ") + c.nome);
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
    confere(hospedeiro_nativo().raiz(c.caminho) == c.raiz, std::string("root: ") + c.caminho,
            std::to_string(hospedeiro_nativo().raiz(c.caminho)));
  confere(hospedeiro_nativo().separador('\\') && hospedeiro_nativo().separador('/') &&
              !hospedeiro_nativo().separador(':'),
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
    const bool ok =
        hospedeiro_nativo().lista(forma, [&](std::string_view n) { nomes.emplace_back(n); });
    std::sort(nomes.begin(), nomes.end());
    std::string obtido;
    for (const std::string &n : nomes)
      obtido += n + "|";
    confere(ok && obtido == esperado, "list: " + forma, hex(obtido));
  }
  confere(!hospedeiro_nativo().lista(utf8(dir) + "\\nada", [](std::string_view) {}),
          "list: missing");
  confere(hospedeiro_nativo().consulta(utf8(sub) + "\\Pasta\\x\\y") == Entrada::inexistente,
          "entry: missing folder on the way");
  DeleteFileW((sub + L"\\s\u0131nav.txt").c_str());
  DeleteFileW((sub + L"\\\U0001F600.txt").c_str());
  RemoveDirectoryW((sub + L"\\Pasta").c_str());
  RemoveDirectoryW(sub.c_str());
}

Leitura conta(const std::string &caminho, std::string_view palavra) {
  const PalavraPreparada preparada(palavra, hospedeiro_nativo());
  return le_e_conta(hospedeiro_nativo(), caminho, preparada);
}

void leituras(const std::wstring &dir) {
  const std::string d = utf8(dir);
  std::string grande(300001, '\0');
  for (std::size_t i = 0; i < grande.size(); ++i)
    grande[i] = char('a' + i % 23);
  grava(dir + L"\\grande.txt", grande);
  grava(dir + L"\\vazio.txt", "");
  CreateDirectoryW((dir + L"\\pasta2").c_str(), nullptr);

  Leitura r = conta(d + "\\grande.txt", "uvw");
  confere(r.falha == Falha::nenhuma && r.total == ocorrencias_ingenuas(grande, "uvw"),
          "read: whole file of known size", std::to_string(r.total));
  r = conta(d + "\\vazio.txt", "");
  confere(r.falha == Falha::nenhuma && r.total == 1, "read: empty file");

  // The primitives the loader drives: a disk file is regular with its size,
  // and reads at any offset, the end of the file being no failure.
  const Hospedeiro &host = hospedeiro_nativo();
  const Aberto a = host.abre(d + "\\grande.txt");
  confere(a.aberto() && a.especie == Especie::regular && a.tamanho == grande.size(),
          "open: disk file is regular with its size");
  char pedaco[10];
  const Lido meio = host.le(a, pedaco, sizeof pedaco, 1000);
  confere(meio.erro == 0 && meio.lidos == 10 && std::string(pedaco, 10) == grande.substr(1000, 10),
          "read at an offset");
  const Lido depois = host.le(a, pedaco, sizeof pedaco, grande.size() + 5);
  confere(depois.erro == 0 && depois.lidos == 0, "read past the end is the end",
          std::to_string(depois.erro));
  host.fecha(a);

  // Cut into 32 small parts on the host's threads, with room for only a
  // few in flight: threads that find the window full sleep in the host's
  // wait until a part is joined.
  Divisao miuda;
  miuda.limiar = 64;
  miuda.menor_parte = 1000;
  miuda.alinhamento = 4;
  miuda.buffer = 64;
  miuda.memoria_da_contagem = 1000;
  const PalavraPreparada uvw("uvw", hospedeiro_nativo());
  r = le_e_conta(host, d + "\\grande.txt", uvw, miuda);
  confere(r.falha == Falha::nenhuma && r.total == ocorrencias_ingenuas(grande, "uvw"),
          "read: in parts on threads, the window full", std::to_string(r.total));

  struct CasoDeFalha {
    const char *nome;
    std::string caminho;
    DWORD erro;
  };
  const CasoDeFalha falhas[] = {
      {"missing file", d + "\\nada.txt", ERROR_FILE_NOT_FOUND},
      {"missing directory", d + "\\nada\\x.txt", ERROR_PATH_NOT_FOUND},
      {"directory", d + "\\pasta2", ERROR_ACCESS_DENIED},
      {"embedded NUL", d + std::string("\\grande.txt\0", 12), ERROR_INVALID_NAME},
  };
  for (const CasoDeFalha &f : falhas) {
    r = conta(f.caminho, "");
    confere(r.falha == Falha::abrir && r.erro == f.erro && r.total == 1,
            std::string("read: ") + f.nome,
            "got " + std::to_string(int(r.falha)) + " " + std::to_string(r.erro));
  }
}

// The wait the loader sleeps in when its window of parts is full: a thread
// sleeps while the value stays, and wakes when another changes it and says
// so.
void espera_e_avisa() {
  const Hospedeiro &host = hospedeiro_nativo();
  std::atomic<uint32_t> valor{0};
  std::atomic<bool> acordou{false};
  const std::function<void()> tarefa = [&] {
    host.espera(valor, 0);
    acordou = true;
  };
  void *fio = host.inicia_fio(tarefa);
  confere(fio != nullptr, "wait: a thread to wait");
  if (fio == nullptr)
    return;
  Sleep(50);
  confere(!acordou.load(), "wait: asleep while the value stays");
  valor = 1;
  host.avisa(valor);
  host.espera_fio(fio);
  confere(acordou.load(), "wait: woken when the value changed");
}

// A named pipe has no size: it is read in order, and the writer's going away
// is the end of the input.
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
  const Leitura r = conta(utf8(nome), "\x07\x0E");
  WaitForSingleObject(fio, 10000);
  CloseHandle(fio);
  confere(r.falha == Falha::nenhuma && r.total == ocorrencias_ingenuas(e.conteudo, "\x07\x0E"),
          "pipe: read to the writer's end",
          std::to_string(r.total) + " matches, failure " + std::to_string(int(r.falha)));
}

// The loader asks whether the pipe exists and then reads it. A server with a
// single instance serves one connection: asking must not be that connection.
void pipe_pelo_carregador() {
  const std::wstring nome =
      L"\\\\.\\pipe\\quorvex-carregador-" + std::to_wstring(GetCurrentProcessId());
  confere(!fileExists(utf8(nome), hospedeiro_nativo()), "pipe: a missing pipe does not exist");
  Escritor e;
  e.conteudo = "melancia abacaxi melancia";
  e.pipe = CreateNamedPipeW(nome.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096,
                            4096, 0, nullptr);
  if (e.pipe == INVALID_HANDLE_VALUE) {
    confere(false, "pipe: create");
    return;
  }
  HANDLE fio = CreateThread(nullptr, 0, escreve_no_pipe, &e, 0, nullptr);
  confere(fileExists(utf8(nome), hospedeiro_nativo()), "pipe: a listening pipe exists");
  const PalavraPreparada melancia("melancia", hospedeiro_nativo());
  const int64_t n = ler_arquivo_e_jogar_em_string(utf8(nome), melancia, hospedeiro_nativo());
  confere(WaitForSingleObject(fio, 10000) == WAIT_OBJECT_0, "pipe: the server finished");
  CloseHandle(fio);
  confere(n == 2, "pipe: one-instance server read through the loader", std::to_string(n));
}

// Character devices: reading one would wait for data that may never come.
// Each read runs on its own thread so that a hang is reported, not waited
// for.
struct LeituraComPrazo {
  std::string caminho;
  Leitura r;
};

DWORD WINAPI le_no_fio(void *p) {
  auto *l = static_cast<LeituraComPrazo *>(p);
  l->r = conta(l->caminho, "");
  return 0;
}

void dispositivos(const std::wstring &dir) {
  struct Caso {
    const char *nome;
    std::string caminho;
    bool vazio; // else refused: read, ERROR_NOT_SUPPORTED
  };
  const Caso casos[] = {
      {"NUL", "NUL", true},
      {"nul in a directory", utf8(dir) + "\\nul", true},
      {"\\\\.\\NUL", "\\\\.\\NUL", true},
      {"serial port", "COM1", false},
      {"serial port with an extension", "aux.txt", false},
      {"serial port, device path", "\\\\.\\COM1", false},
  };
  for (const Caso &c : casos) {
    auto *l = new LeituraComPrazo{c.caminho, {}};
    HANDLE fio = CreateThread(nullptr, 0, le_no_fio, l, 0, nullptr);
    if (WaitForSingleObject(fio, 10000) != WAIT_OBJECT_0) {
      // The thread is stuck in the read; it and its data are left behind.
      confere(false, std::string("device: ") + c.nome, "read still waiting after 10 s");
      continue;
    }
    CloseHandle(fio);
    const Leitura &r = l->r;
    const std::string obtido = "failure " + std::to_string(int(r.falha)) + " " +
                               std::to_string(r.erro) + ", count " + std::to_string(r.total);
    if (c.vazio) {
      confere(r.falha == Falha::nenhuma && r.total == 1, std::string("device: ") + c.nome, obtido);
    } else if (r.falha == Falha::abrir &&
               (r.erro == ERROR_FILE_NOT_FOUND || r.erro == ERROR_PATH_NOT_FOUND ||
                r.erro == ERROR_ACCESS_DENIED)) {
      // The machine has no such port (or it is taken, or this user may not
      // open it): there is nothing to refuse, and the check is skipped.
      std::printf("skipped: %s: no port this user can open here (%s)\n", c.nome, obtido.c_str());
    } else {
      confere(r.falha == Falha::ler && r.erro == ERROR_NOT_SUPPORTED && r.total == 1,
              std::string("device: ") + c.nome, obtido);
    }
    delete l;
  }
}

// Every ReadFile the layer makes goes through this, which notes the largest
// request and the threads that asked. The import slot of this program is
// pointed here for one read.
extern "C" void *__imp_ReadFile;
using TipoReadFile = BOOL(WINAPI *)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
TipoReadFile read_file_original;
std::atomic<DWORD> maior_pedido = 0;
std::atomic<DWORD> primeiro_fio = 0;
std::atomic<bool> outro_fio = false;

BOOL WINAPI read_file_anotado(HANDLE h, LPVOID destino, DWORD n, LPDWORD lidos, LPOVERLAPPED o) {
  DWORD antes = maior_pedido;
  while (n > antes && !maior_pedido.compare_exchange_weak(antes, n)) {
  }
  DWORD nenhum = 0;
  const DWORD fio = GetCurrentThreadId();
  if (!primeiro_fio.compare_exchange_strong(nenhum, fio) && nenhum != fio)
    outro_fio = true;
  return read_file_original(h, destino, n, lidos, o);
}

void troca_read_file(void *novo) { troca_importe(__imp_ReadFile, novo); }

void pedidos_limitados(const std::wstring &dir) {
  // 150 MiB, mostly a hole in the file, with marks at both ends.
  const std::wstring caminho = dir + L"\\enorme.bin";
  const std::size_t tamanho = std::size_t(150) << 20;
  HANDLE h = CreateFileW(caminho.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n;
  WriteFile(h, "inicio", 6, &n, nullptr);
  LARGE_INTEGER pos;
  pos.QuadPart = LONGLONG(tamanho - 3);
  SetFilePointerEx(h, pos, nullptr, FILE_BEGIN);
  WriteFile(h, "fim", 3, &n, nullptr);
  CloseHandle(h);

  read_file_original = reinterpret_cast<TipoReadFile>(__imp_ReadFile);
  troca_read_file(reinterpret_cast<void *>(read_file_anotado));
  const Leitura r = conta(utf8(caminho), "");
  troca_read_file(reinterpret_cast<void *>(read_file_original));
  const Leitura inicio = conta(utf8(caminho), "inicio");
  const Leitura fim = conta(utf8(caminho), "fim");
  DeleteFileW(caminho.c_str());
  confere(r.falha == Falha::nenhuma && r.total == int64_t(tamanho) + 1 && inicio.total == 1 &&
              fim.total == 1,
          "read: 150 MiB file whole", std::to_string(r.total) + " characters + 1");
  confere(maior_pedido > 0 && maior_pedido <= DWORD(tamanho_do_buffer),
          "read: each request fits the part's buffer",
          "largest request " + std::to_string(maior_pedido));
  confere(outro_fio, "read: a file over the split threshold is read by more than one thread");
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
  if (argc > 2 && std::strcmp(argv[1], "--sai") == 0)
    hospedeiro_nativo().termina(int32_t(std::strtoll(argv[2], nullptr, 10)));
  if (argc > 1 && std::strcmp(argv[1], "--filho") == 0) {
    std::string_view args[64];
    const std::size_t quantos = hospedeiro_nativo().argumentos(argc, argv, args, 64);
    std::string saida;
    for (std::size_t i = 1; i < quantos && i < 64; ++i)
      saida += hex(std::string(args[i])) + "\n";
    hospedeiro_nativo().escreve(Fluxo::saida, saida);
    hospedeiro_nativo().termina(0);
  }
  // A test runner's own error mode is kept; the layer adds to it.
  SetErrorMode(SEM_NOGPFAULTERRORBOX);
  std::string_view nenhum[1];
  hospedeiro_nativo().argumentos(argc, argv, nenhum, 0);
  const UINT modo = GetErrorMode();
  confere((modo & SEM_NOGPFAULTERRORBOX) && (modo & SEM_FAILCRITICALERRORS),
          "error mode: caller's flags kept", std::to_string(modo));
  argumentos();
  divisao();
  argumentos_sem_memoria();
  status_de_saida();
  descricoes();
  descricoes_localizadas();
  const std::wstring dir = pasta_temporaria();
  entradas(dir);
  raizes();
  listagem(dir);
  leituras(dir);
  espera_e_avisa();
  dispositivos(dir);
  pedidos_limitados(dir);
  remove_arvore(dir);
  pipe_sem_tamanho();
  pipe_pelo_carregador();
  return termina_conferencia();
}
