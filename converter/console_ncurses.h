// The console in a real terminal, through ncursesw.
#pragma once

#include <memory>
#include <string>

#include "converter/console.h"

namespace kalvo {

struct TerminalConsole {
  std::unique_ptr<Console> console;  // null when the terminal cannot be used
  std::string failure;               // then: what the user is told (UTF-8)
};

// Takes over the terminal: needs one of at least 80 × 25. Destroying the console gives the terminal
// back and leaves the last text screen in it, as the old console kept it after the program ended.
TerminalConsole open_terminal_console();

}  // namespace kalvo
