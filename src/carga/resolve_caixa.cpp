#include "carga/resolve_caixa.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "texto/texto.h"

namespace {

struct Componente {
  std::string_view nome;
  std::string_view separador; // the separators after it, as written; may be empty
};

// A depth-first walk over the choices. Each path is built as a string from
// the names chosen so far, so a component that is too long for the host in
// its upper-case form costs only a failed query, and the name handed to the
// host is no longer than the one on disk.
class Busca {
public:
  Busca(const Hospedeiro &host, std::vector<Componente> componentes)
      : host_(host), componentes_(std::move(componentes)) {}

  // True when a file was found (in `achado`); otherwise `primeira` holds the
  // path of first choices.
  bool procura(std::size_t i, const std::string &prefixo) {
    const std::string_view componente = componentes_[i].nome;
    // The host's own match first; the listing only when it leads nowhere.
    if (tenta(i, prefixo, componente))
      return true;
    if (!esgotado_) {
      for (const std::string &nome : variantes(prefixo, componente)) {
        if (tenta(i, prefixo, nome))
          return true;
        if (esgotado_)
          break;
      }
    }
    // No choice here existed at all (or the bounds ran out before one did).
    anota_primeira(prefixo + resto(i));
    return false;
  }

  // The host's answer for a path, asked once: the walk may reach the path
  // as written again, and links may lead to a path already seen.
  bool consulta(const std::string &caminho, Entrada &e) {
    if (const auto it = respostas_.find(caminho); it != respostas_.end()) {
      e = it->second;
      return true;
    }
    if (consultas_ >= limite_consultas) {
      esgotado_ = true;
      return false;
    }
    ++consultas_;
    e = host_.consulta(caminho);
    respostas_.emplace(caminho, e);
    return true;
  }

  bool vazia() const { return componentes_.empty(); }

  std::string achado;
  std::optional<std::string> primeira;

private:
  // One choice for component i: true when it leads to a file.
  bool tenta(std::size_t i, const std::string &prefixo, std::string_view nome) {
    const Componente &c = componentes_[i];
    const bool ultimo = i + 1 == componentes_.size();
    std::string caminho = prefixo;
    caminho += nome;
    if (ultimo)
      caminho += c.separador;
    Entrada e;
    if (!consulta(caminho, e) || e == Entrada::inexistente)
      return false;
    if (ultimo) {
      if (e == Entrada::outra) {
        achado = std::move(caminho);
        return true;
      }
      anota_primeira(caminho);
      return false;
    }
    caminho += c.separador;
    if (e != Entrada::diretorio) {
      anota_primeira(caminho + resto(i + 1));
      return false;
    }
    return procura(i + 1, caminho);
  }

  // The other entries of the directory whose upper-cased name is the
  // component, in byte order (char_traits<char> compares as unsigned), so
  // the choice never depends on the order the host lists them in.
  std::vector<std::string> variantes(const std::string &diretorio, std::string_view componente) {
    std::vector<std::string> nomes;
    if (listagens_ >= limite_listagens) {
      esgotado_ = true;
      return nomes;
    }
    ++listagens_;
    host_.lista(diretorio, [&](std::string_view nome) {
      if (nome != componente && maiusculas(nome) == componente)
        nomes.emplace_back(nome);
    });
    std::sort(nomes.begin(), nomes.end());
    nomes.erase(std::unique(nomes.begin(), nomes.end()), nomes.end());
    return nomes;
  }

  // Components i.. as written.
  std::string resto(std::size_t i) const {
    std::string r;
    for (; i < componentes_.size(); ++i) {
      r += componentes_[i].nome;
      r += componentes_[i].separador;
    }
    return r;
  }

  // The first path that ends, found or not, is the path of first choices.
  void anota_primeira(std::string caminho) {
    if (!primeira)
      primeira = std::move(caminho);
  }

  const Hospedeiro &host_;
  const std::vector<Componente> componentes_;
  std::map<std::string, Entrada> respostas_;
  int consultas_ = 0;
  int listagens_ = 0;
  bool esgotado_ = false;
};

} // namespace

Resolucao resolve_caixa(std::string_view caminho, const Hospedeiro &host) {
  // The root part, and any separators right after it, stay as written.
  std::size_t i = std::min(host.raiz(caminho), caminho.size());
  while (i < caminho.size() && host.separador(caminho[i]))
    ++i;
  const std::string raiz(caminho.substr(0, i));
  std::vector<Componente> componentes;
  while (i < caminho.size()) {
    std::size_t fim = i;
    while (fim < caminho.size() && !host.separador(caminho[fim]))
      ++fim;
    std::size_t depois = fim;
    while (depois < caminho.size() && host.separador(caminho[depois]))
      ++depois;
    componentes.push_back({caminho.substr(i, fim - i), caminho.substr(fim, depois - fim)});
    i = depois;
  }
  Busca busca(host, std::move(componentes));
  // The usual case costs one query: the file is there as written.
  Entrada e;
  const bool consultado = busca.consulta(std::string(caminho), e);
  if (consultado && e == Entrada::outra)
    return {std::string(caminho), true};
  if (busca.vazia())
    return {std::string(caminho), false};

  if (busca.procura(0, raiz))
    return {busca.achado, true};
  return {busca.primeira ? *busca.primeira : std::string(caminho), false};
}
