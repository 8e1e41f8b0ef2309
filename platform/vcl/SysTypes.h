#pragma once
// Basic types shared by the whole program.
#include <cstdint>
#include <limits>
#include <string>

// All sample, spectrum and measurement arithmetic uses 80-bit extended floats.
using extended = long double;
static_assert(std::numeric_limits<extended>::digits == 64,
              "extended must be the 80-bit x87 format (64-bit mantissa)");

// Texts are UTF-8.
using String = std::string;
