// quorvex: counts the non-overlapping occurrences of a word in a file and
// exits with the count, so that a batch file can read it from ERRORLEVEL.
#include <cstdint>
#include <string>

#include "carga/carregador.h"
#include "contador/contador.h"
#include "hospedeiro/hospedeiro.h"
#include "texto/texto.h"

const Texto wversao = "30.03.2023 11:40";

Texto converteintparastring(int64_t variavel) {
  // Work on the magnitude as unsigned so that INT64_MIN needs no special case.
  uint64_t resto = variavel < 0 ? 0 - uint64_t(variavel) : uint64_t(variavel);
  char digitos[20];
  int n = 0;
  do {
    digitos[n++] = char('0' + resto % 10);
    resto /= 10;
  } while (resto != 0);
  Texto texto = variavel < 0 ? "-" : "";
  while (n > 0)
    texto += digitos[--n];
  return texto;
}

// The host takes the low 32 bits of the count; ERRORLEVEL shows them as a
// signed number (and a POSIX parent only the low 8).
int32_t status_de_saida(int64_t contagem) { return int32_t(uint32_t(uint64_t(contagem))); }

int main(int argc, char **argv) {
  const Hospedeiro &host = hospedeiro_nativo();
  // Room for one argument too many, to tell "too many" from "two".
  std::string_view argumentos[3];
  const std::size_t wquantos = host.argumentos(argc, argv, argumentos, 3);

  host.escreve(Fluxo::erro, "Sintaxe:  quorvex arquivo palavra_procurar");
  host.escreve(Fluxo::erro,
               "\nATENCAO - procura CASE Sensitive - NÃO procura maiusculas e minusculas");
  host.escreve(Fluxo::erro, "\nExemplo:  quorvex p:\\areatecnica\\textos\\zilk.txt melancia ");
  host.escreve(Fluxo::erro, "\nRetorna em errorlevel o numero de linhas");
  host.escreve(
      Fluxo::erro,
      "\nNO DOS, após chamar o programa, faça: SET NRO=%errorlevel% , e depois pode usar %NRO%\n");

  // A host that had no memory to hand the arguments over says so as a read
  // that had none does, and the run ends as with none.
  if (wquantos == Hospedeiro::argumentos_recusados) {
    escreve_junto(host, Fluxo::saida,
                  {"argumentos: ", host.descreve_erro(host.erro_sem_memoria())});
    host.termina(0);
  }
  if (wquantos != 2) {
    host.escreve(Fluxo::erro, "\nERRO !!! - Faltam argumentos - revise a Sintaxe\n");
    host.termina(0);
  }
  const std::string_view warquivo = argumentos[0];
  const std::string_view palavra_atual = argumentos[1];

  // The word may be as long as the command line allows: the texts that
  // show it, and its preparation, take their memory from the host.
  escreve_junto(host, Fluxo::erro, {"\nArquivo: ", warquivo});
  escreve_junto(host, Fluxo::erro, {"\nPalavra pesquisar: ", palavra_atual, "\n"});

  // The word is prepared once; the file is counted as it is read, never
  // held whole, so its content is never a value of the run. A word the
  // host had no memory to prepare fails the read as the count does.
  const PalavraPreparada palavra(palavra_atual, host);
  const int64_t wnro_ocorrencias =
      ler_arquivo_e_jogar_em_string(apara(maiusculas(warquivo)), palavra, host);

  escreve_junto(host, Fluxo::erro,
                {"\nEncontrada(s) ", converteintparastring(wnro_ocorrencias), " ocorrencia(s) de ",
                 palavra_atual, "\n"});
  host.escreve(Fluxo::erro,
               "\nQuorvex - versão " + wversao + "\nDesenvolvido pela equipe do projeto Quorvex\n");

  host.termina(status_de_saida(wnro_ocorrencias));
}
