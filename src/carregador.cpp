#include "carregador.h"

#include <string>

#include "leitor.h"
#include "plataforma.h"
#include "resolve_caixa.h"

bool fileExists(std::string_view filename, const Hospedeiro &host) {
  return host.consulta(filename) == Entrada::outra;
}

int64_t ler_arquivo_e_jogar_em_string(std::string_view nomearquivo, const PalavraPreparada &palavra,
                                      const Hospedeiro &host) {
  // The host's name for the lookup path is found once, and both the test and
  // the read use it; the messages show the lookup path.
  const std::string nome_no_host = resolve_caixa(nomearquivo, host);
  if (!fileExists(nome_no_host, host)) {
    std::string aviso = "\nler_arquivo_e_jogar_em_string - Arquivo NÃO encontrado: ";
    aviso += nomearquivo;
    aviso += '\n';
    escreve(Fluxo::erro, aviso);
  }
  // The read is attempted even when the test above failed: the host's own
  // error text then says why.
  const Leitura leitura = le_e_conta(host, nome_no_host, palavra);
  if (leitura.falha != Falha::nenhuma) {
    std::string falha = leitura.falha == Falha::abrir ? "open" : "read";
    falha += ' ';
    falha += nomearquivo;
    falha += ": ";
    falha += host.descreve_erro(leitura.erro);
    escreve(Fluxo::saida, falha);
  }
  return leitura.total;
}
