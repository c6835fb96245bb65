#include "converter/leading_number.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace kalvo {

double read_leading_number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
  bool digits = false;
  auto take_digits = [&] {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      number += text[i++];
      digits = true;
    }
  };
  take_digits();
  if (i < text.size() && text[i] == '.') {
    number += text[i++];
    take_digits();
  }
  if (!digits) return 0.0;
  const double value = std::strtod(number.c_str(), nullptr);
  // Hundreds of digits overflow; no list is that long, and inf must not reach the rounding.
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace kalvo
