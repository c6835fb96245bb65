// The console in a real terminal, through ncursesw.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "converter/console.h"

namespace kalvo {

struct TerminalConsole {
  std::unique_ptr<Console> console;  // null when the terminal cannot be used
  std::string failure;               // then: what the user is told (UTF-8)
};

// The terminal's size as the console sees it before taking the terminal over: columns and rows (none
// when unknown), a way to send it bytes and a short wait for it to answer.
struct TerminalSize {
  std::function<std::optional<std::pair<int, int>>()> size;
  std::function<void(std::string_view)> send;
  std::function<void()> wait;
};

// The xterm request to make the window 25 rows by 80 columns.
inline constexpr std::string_view kWindowSizeRequest = "\x1b[8;25;80t";

// The fewest rows the console works in. A terminal of 24 rows (the common default) shows the screen
// without its row 3, which the converter never writes: the counter row and the prompt rows stay
// apart by the frame's red alone.
inline constexpr int kFewestRows = 24;
inline constexpr int kLeftOutRow = 3;
// The terminal row (from 1) a screen row shows on, with `rows` terminal rows; 0 for a row left out.
int terminal_row(int screen_row, int rows);

// Thrown when the terminal is gone (closed, hung up): the program ends at once, its state files as
// they stand.
class TerminalGone : public std::runtime_error {
 public:
  TerminalGone() : std::runtime_error("the terminal is gone") {}
};

// A terminal smaller than 80 × 24 is asked to grow (many terminals ignore it) and looked at again.
// The size that is still too small, or none when the terminal is (now) large enough or its size is
// unknown.
std::optional<std::pair<int, int>> too_small_after_asking(const TerminalSize& terminal);

// Takes over the terminal: needs one of at least 80 × 24 that can place the cursor (not TERM=dumb). Destroying the console gives the terminal
// back and leaves the last text screen in it, as the old console kept it after the program ended.
TerminalConsole open_terminal_console();

}  // namespace kalvo
