// kalvo14: lists the race-data archives of the current directory, unpacks the chosen ones and files
// their race cards and horse records for the predictor.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "converter/console_ncurses.h"
#include "converter/converter_flow.h"

namespace {

// The exit statuses 0 and 1 described in the epilogue are decided in main below, so the text and
// those returns have to change together.
const pavu::cli::Program kConverterProgram = {
    .name = "kalvo14",
    .synopsis = "kalvo14",
    .description =
        "The converter: lists the race-data archives of the current directory (named\n"
        "like 9612155.lzh: year, month, day and racecourse) in a terminal of at least\n"
        "80 x 24, unpacks the ones chosen by list number (* for all of them) and files\n"
        "their race cards and horse records as R<code>.JRA and H<code>.JRA in the same\n"
        "directory, for the predictor. An empty answer ends it.\n",
    .operands = {},
    .epilogue = "While it works it keeps the files tmp (the archives filed) and ooo.tmp (the\n"
                "position of a batch) in the directory, or .kalvo14-tmp and .kalvo14-ooo.tmp\n"
                "where a file of the user's stands under either name; a normal end removes\n"
                "them, and an interrupted run continues from them at the next start.\n"
                "Exit status: 0 when the converter ended normally, 1 when an archive could not\n"
                "be filed or there is no terminal, 2 when the command line is wrong.\n",
};

}  // namespace

int main(int argc, char** argv) {
  // The views borrow the characters of argv, which outlive main; argv[0], the program name, is
  // left out.
  std::vector<std::string_view> words(argv + 1, argv + argc);
  pavu::cli::CommandLine line = pavu::cli::read_command_line(kConverterProgram, {}, words);
  // Any reading other than run is answered here, before a terminal is opened, so its text goes to
  // the ordinary output streams.
  if (line.reading != pavu::cli::Reading::run)
    return pavu::cli::answer(kConverterProgram, line.reading, line.message, std::cout, std::cerr);

  kalvo::TerminalConsole terminal = kalvo::open_terminal_console();
  if (!terminal.console) {
    std::fprintf(stderr, "%s\n", terminal.failure.c_str());
    return 1;
  }
  // Both handlers below return, so the last line sees only what run_converter returned, not this
  // starting value.
  kalvo::Ending ending = kalvo::Ending::stopped;
  try {
    ending = kalvo::run_converter(*terminal.console, ".");
  } catch (const kalvo::TerminalGone&) {
    // Nobody is left to read a message; the state files stay as they stood for the next start.
    terminal.console.reset();
    return 1;
  } catch (const std::exception& error) {
    // The console object is destroyed before the message is written, so that stderr is not written
    // to while it still exists.
    terminal.console.reset();
    std::fprintf(stderr, "kalvo14: %s\n", error.what());
    return 1;
  }
  terminal.console.reset();
  // Only stopped and busy give 1; an enumerator added to Ending would count as a normal end unless
  // it is named here.
  return ending == kalvo::Ending::stopped || ending == kalvo::Ending::busy ? 1 : 0;
}
