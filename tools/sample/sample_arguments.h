// The command line of pavu-sample:
//   pavu-sample [--out DIR] [--days N] [--seed N] [--course LIST] [--date YYMMDD] [--reject-share X]
//               [--runners N]
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "tools/sample/sample_generator.h"

namespace pavu::sample {

struct SampleCommand {
  SampleOptions options;
  std::string folder = ".";  // UTF-8, as given
  // With --tables: the folder the season's race tables go into (UTF-8, as given).
  std::optional<std::string> tables_folder;
};

struct ParsedSampleArguments {
  std::optional<SampleCommand> command;  // empty for --help, --version and errors
  cli::Reading reading = cli::Reading::run;
  std::string message;                   // the help or version text, or what is wrong
};

ParsedSampleArguments parse_sample_arguments(const std::vector<std::string_view>& arguments);

extern const cli::Program kSampleProgram;

}  // namespace pavu::sample
