// The AVX2 kernels' target (alvo.h): AVX2 with POPCNT and BMI1, the features
// nivel_detectado checks before the front calls them.
#pragma once

#include "alvo.h"

#define QUORVEX_INICIO_AVX2 QUORVEX_INICIO_ALVO("avx2,popcnt,bmi")
#define QUORVEX_FIM_AVX2 QUORVEX_FIM_ALVO
