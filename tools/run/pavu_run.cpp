// pavu-run: the predictor's prediction run from the command line.
#include <iostream>
#include <string_view>
#include <vector>

#include "tools/run/run_arguments.h"
#include "tools/run/run_command.h"

int main(int argc, char** argv) {
  using namespace pavu::run;
  std::vector<std::string_view> words(argv + 1, argv + argc);
  ParsedRunArguments parsed = parse_run_arguments(words);
  if (!parsed.arguments) return pavu::cli::answer(kRunProgram, parsed.reading, parsed.message, std::cout, std::cerr);
  int status = run_command(*parsed.arguments, std::cout, std::cerr);
  std::cout.flush();
  return std::cout ? status : kExitFailure;
}
