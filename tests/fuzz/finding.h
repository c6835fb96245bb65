// How a target reports a fault. While fuzzing, a finding ends the process at once, so that libFuzzer
// saves the input and prints the stack. When the tests replay saved inputs, a finding is thrown instead
// and becomes a failure naming the input.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace pavu::fuzz {

class Finding : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Switches between ending the process (the default) and throwing Finding.
void throw_findings(bool on);

[[noreturn]] void report_finding(std::string_view what);

// Reports a finding when condition is false.
inline void expect(bool condition, std::string_view what) {
  if (!condition) report_finding(what);
}

}  // namespace pavu::fuzz
