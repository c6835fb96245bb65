// The console's screen kept as data: the text cells with their colours, the graphics plane, the cursor
// and the line editor. Both backends build on it, so placing text, wrapping, blanking and line editing
// work the same in the terminal and in the tests; a backend only supplies keys and shows the result.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "converter/console.h"

namespace kalvo {

struct Cell {
  enum class Kind : std::uint8_t { single, lead, trail };
  unsigned char byte = ' ';
  std::uint8_t colour = text_colour::white;
  Kind kind = Kind::single;
};

// One key as the line editor sees it. A character key carries its Shift-JIS bytes (one character).
struct Key {
  enum class Kind { character, enter, backspace, other };
  Kind kind = Kind::other;
  std::string sjis;
};

class ScreenConsole : public Console {
 public:
  void set_text_colour(int colour) override;
  void locate(int row, int column) override;
  void print(std::string_view sjis) override;
  void new_line() override;
  void clear_to_end_of_row() override;
  void clear_screen() override;
  void clear_rows(int first, int last) override;
  void show_cursor(bool visible) override;
  void set_cursor_shape(int first_line, int last_line) override;
  void flush() override {}
  void fill_rectangle(int x1, int y1, int x2, int y2, int colour) override;
  void outline_rectangle(int x1, int y1, int x2, int y2, int colour) override;
  std::string read_line(int row, int column) override;
  bool wait_key(std::optional<std::chrono::milliseconds> limit) override;

  // --- What the screen shows.
  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  // Shift-JIS bytes of `width` columns from row, column. A double-byte character cut by either edge
  // shows as a blank in the column it keeps.
  std::string text(int row, int column, int width) const;
  // The whole row without its trailing blanks.
  std::string row_text(int row) const;
  int dot(int x, int y) const { return dots_[static_cast<std::size_t>(y) * kDotsWide + x]; }
  // The graphics colour seen behind a text cell: the colour of most of its 8 × 16 dots (on a tie the
  // lower colour number).
  int cell_background(int row, int column) const;
  int cursor_row() const { return row_; }
  // Column 81 means the cursor stands past the end of the row (the next character wraps).
  int cursor_column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_first_line() const { return cursor_first_line_; }
  int cursor_last_line() const { return cursor_last_line_; }
  int current_text_colour() const { return colour_; }

 protected:
  ScreenConsole();
  // The next key, waiting at most `limit` (for ever without one); nullopt when the time ran out.
  virtual std::optional<Key> next_key(std::optional<std::chrono::milliseconds> limit) = 0;
  // Called after every change of the screen, cursor included.
  virtual void screen_changed() {}

 private:
  void put(int row, int column, unsigned char byte, Cell::Kind kind);
  void blank(int row, int column);
  void break_character_at(int row, int column);
  void next_row();
  void set_dot(int x, int y, int colour);

  std::array<std::array<Cell, kColumns>, kRows> cells_{};
  std::vector<std::uint8_t> dots_;
  int row_ = 1, column_ = 1;
  int colour_ = text_colour::white;
  bool cursor_visible_ = true;
  int cursor_first_line_ = 13, cursor_last_line_ = 14;
};

}  // namespace kalvo
