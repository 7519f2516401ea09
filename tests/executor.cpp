#include "executor.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

std::string programa() {
  const char *e = std::getenv("QUORVEX_EXE");
  return e && *e ? e : QUORVEX_EXE_PADRAO;
}

namespace {

std::vector<std::string> palavras(const char *e) {
  std::vector<std::string> partes;
  std::istringstream in(e ? e : "");
  for (std::string p; in >> p;)
    partes.push_back(p);
  return partes;
}

// qemu-user given as the launcher runs a Linux program like any other: it
// is an emulator, not another system.
bool lancador_e_qemu() {
  const std::vector<std::string> l = lancador();
  return !l.empty() && fs::path(l[0]).filename().string().rfind("qemu-", 0) == 0;
}

} // namespace

std::vector<std::string> lancador() { return palavras(std::getenv("QUORVEX_LANCADOR")); }

bool sob_lancador() { return !lancador().empty() && !lancador_e_qemu(); }

std::vector<std::string> emulador() {
  const char *e = std::getenv("QUORVEX_EMULADOR");
  return palavras(e ? e : QUORVEX_EMULADOR_PADRAO);
}

bool sob_emulador() { return !emulador().empty() || lancador_e_qemu(); }

bool programa_disponivel(const std::string &nome) {
  const char *path = std::getenv("PATH");
  std::istringstream pastas(path ? path : "");
  for (std::string pasta; std::getline(pastas, pasta, ':');)
    if (access(((pasta.empty() ? "." : pasta) + "/" + nome).c_str(), X_OK) == 0)
      return true;
  return false;
}

bool pode_rodar_como_nobody() {
  const pid_t pid = fork();
  if (pid == 0)
    _exit(setgid(65534) == 0 && setuid(65534) == 0 ? 0 : 1);
  int st = 0;
  return pid > 0 && waitpid(pid, &st, 0) == pid && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// ---- What the tool writes -------------------------------------------------

const std::string banner =
    "Sintaxe:  quorvex arquivo palavra_procurar"
    "\nATENCAO - procura CASE Sensitive - NÃO procura maiusculas e minusculas"
    "\nExemplo:  quorvex p:\\areatecnica\\textos\\zilk.txt melancia "
    "\nRetorna em errorlevel o numero de linhas"
    "\nNO DOS, após chamar o programa, faça: SET NRO=%errorlevel% , e "
    "depois pode usar %NRO%\n";

Roteiro erro_argumentos() {
  return {{Para::erro, banner},
          {Para::erro, "\nERRO !!! - Faltam argumentos - revise a Sintaxe\n"}};
}

Roteiro eco(const std::string &arquivo, const std::string &palavra) {
  return {{Para::erro, banner},
          {Para::erro, "\nArquivo: " + arquivo + "\nPalavra pesquisar: " + palavra + "\n"}};
}

Segmento nao_encontrado(const std::string &caminho) {
  return {Para::erro,
          "\nler_arquivo_e_jogar_em_string - Arquivo NÃO encontrado: " + caminho + "\n"};
}

Segmento falha(const char *operacao, const std::string &caminho, int erro) {
  return {Para::saida, std::string(operacao) + " " + caminho + ": " + std::strerror(erro), true};
}

Segmento resultado(const std::string &contagem, const std::string &palavra) {
  return {Para::erro, "\nEncontrada(s) " + contagem + " ocorrencia(s) de " + palavra + "\n" +
                          "\nQuorvex - versão 30.03.2023 11:40" +
                          "\nDesenvolvido pela equipe do projeto Quorvex\n"};
}

Roteiro junta(Roteiro a, const Roteiro &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Roteiro achou(const std::string &arquivo, const std::string &palavra, const std::string &n) {
  return junta(eco(arquivo, palavra), {resultado(n, palavra)});
}

// ---- Running the program -------------------------------------------------

namespace {

// Reads every given pipe to its end without letting either fill up.
void drena(std::vector<std::pair<int, std::string *>> canais) {
  while (!canais.empty()) {
    std::vector<pollfd> pf;
    for (auto &c : canais)
      pf.push_back({c.first, POLLIN, 0});
    if (poll(pf.data(), pf.size(), -1) < 0 && errno != EINTR)
      return;
    for (std::size_t i = pf.size(); i-- > 0;) {
      if (!pf[i].revents)
        continue;
      char buf[65536];
      const ssize_t n = read(canais[i].first, buf, sizeof buf);
      if (n > 0) {
        canais[i].second->append(buf, std::size_t(n));
      } else if (n == 0 || errno != EINTR) {
        close(canais[i].first);
        canais.erase(canais.begin() + long(i));
      }
    }
  }
}

// Sets up one of the child's standard streams.
void liga(int alvo, Destino destino, int pipe_escrita) {
  switch (destino) {
  case Destino::pipe:
    dup2(pipe_escrita, alvo);
    break;
  case Destino::fechado:
    close(alvo);
    break;
  case Destino::cheio:
    dup2(open("/dev/full", O_WRONLY), alvo);
    break;
  case Destino::leitor_foi_embora: {
    int p[2];
    if (pipe(p) == 0) {
      close(p[0]);
      dup2(p[1], alvo);
    }
    break;
  }
  }
}

} // namespace

Saidas executa(const fs::path &dir, const std::vector<std::string> &args, const Opcoes &opcoes) {
  Saidas s;
  int p_erro[2], p_saida[2];
  if (pipe(p_erro) != 0 || pipe(p_saida) != 0)
    return s;
  std::vector<std::string> linha = opcoes.prefixo;
  for (const std::string &p : emulador())
    linha.push_back(p);
  for (const std::string &p : lancador())
    linha.push_back(p);
  std::string exe = programa();
  if (opcoes.como_nobody) {
    // The built program may sit where nobody cannot reach it (a clone under
    // /root): nobody runs a copy in the test's own world-readable folder,
    // named from that folder, where the run starts, so that the folders
    // above it (a private $TMPDIR, say) need not let nobody through.
    const fs::path copia = dir / "quorvex-copia";
    std::error_code erro;
    fs::copy_file(exe, copia, fs::copy_options::overwrite_existing, erro);
    fs::permissions(copia,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    erro);
    exe = "./quorvex-copia";
  }
  linha.push_back(exe);
  linha.insert(linha.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0)
      _exit(127);
    if (opcoes.como_nobody && (setgid(65534) != 0 || setuid(65534) != 0))
      _exit(126);
    const int nulo = open("/dev/null", O_RDONLY);
    dup2(nulo, STDIN_FILENO);
    liga(STDOUT_FILENO, opcoes.saida, opcoes.juntar ? p_erro[1] : p_saida[1]);
    liga(STDERR_FILENO, opcoes.erro, p_erro[1]);
    for (int fd : {p_erro[0], p_erro[1], p_saida[0], p_saida[1], nulo})
      if (fd > STDERR_FILENO)
        close(fd);
    std::vector<char *> argv;
    for (auto &a : linha)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(p_erro[1]);
  close(p_saida[1]);
  drena({{p_erro[0], &s.erro}, {p_saida[0], &s.saida}});
  int st = 0;
  waitpid(pid, &st, 0);
  s.status = WIFEXITED(st) ? WEXITSTATUS(st) : 1000 + WTERMSIG(st);
  return s;
}

// Compares what came out with the expected segments, in order. A host error
// sentence under a launcher must keep its form: the operation, the path, ": ",
// then a non-empty description with no line break at its end.
::testing::AssertionResult confere(const std::string &obtido, const Roteiro &roteiro,
                                   std::function<bool(Para)> inclui) {
  std::size_t pos = 0;
  for (const Segmento &seg : roteiro) {
    if (!inclui(seg.fluxo))
      continue;
    if (seg.falha_do_host && sob_lancador()) {
      const std::string forma = seg.texto.substr(0, seg.texto.find(": ") + 2);
      const std::string operacao = forma.substr(0, forma.find(' '));
      // Windows refuses to open a directory where Linux fails the read.
      const std::string resto = forma.substr(operacao.size());
      std::size_t achado = std::string::npos;
      for (const char *op : {"open", "read"})
        if (obtido.compare(pos, std::strlen(op) + resto.size(), op + resto) == 0)
          achado = pos + std::strlen(op) + resto.size();
      if (achado == std::string::npos)
        return ::testing::AssertionFailure()
               << "no failure text like '" << forma << "' at byte " << pos << " of:\n"
               << obtido;
      // The description runs up to the next text of the tool, which starts
      // with a line feed; it must not end with one of its own. On standard
      // output alone nothing follows it.
      std::size_t fim = obtido.find("\nEncontrada(s)", achado);
      if (fim == std::string::npos && !inclui(Para::erro))
        fim = obtido.size();
      if (fim == std::string::npos || fim == achado || obtido[fim - 1] == '\n' ||
          obtido[fim - 1] == '\r')
        return ::testing::AssertionFailure() << "bad host description in:\n" << obtido;
      pos = fim;
      continue;
    }
    if (obtido.compare(pos, seg.texto.size(), seg.texto) != 0)
      return ::testing::AssertionFailure() << "expected at byte " << pos << ":\n"
                                           << seg.texto << "\ngot:\n"
                                           << obtido.substr(pos);
    pos += seg.texto.size();
  }
  if (pos != obtido.size())
    return ::testing::AssertionFailure() << "unexpected trailing bytes:\n" << obtido.substr(pos);
  return ::testing::AssertionSuccess();
}

int status_esperado(uint64_t contagem) {
  const int baixo = int(contagem & 0xFF);
  return sob_lancador() && baixo == 0 && contagem != 0 ? 1 : baixo;
}

void confere_execucao(const fs::path &dir, const std::vector<std::string> &args,
                      const Roteiro &esperado, uint64_t contagem, Opcoes opcoes) {
  opcoes.juntar = false;
  const Saidas separadas = executa(dir, args, opcoes);
  EXPECT_TRUE(confere(separadas.erro, esperado, [](Para f) { return f == Para::erro; }));
  EXPECT_TRUE(confere(separadas.saida, esperado, [](Para f) { return f == Para::saida; }));
  EXPECT_EQ(separadas.status, status_esperado(contagem));
  opcoes.juntar = true;
  const Saidas juntas = executa(dir, args, opcoes);
  EXPECT_TRUE(confere(juntas.erro, esperado, [](Para) { return true; }));
  EXPECT_EQ(juntas.status, status_esperado(contagem));
}

void ComDiretorio::SetUp() {
  std::string modelo = (fs::temp_directory_path() / "quorvex-e2e-XXXXXX").string();
  ASSERT_NE(mkdtemp(modelo.data()), nullptr) << modelo << ": " << std::strerror(errno);
  dir = modelo;
  // Runs that drop root's rights must still reach their fixtures.
  chmod(dir.c_str(), 0755);
}

void ComDiretorio::TearDown() { fs::remove_all(dir); }
