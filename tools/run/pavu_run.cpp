// pavu-run: the predictor's prediction run from the command line.
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/failure.h"
#include "common/interrupt_cleanup.h"
#include "tools/run/run_arguments.h"
#include "tools/run/run_command.h"

int main(int argc, char** argv) {
  // Nothing that the work throws ends the program with "terminate called": it is reported and the exit
  // status is 1.
  try {
    // Standard output is written only through std::cout, so it needs no keeping in step with C's stdio:
    // a day's text then leaves in one write together with what was still buffered before it.
    std::ios::sync_with_stdio(false);
    using namespace pavu::run;
    std::vector<std::string_view> words(argv + 1, argv + argc);
    ParsedRunArguments parsed = parse_run_arguments(words);
    if (!parsed.arguments) return pavu::cli::answer(kRunProgram, parsed.reading, parsed.message, std::cout, std::cerr);
    // Ctrl-C or a closed pipe removes the partial files of --csv and --json.
    pavu::start_interrupt_cleanup();
    return run_command(*parsed.arguments, std::cout, std::cerr);
  } catch (const std::exception& error) {
    std::cerr << "pavu-run: " << pavu::failure_text(error) << "\n";
  } catch (...) {
    std::cerr << "pavu-run: " << pavu::kUnknownFailure << "\n";
  }
  return 1;
}
