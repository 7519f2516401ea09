// Brackets a stretch of code compiled for an instruction-set target whatever
// the build's flags: every function defined between QUORVEX_INICIO_ALVO("...")
// and QUORVEX_FIM_ALVO carries the target, so the one binary still runs on any
// x86-64 and the front calls that code only after checking the CPU. Put the
// stretch inside an anonymous namespace, apart from the few entry points the
// front calls: an inline function compiled there must never be merged with a
// baseline copy of the same name. alvo_avx2.h and alvo_avx512.h name the
// targets the kernels use.
#pragma once

// _Pragma takes one string literal: this makes it from the pragma's tokens,
// the target's quotes escaped, so the target string is written once.
#define QUORVEX_PRAGMA(...) _Pragma(#__VA_ARGS__)

#if defined(__clang__)
#define QUORVEX_INICIO_ALVO(alvo)                                                                  \
  QUORVEX_PRAGMA(clang attribute push(__attribute__((target(alvo))), apply_to = function))
#define QUORVEX_FIM_ALVO QUORVEX_PRAGMA(clang attribute pop)
#else
#define QUORVEX_INICIO_ALVO(alvo) QUORVEX_PRAGMA(GCC push_options) QUORVEX_PRAGMA(GCC target(alvo))
#define QUORVEX_FIM_ALVO QUORVEX_PRAGMA(GCC pop_options)
#endif
