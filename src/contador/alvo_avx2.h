// Brackets a stretch of code compiled for AVX2 whatever the build's flags:
// every function defined between QUORVEX_INICIO_AVX2 and QUORVEX_FIM_AVX2
// carries the target, so the one binary still runs on any x86-64 and the
// front calls that code only after checking the CPU (nivel_detectado checks
// these same features). Put the stretch inside an anonymous namespace, apart
// from the few entry points the front calls: an inline function compiled
// here must never be merged with a baseline copy of the same name.
#pragma once

// A _Pragma takes one string literal, so these lines are not wrapped.
// clang-format off
#if defined(__clang__)
#define QUORVEX_INICIO_AVX2 \
  _Pragma("clang attribute push(__attribute__((target(\"avx2,popcnt,bmi\"))), apply_to = function)")
#define QUORVEX_FIM_AVX2 _Pragma("clang attribute pop")
#else
#define QUORVEX_INICIO_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,popcnt,bmi\")")
#define QUORVEX_FIM_AVX2 _Pragma("GCC pop_options")
#endif
// clang-format on
