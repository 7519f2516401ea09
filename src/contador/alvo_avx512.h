// Brackets a stretch of code compiled for AVX-512 (F, BW, VL) whatever the
// build's flags, as alvo_avx2.h does for AVX2: the front calls that code
// only after nivel_detectado has checked both the CPU and that the operating
// system saves the opmask and ZMM registers. Put the stretch inside an
// anonymous namespace, apart from the entry points the front calls.
#pragma once

// A _Pragma takes one string literal, so these lines are not wrapped.
// clang-format off
#if defined(__clang__)
#define QUORVEX_INICIO_AVX512 \
  _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw,avx512vl,avx2,popcnt,bmi,bmi2\"))), apply_to = function)")
#define QUORVEX_FIM_AVX512 _Pragma("clang attribute pop")
#else
#define QUORVEX_INICIO_AVX512 _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw,avx512vl,avx2,popcnt,bmi,bmi2\")")
#define QUORVEX_FIM_AVX512 _Pragma("GCC pop_options")
#endif
// clang-format on
