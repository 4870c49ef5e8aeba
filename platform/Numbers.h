#pragma once

// Numbers the whole program computes alike: the extended-precision format its tones,
// thresholds and sizes are computed in, and the rounding they use.

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "tones and thresholds need the 80-bit extended format with a 64-bit significand");

// Round to the nearest integer, ties to even, in the default rounding mode.
long long RoundEven(long double value);
