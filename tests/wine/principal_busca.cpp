// Entry point of the counter's table built as a Windows program (with the
// small stand-in for GoogleTest beside it).
#include <gtest/gtest.h>

int main() { return testing::RunAllTests() == 0 ? 0 : 1; }
