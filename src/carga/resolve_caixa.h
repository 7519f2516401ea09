// Finds the host's name for an upper-case lookup path, the same way on every
// host: the tool's upper-case mapping is its own, and neither a POSIX file
// system nor Windows's case table matches names by it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "hospedeiro/hospedeiro.h"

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
// on it. The root part and the separators stay as written. No path is asked
// about twice: `achado` says whether the name returned is a file (what
// fileExists would answer for it), so the caller need not ask again.
struct Resolucao {
  std::string nome;
  bool achado = false;
};
Resolucao resolve_caixa(std::string_view caminho, const Hospedeiro &host);
