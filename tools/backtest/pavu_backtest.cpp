// pavu-backtest: how good the predictions of many filed meeting days were, against their results.
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/interrupt_cleanup.h"
#include "tools/backtest/backtest_command.h"

int main(int argc, char** argv) {
  // Nothing that the work throws ends the program with "terminate called": it is reported and the exit
  // status is 1.
  try {
    using namespace pavu::backtest;
    // Ctrl-C or a closed pipe removes the temporary files of --csv, --json and --chart.
    pavu::start_interrupt_cleanup();
    std::vector<std::string_view> words(argv + 1, argv + argc);
    ParsedBacktestArguments parsed = parse_backtest_arguments(words);
    if (!parsed.arguments)
      return pavu::cli::answer(kBacktestProgram, parsed.reading, parsed.message, std::cout, std::cerr);
    return backtest_command(*parsed.arguments, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "pavu-backtest: " << pavu::failure_text(error) << "\n";
  } catch (...) {
    std::cerr << "pavu-backtest: " << pavu::kUnknownFailure << "\n";
  }
  return 1;
}
