// Exponential and logarithm whose results are the same on every build and every processor. The C
// library's exp and log may differ by an ulp between versions, and glibc picks among variants of them
// (with or without fused multiply-add) at run time; the chance model's file and columns, and the days
// the sample writer draws from a seed, must not depend on that. These use only IEEE additions,
// multiplications and divisions in a fixed order (the whole build forbids contracting them into fused
// multiply-adds), so every build rounds alike. Both are accurate to a few ulp.
#pragma once

namespace pavu {

// e to the power x: 0 below -745, infinity above 709.78, NaN for NaN.
double exp_of(double x);

// Natural logarithm: -infinity for 0, NaN below 0 or for NaN, infinity for infinity.
double log_of(double x);

}  // namespace pavu
