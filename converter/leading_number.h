// How the converter reads a typed answer, a done-log line and the batch position: the number spelled
// by the text's leading part (leading blanks skipped, an optional sign, digits, an optional decimal
// point and fraction). Whatever follows ends the number, a blank included, so "1 2" reads as 1; a
// text without such a part reads as 0.
#pragma once

#include <string_view>

namespace kalvo {

double read_leading_number(std::string_view text);

}  // namespace kalvo
