// Finds the host's name for an upper-case lookup path, the same way on every
// host: the tool's upper-case mapping is its own, and neither a POSIX file
// system nor Windows's case table matches names by it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "plataforma.h"

// What the lookup asks of the host. The default is the platform seam's own;
// tests hand in a made-up tree.
struct Hospedeiro {
  std::function<Entrada(std::string_view)> consulta = consulta_entrada;
  std::function<bool(std::string_view, const std::function<void(std::string_view)> &)> lista =
      lista_diretorio;
  std::function<std::size_t(std::string_view)> raiz = comprimento_da_raiz;
  std::function<bool(char)> separador = separa_componentes;
};

// The search stops after this many metadata queries or directory listings,
// so that a tree full of case variants and links cannot make a run slow: a
// listing reads one directory once, and no real path needs this many.
constexpr int limite_consultas = 4096;
constexpr int limite_listagens = 256;

// Maps the lookup path to a name the host can open. A path that names an
// existing file (not a directory) as written is kept. Otherwise, component by
// component after the root part, the choices are the entry the host itself
// matches first, then every entry whose upper-cased name equals the
// component, in byte order of the names; a choice that leads nowhere (a file
// used as a directory, a dangling link, a missing rest) gives way to the
// next. The first combination that reaches an existing file is returned.
// When none does (or the bounds above run out), the path of first choices is
// returned, missing components as written, so the host reports its own error
// on it. The root part and the separators stay as written.
std::string resolve_caixa(std::string_view caminho, const Hospedeiro &host = {});
