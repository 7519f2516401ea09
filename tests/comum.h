// Helpers shared by the test programs.
#pragma once

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// QUORVEX_COM_ASAN is defined under AddressSanitizer (GCC says so with a
// macro, clang through __has_feature): memory caps and address-space limits
// do not work with its shadow memory.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEX_COM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEX_COM_ASAN 1
#endif
#endif

// Writes `conteudo` to `caminho` byte for byte, replacing any file there.
inline void escreve_arquivo(const std::filesystem::path &caminho, const std::string &conteudo) {
  std::ofstream(caminho, std::ios::binary) << conteudo;
}

// Table cases carry a `nome`: it names each case in test listings...
template <class Caso> std::string nome_do_caso(const testing::TestParamInfo<Caso> &info) {
  return std::string(info.param.nome);
}

// ...and in failure messages, instead of a dump of the struct's bytes.
// GoogleTest finds PrintTo by argument-dependent lookup, so a test file whose
// cases live in an anonymous namespace brings it in there with
// `using ::PrintTo;`.
template <class Caso>
requires requires(const Caso &caso) { caso.nome; }
void PrintTo(const Caso &caso, std::ostream *saida) { *saida << caso.nome; }
