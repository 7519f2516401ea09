#include "carga/carregador.h"

#include <string>

#include "carga/le_e_conta.h"
#include "carga/resolve_caixa.h"

bool fileExists(std::string_view filename, const Hospedeiro &host) {
  return host.consulta(filename) == Entrada::outra;
}

int64_t ler_arquivo_e_jogar_em_string(std::string_view nomearquivo, const PalavraPreparada &palavra,
                                      const Hospedeiro &host) {
  // The host's name for the lookup path is found once, and the read uses it;
  // the messages show the lookup path. The lookup has already asked the host
  // about the name it found, so its answer is fileExists's for that name and
  // the host is not asked again.
  const Resolucao nome_no_host = resolve_caixa(nomearquivo, host);
  if (!nome_no_host.achado) {
    std::string aviso = "\nler_arquivo_e_jogar_em_string - Arquivo NÃO encontrado: ";
    aviso += nomearquivo;
    aviso += '\n';
    host.escreve(Fluxo::erro, aviso);
  }
  // The read is attempted even when the test above failed: the host's own
  // error text then says why.
  const Leitura leitura = le_e_conta(host, nome_no_host.nome, palavra);
  if (leitura.falha != Falha::nenhuma) {
    std::string falha = leitura.falha == Falha::abrir ? "open" : "read";
    falha += ' ';
    falha += nomearquivo;
    falha += ": ";
    falha += host.descreve_erro(leitura.erro);
    host.escreve(Fluxo::saida, falha);
  }
  return leitura.total;
}
