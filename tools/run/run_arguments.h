// The command line of pavu-run:
//   pavu-run [--data DIR] [--out DIR] [--seed N] [--sjis] [--csv FILE] [--json FILE] [--model MODEL] MEETING-DAY
//   pavu-run [--data DIR] [--out DIR] [--seed N] [--sjis] [--csv FILE] [--json FILE] [--model MODEL] --all
//   pavu-run [--data DIR] [--sjis] --list
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"

namespace pavu::run {

enum class RunMode { one_day, all_days, list };

struct RunArguments {
  RunMode mode = RunMode::one_day;
  // Folders given on the command line, as Shift-JIS path prefixes ending with "/"; empty when not given,
  // so they come from PAVU.CFG.
  std::optional<std::string> data_folder, output_folder;
  std::optional<std::uint32_t> seed;
  bool sjis_output = false;      // write Shift-JIS as it is instead of UTF-8
  // Files for the per-runner rows of the predicted days, as given on the command line (UTF-8).
  std::optional<std::string> csv_file, json_file;
  // A chance model file (UTF-8 path): its chances go into the rows as two more columns.
  std::optional<std::string> model_file;
  std::string meeting_day;       // one_day: the meeting-day text (Shift-JIS), e.g. 東京96年12月15日
};

struct ParsedRunArguments {
  std::optional<RunArguments> arguments;    // the run to perform; empty for --help, --version and errors
  cli::Reading reading = cli::Reading::run;
  std::string message;                      // the help or version text, or what is wrong
};

// arguments are the words after the program name, UTF-8.
ParsedRunArguments parse_run_arguments(const std::vector<std::string_view>& arguments);

// The meeting-day text of a command-line word: a meeting-day text in UTF-8 (東京96年12月15日) or a
// seven-digit meeting code (9612155). Empty when the word is neither.
std::optional<std::string> meeting_day_of_argument(std::string_view word);

extern const cli::Program kRunProgram;

}  // namespace pavu::run
