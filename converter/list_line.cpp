/*
 * Formats list numbers and draws the archive list at rows fixed by the list number, so that a line
 * can be drawn again in place, for instance in red with the done mark. Both public drawing
 * functions check the number before draw_line turns it into a row.
 */
#include "converter/list_line.h"

#include <cstdio>

#include "common/sjis.h"

namespace kalvo {

std::string number_style(long long n) {
  char text[32];
  std::snprintf(text, sizeof text, n < 0 ? "%lld " : " %lld ", n);
  return text;
}

namespace {

bool names_listed_archive(long long n, const std::vector<std::string>& list_texts) {
  return n >= 1 && n <= static_cast<long long>(list_texts.size());
}

void draw_line(Console& console, long long n, const std::string& list_text, std::string_view tail) {
  char number[8];
  std::snprintf(number, sizeof number, "%2d", static_cast<int>(n));
  console.locate(static_cast<int>(n) + 7, 23);
  console.print("(" + std::string(number) + ") " + list_text + std::string(tail));
  console.new_line();
}

// Each warning replaces the one before it on the same two rows, since the screen does not scroll: the
// screen ends up with the number of archives that are too many.
void draw_over_limit_warning(Console& console, long long n) {
  static const std::string too_many = pavu::sjis("競馬詳細データーが多すぎます");
  static const std::string remove = pavu::sjis("個 取り除いて下さい");
  console.print(too_many);
  console.clear_to_end_of_row();
  console.new_line();
  // With n = 18 this prints " 2 " before the text: the excess over sixteen, not the total.
  console.print(number_style(n - kListLines) + remove);
  console.clear_to_end_of_row();
  console.new_line();
}

}  // namespace

void draw_list_line(Console& console, long long n, const std::vector<std::string>& list_texts) {
  // The limit is tested first, since number 17 may well have a list text but has no row of its
  // own.
  if (n > kListLines) {
    draw_over_limit_warning(console, n);
  } else if (names_listed_archive(n, list_texts)) {
    draw_line(console, n, list_texts[static_cast<std::size_t>(n - 1)], "");
  }
}

void draw_done_mark(Console& console, long long n, const std::vector<std::string>& list_texts) {
  static const std::string done = pavu::sjis(" 完了");
  console.set_text_colour(text_colour::red);
  if (n <= kListLines && names_listed_archive(n, list_texts))
    draw_line(console, n, list_texts[static_cast<std::size_t>(n - 1)], done);
  // White is set on the path that draws nothing as well, so a skipped number cannot leave red
  // behind.
  console.set_text_colour(text_colour::white);
}

}  // namespace kalvo
