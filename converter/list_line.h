// The lines of the archive list: the normal line, the line marked as done and the warning shown when
// more archives are listed than the screen holds (sixteen lines, rows 8 to 23).
#pragma once

#include <string>
#include <vector>

#include "converter/console.h"

namespace kalvo {

inline constexpr int kListLines = 16;

// A number printed alone: one leading blank when not negative (a minus sign otherwise), the digits,
// one trailing blank: 3 → " 3 ".
std::string number_style(long long n);

// List line n at row n + 7: "(" at column 23, n right-aligned in columns 24–25, then ") " and the list
// text, in the current colour, ending the line. For n > 16 the over-limit warning at the cursor instead.
// list_texts holds the list text of list number n at index n - 1.
void draw_list_line(Console& console, long long n, const std::vector<std::string>& list_texts);

// List line n in red with " 完了" after the list text; the colour is white afterwards. Draws nothing
// (but still leaves white) for n > 16 and for a number that names no listed archive.
void draw_done_mark(Console& console, long long n, const std::vector<std::string>& list_texts);

}  // namespace kalvo
