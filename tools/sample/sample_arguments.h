// The command line of pavu-sample:
//   pavu-sample [--out DIR] [--days N] [--seed N] [--course LIST] [--date YYMMDD] [--reject-share X]
//               [--runners N]
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sample/sample_generator.h"

namespace pavu::sample {

struct SampleCommand {
  SampleOptions options;
  std::string folder = ".";  // UTF-8, as given
  bool help = false;
};

struct ParsedSampleArguments {
  std::optional<SampleCommand> command;
  std::string error;  // what is wrong with the command line, when command is empty
};

ParsedSampleArguments parse_sample_arguments(const std::vector<std::string_view>& arguments);

extern const std::string_view kSampleUsage;

}  // namespace pavu::sample
