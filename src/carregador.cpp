#include "carregador.h"

#include <string>

#include "leitor.h"
#include "resolve_caixa.h"

bool fileExists(std::string_view filename) { return consulta_entrada(filename) == Entrada::outra; }

Bloco ler_arquivo_e_jogar_em_string(
    std::string_view nomearquivo,
    const std::function<void(std::string_view parte, std::size_t inicio)> &ao_ler_parte) {
  // The host's name for the lookup path is found once, and both the test and
  // the read use it; the messages show the lookup path.
  const std::string nome_no_host = resolve_caixa(nomearquivo);
  if (!fileExists(nome_no_host)) {
    std::string aviso = "\nler_arquivo_e_jogar_em_string - Arquivo NÃO encontrado: ";
    aviso += nomearquivo;
    aviso += '\n';
    escreve(Fluxo::erro, aviso);
  }
  // The read is attempted even when the test above failed: the host's own
  // error text then says why.
  Leitura leitura = le_arquivo_inteiro(nome_no_host, ao_ler_parte);
  if (leitura.falha != Falha::nenhuma) {
    std::string falha = leitura.falha == Falha::abrir ? "open" : "read";
    falha += ' ';
    falha += nomearquivo;
    falha += ": ";
    falha += descreve_erro(leitura.erro);
    escreve(Fluxo::saida, falha);
  }
  return std::move(leitura.bytes);
}
