// Checks of what a prediction run wrote: the betting file and betting text, the report file and report
// text. Every line must keep its layout (fixed texts, number pictures in their columns, no nan or inf),
// the file and window forms must agree, and the two outputs must tell the same races.
#pragma once

#include <string>
#include <vector>

namespace pavu::fuzz {

struct RunOutput {
  std::string betting_file, betting_text;
  std::string report_file, report_text;
};

// Every rule the output breaks, one text each; empty when the output is sound.
std::vector<std::string> layout_problems(const RunOutput& output);

}  // namespace pavu::fuzz
