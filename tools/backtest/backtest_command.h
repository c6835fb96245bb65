// The command line of pavu-backtest and what it does with it:
//   pavu-backtest [--data DIR] [--seed N] [--csv FILE] [--chart FILE] [--out DIR]
//                 [--fit MODEL [--until YYYY-MM-DD] | --model MODEL]
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"

namespace pavu::backtest {

struct BacktestArguments {
  std::optional<std::string> data_folder;    // Shift-JIS path prefix ending with "/"; else from PAVU.CFG
  std::optional<std::string> output_folder;  // where to write the report and betting files, when asked
  std::optional<std::uint32_t> seed;
  std::optional<std::string> csv_file, json_file, chart_file;  // UTF-8, as given
  std::optional<std::string> fit_file;    // fit the chance model and write it there (UTF-8 path)
  std::optional<std::string> until;       // YYYY-MM-DD: the last date fitted on
  std::optional<std::string> model_file;  // judge this chance model on the days after its window
  std::optional<std::string> payouts_file;  // the races' win and quinella payouts (UTF-8 path)
};

struct ParsedBacktestArguments {
  std::optional<BacktestArguments> arguments;  // empty for --help, --version and errors
  cli::Reading reading = cli::Reading::run;
  std::string message;                         // the help or version text, or what is wrong
};

// arguments are the words after the program name, UTF-8.
ParsedBacktestArguments parse_backtest_arguments(const std::vector<std::string_view>& arguments);

extern const cli::Program kBacktestProgram;

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // nothing to backtest, or an output file not writable
inline constexpr int kExitUsage = cli::kExitUsage;

// Runs the backtest, prints its table to out and a line per failure to err. Returns the exit status:
// skipped days are part of the table and leave it 0.
int backtest_command(const BacktestArguments& arguments, std::ostream& out, std::ostream& err);

}  // namespace pavu::backtest
