/*
 * Holds a text screen and a dot plane in memory and applies drawing and editing calls to them.
 * Text passes from print through put into the cells while the cursor moves along and wraps;
 * graphics calls pass through set_dot into the dots. What changes the picture ends in
 * screen_changed, so a backend sees finished states. read_line combines next_key with locate,
 * print and clear_to_end_of_row. Rows and columns count from 1, dots from 0.
 */
#include "converter/screen_console.h"

#include <algorithm>

#include "common/sjis.h"

namespace kalvo {

ScreenConsole::ScreenConsole() : dots_(static_cast<std::size_t>(kDotsWide) * kDotsHigh, graphics_colour::black) {}

void ScreenConsole::set_text_colour(int colour) { colour_ = colour & 7; }

void ScreenConsole::locate(int row, int column) {
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
  screen_changed();
}

// Does not scroll: on the bottom row the cursor only returns to column 1, and further text
// overwrites that row.
void ScreenConsole::next_row() {
  row_ = std::min(row_ + 1, kRows);
  column_ = 1;
}

// Overwriting either half of a double-byte character leaves no half standing.
void ScreenConsole::break_character_at(int row, int column) {
  Cell& c = cells_[row - 1][column - 1];
  if (c.kind == Cell::Kind::lead && column < kColumns) {
    blank(row, column + 1);
  } else if (c.kind == Cell::Kind::trail && column > 1) {
    blank(row, column - 1);
  }
}

void ScreenConsole::blank(int row, int column) { cells_[row - 1][column - 1] = Cell{}; }

void ScreenConsole::put(int row, int column, unsigned char byte, Cell::Kind kind) {
  cells_[row - 1][column - 1] = Cell{byte, static_cast<std::uint8_t>(colour_), kind};
}

void ScreenConsole::print(std::string_view sjis) {
  for (std::size_t i = 0; i < sjis.size();) {
    auto lead = static_cast<unsigned char>(sjis[i]);
    bool wide = pavu::sjis_char_length(sjis, i) == 2;
    int width = wide ? 2 : 1;
    // After a character in column 80 the cursor rests at 81 and wraps here when the next one
    // comes. A double-byte character at column 80 wraps too (80 + 2 - 1 = 81), leaving that cell
    // as it was.
    if (column_ + width - 1 > kColumns) next_row();
    // Break what stands in the cells first, then fill them.
    break_character_at(row_, column_);
    if (wide) {
      // Must come before put writes the new lead: an old trail standing here blanks the cell to
      // its left, which would then be that new lead.
      break_character_at(row_, column_ + 1);
      put(row_, column_, lead, Cell::Kind::lead);
      put(row_, column_ + 1, static_cast<unsigned char>(sjis[i + 1]), Cell::Kind::trail);
    } else {
      put(row_, column_, lead, Cell::Kind::single);
    }
    column_ += width;
    i += static_cast<std::size_t>(width);
  }
  screen_changed();
}

void ScreenConsole::new_line() {
  next_row();
  screen_changed();
}

void ScreenConsole::clear_to_end_of_row() {
  // At column 81 no cell is left to clear, and break_character_at would index past the row.
  if (column_ > kColumns) return;
  break_character_at(row_, column_);
  for (int c = column_; c <= kColumns; ++c) blank(row_, c);
  screen_changed();
}

void ScreenConsole::clear_screen() {
  for (auto& row : cells_) row.fill(Cell{});
  std::fill(dots_.begin(), dots_.end(), graphics_colour::black);
  row_ = 1;
  column_ = 1;
  screen_changed();
}

void ScreenConsole::clear_rows(int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, kRows);
  for (int r = first; r <= last; ++r) cells_[r - 1].fill(Cell{});
  screen_changed();
}

void ScreenConsole::show_cursor(bool visible) {
  cursor_visible_ = visible;
  screen_changed();
}

void ScreenConsole::set_cursor_shape(int first_line, int last_line) {
  cursor_first_line_ = std::clamp(first_line, 0, 15);
  cursor_last_line_ = std::clamp(last_line, 0, 15);
  screen_changed();
}

void ScreenConsole::set_dot(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kDotsWide || y >= kDotsHigh) return;
  dots_[static_cast<std::size_t>(y) * kDotsWide + x] = static_cast<std::uint8_t>(colour & 7);
}

void ScreenConsole::fill_rectangle(int x1, int y1, int x2, int y2, int colour) {
  // Corners may come in any order. A rectangle wholly off the screen leaves left above right (650
  // to 700 gives 650 and 639), so nothing is drawn.
  int left = std::max(std::min(x1, x2), 0), right = std::min(std::max(x1, x2), kDotsWide - 1);
  int top = std::max(std::min(y1, y2), 0), bottom = std::min(std::max(y1, y2), kDotsHigh - 1);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) set_dot(x, y, colour);
  screen_changed();
}

void ScreenConsole::outline_rectangle(int x1, int y1, int x2, int y2, int colour) {
  int left = std::min(x1, x2), right = std::max(x1, x2);
  int top = std::min(y1, y2), bottom = std::max(y1, y2);
  // Only the running coordinate is clipped. An edge off the screen keeps its place and set_dot
  // drops it, so no false border appears at the screen's rim.
  for (int x = std::max(left, 0); x <= std::min(right, kDotsWide - 1); ++x) {
    set_dot(x, top, colour);
    set_dot(x, bottom, colour);
  }
  for (int y = std::max(top, 0); y <= std::min(bottom, kDotsHigh - 1); ++y) {
    set_dot(left, y, colour);
    set_dot(right, y, colour);
  }
  screen_changed();
}

std::string ScreenConsole::text(int row, int column, int width) const {
  std::string out;
  int last = std::min(column + width - 1, kColumns);
  for (int c = std::max(column, 1); c <= last; ++c) {
    const Cell& cell = cells_[row - 1][c - 1];
    if (cell.kind == Cell::Kind::lead) {
      if (c == last) {
        out += ' ';
      } else {
        out += static_cast<char>(cell.byte);
        out += static_cast<char>(cells_[row - 1][c].byte);
        ++c;
      }
    } else if (cell.kind == Cell::Kind::trail) {
      out += ' ';
    } else {
      out += static_cast<char>(cell.byte);
    }
  }
  return out;
}

std::string ScreenConsole::row_text(int row) const {
  std::string out = text(row, 1, kColumns);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is erased.
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

int ScreenConsole::cell_background(int row, int column) const {
  std::array<int, 8> count{};
  int x0 = (column - 1) * (kDotsWide / kColumns), y0 = (row - 1) * (kDotsHigh / kRows);
  for (int y = y0; y < y0 + kDotsHigh / kRows; ++y)
    for (int x = x0; x < x0 + kDotsWide / kColumns; ++x) ++count[dot(x, y)];
  return static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
}

std::string ScreenConsole::read_line(int row, int column) {
  locate(row, column);
  // locate may have clamped the column; the field and backspace must count from where typing
  // really starts.
  column = column_;
  // Each Shift-JIS byte takes one column, so the limit counts bytes: from column 71 it is 80 - 71
  // + 1 = 10. Within it print never wraps.
  const std::size_t field = static_cast<std::size_t>(kColumns - column + 1);
  std::string line;
  // A pasted line too long for the field rings once, not once for every character that did not fit.
  bool refused = false;
  for (;;) {
    std::optional<Key> key = next_key(std::nullopt);
    if (!key) continue;
    if (key->kind != Key::Kind::character) refused = false;
    switch (key->kind) {
      case Key::Kind::enter:
        return line;
      case Key::Kind::backspace: {
        if (line.empty()) break;
        // Walks from the start, since a trail byte can have the value of a lead byte and the end
        // alone does not tell. With a one-byte and then a double-byte character, last goes 0, 1
        // and one byte remains.
        std::size_t last = 0;
        for (std::size_t i = 0; i < line.size();) {
          last = i;
          i += pavu::sjis_char_length(line, i);
        }
        line.erase(last);
        locate(row, column + static_cast<int>(line.size()));
        clear_to_end_of_row();
        break;
      }
      case Key::Kind::character:
        if (key->sjis.empty()) break;
        if (line.size() + key->sjis.size() > field) {
          if (!refused) bell();
          refused = true;
          break;
        }
        print(key->sjis);
        line += key->sjis;
        break;
      case Key::Kind::other:
        break;
    }
  }
}

bool ScreenConsole::wait_key(std::optional<std::chrono::milliseconds> limit) { return next_key(limit).has_value(); }

}  // namespace kalvo
