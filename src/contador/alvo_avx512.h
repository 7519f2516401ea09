// The AVX-512 kernels' target (alvo.h): F, BW and VL, with AVX2's features
// and BMI2. The front calls that code only after nivel_detectado has checked
// both the CPU and that the operating system saves the opmask and ZMM
// registers.
#pragma once

#include "alvo.h"

#define QUORVEX_INICIO_AVX512 QUORVEX_INICIO_ALVO("avx512f,avx512bw,avx512vl,avx2,popcnt,bmi,bmi2")
#define QUORVEX_FIM_AVX512 QUORVEX_FIM_ALVO
