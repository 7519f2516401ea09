#include <gtest/gtest.h>

#include "texto.h"

TEST(Texto, Placeholder) { EXPECT_EQ(conta_caracteres("\xE2\x82\x41"), 3); }
