// kalvo14: lists the race-data archives of the current directory, unpacks the chosen ones and files
// their race cards and horse records for the predictor.
#include <cstdio>
#include <exception>

#include "converter/console_ncurses.h"
#include "converter/converter_flow.h"

int main() {
  kalvo::TerminalConsole terminal = kalvo::open_terminal_console();
  if (!terminal.console) {
    std::fprintf(stderr, "%s\n", terminal.failure.c_str());
    return 1;
  }
  kalvo::Ending ending = kalvo::Ending::stopped;
  try {
    ending = kalvo::run_converter(*terminal.console, ".");
  } catch (const std::exception& error) {
    terminal.console.reset();
    std::fprintf(stderr, "kalvo14: %s\n", error.what());
    return 1;
  }
  terminal.console.reset();
  return ending == kalvo::Ending::stopped ? 1 : 0;
}
