// The system's error texts: FormatMessageW in the first language that has
// the text, without the line break it ends with, else "winapi error #N".
#include "hospedeiro/windows/interno.h"

#include <algorithm>

namespace {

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

std::string HospedeiroNativo::descreve_erro(uint32_t erro) const {
  std::wstring texto;
  for (const LANGID idioma : idiomas_das_descricoes())
    if (texto_do_sistema(erro, idioma, texto)) {
      apara_quebra_final(texto);
      return para_utf8(texto.data(), texto.size());
    }
  return "winapi error #" + std::to_string(erro);
}
