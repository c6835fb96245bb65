// The converter's console: an 80 × 25 text screen over a 640 × 400-dot graphics plane, and the
// keyboard. The converter draws and reads only through this interface; one backend shows it in a real
// terminal (console_ncurses), another keeps it in memory for the tests (console_memory).
//
// Rows and columns count from 1, dots from 0. Text is Shift-JIS: a double-byte character takes two
// columns, a single-byte one (half-width katakana included) one column.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kalvo {

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;
inline constexpr int kDotsWide = 640;
inline constexpr int kDotsHigh = 400;

// Text colours as the program numbers them.
namespace text_colour {
inline constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, yellow = 6, white = 7;
}

// Graphics colours as the program numbers them: a different order from the text colours. A number
// above 7 keeps only its low three bits.
namespace graphics_colour {
inline constexpr int black = 0, blue = 1, red = 2, magenta = 3, green = 4, cyan = 5, yellow = 6, white = 7;
}

class Console {
 public:
  virtual ~Console() = default;

  // --- Text screen. The screen never scrolls: a line end or a wrap on row 25 keeps the cursor on
  // row 25, so later text overwrites that row.
  virtual void set_text_colour(int colour) = 0;
  virtual void locate(int row, int column) = 0;
  // Prints at the cursor in the current text colour and moves the cursor past the text; text that
  // does not fit on the row continues at column 1 of the next row.
  virtual void print(std::string_view sjis) = 0;
  // Moves the cursor to column 1 of the next row.
  virtual void new_line() = 0;
  // Blanks the text from the cursor to the end of its row; the cursor stays.
  virtual void clear_to_end_of_row() = 0;
  // Blanks the whole text screen and the graphics plane (all black) and puts the cursor at row 1,
  // column 1.
  virtual void clear_screen() = 0;
  // Blanks text rows first..last; the graphics plane under them stays.
  virtual void clear_rows(int first, int last) = 0;
  virtual void show_cursor(bool visible) = 0;
  // The cursor drawn over lines first..last of the 16 dot lines of a character cell (0 at the top):
  // 13–14 is an underline, 0–15 a block.
  virtual void set_cursor_shape(int first_line, int last_line) = 0;

  // Shows what has been drawn. A backend may hold changes back until then, or until the program waits
  // for a key or rings the bell, so that many changes cost one showing.
  virtual void flush() = 0;

  // --- Graphics plane. Corners are included; dots outside the plane are ignored.
  virtual void fill_rectangle(int x1, int y1, int x2, int y2, int colour) = 0;
  virtual void outline_rectangle(int x1, int y1, int x2, int y2, int colour) = 0;

  // --- Keyboard.
  // Reads one typed line at row, column: typed characters are echoed in the current text colour,
  // Backspace takes back the last character, Enter ends the line. The field reaches to the end of the
  // row; characters that do not fit ring the bell once, until a key other than a character comes.
  // Returns the line as typed (Shift-JIS).
  virtual std::string read_line(int row, int column) = 0;
  // Waits for one key, at most `limit` (for ever without one). True when a key ended the wait; that
  // key is used up.
  virtual bool wait_key(std::optional<std::chrono::milliseconds> limit) = 0;
  // Throws away keys typed ahead.
  virtual void discard_keys() = 0;
  virtual void bell() = 0;
};

}  // namespace kalvo
