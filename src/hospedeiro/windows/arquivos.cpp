// Files on Windows: the metadata query (which follows links and never
// connects to a named pipe), directory listing, and reading: a disk file at
// offsets with overlapped requests, so that several threads read one handle
// at once; pipes in order; character devices other than NUL refused.
#include "hospedeiro/windows/interno.h"

#include <algorithm>

namespace {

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

// The event a thread's reads wait on. Several threads read one handle at
// once, so the handle itself cannot signal whose request is done; one event
// per thread, made at its first read and kept until the thread ends, spares
// the two extra system calls per read that an event per request costs.
// ReadFile resets it before each request. Null when none could be made; the
// next read tries again.
HANDLE evento_do_fio() {
  struct Evento {
    HANDLE h = nullptr;
    ~Evento() {
      if (h)
        CloseHandle(h);
    }
  };
  thread_local Evento evento;
  if (!evento.h)
    evento.h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return evento.h;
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

Entrada HospedeiroNativo::consulta(std::string_view caminho) const {
  if (!nome_consultavel(caminho))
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

bool HospedeiroNativo::lista(std::string_view caminho,
                             const std::function<void(std::string_view)> &cada_nome) const {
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

Aberto HospedeiroNativo::abre(std::string_view caminho) const {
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

void HospedeiroNativo::fecha(const Aberto &arquivo) const {
  if (arquivo.aberto())
    CloseHandle(reinterpret_cast<HANDLE>(arquivo.alca));
}

Lido HospedeiroNativo::le(const Aberto &arquivo, char *destino, std::size_t n,
                          uint64_t posicao) const {
  const HANDLE h = reinterpret_cast<HANDLE>(arquivo.alca);
  OVERLAPPED o{};
  o.Offset = DWORD(posicao);
  o.OffsetHigh = DWORD(posicao >> 32);
  o.hEvent = evento_do_fio();
  if (!o.hEvent)
    return {0, GetLastError()};
  DWORD lidos = 0, erro = 0;
  const DWORD pedido = DWORD(std::min<std::size_t>(n, DWORD(1) << 30)); // a DWORD request
  if (!ReadFile(h, destino, pedido, nullptr, &o) && (erro = GetLastError()) == ERROR_IO_PENDING)
    erro = 0;
  if (!erro && !GetOverlappedResult(h, &o, &lidos, TRUE))
    erro = GetLastError();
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
