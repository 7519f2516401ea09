// The host this program runs on: one class, declared once here, whose
// members each host defines in its own folder (posix/ or windows/), split by
// concern. Only the host's own files include this.
#pragma once

#include "hospedeiro/hospedeiro.h"

class HospedeiroNativo final : public Hospedeiro {
public:
  std::size_t argumentos(int argc, char **argv, std::string_view *destino,
                         std::size_t n) const override;
  void escreve(Fluxo fluxo, std::string_view texto) const override;

  Entrada consulta(std::string_view caminho) const override;
  bool lista(std::string_view caminho,
             const std::function<void(std::string_view)> &cada_nome) const override;
  std::size_t raiz(std::string_view caminho) const override;
  bool separador(char c) const override;
  Aberto abre(std::string_view caminho) const override;
  Lido le(const Aberto &arquivo, char *destino, std::size_t n, uint64_t posicao) const override;
  void fecha(const Aberto &arquivo) const override;
  std::string descreve_erro(uint32_t erro) const override;

  unsigned processadores() const override;
  void *inicia_fio(const std::function<void()> &tarefa) const override;
  void espera_fio(void *fio) const override;
  void espera(const std::atomic<uint32_t> &valor, uint32_t visto) const override;
  void avisa(const std::atomic<uint32_t> &valor) const override;
  uint32_t erro_sem_memoria() const override;

protected:
  void encerra(int32_t status) const override;
};
