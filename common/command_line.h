// One reader of command lines for every program and tool of the system, over glibc's getopt_long:
// --name value and --name=value, unambiguous abbreviations of long names, options and operands in any
// order, "--" ending the options, --help and --version answered here, and one form of usage error.
//
// A tool describes its options as a table: each row names the option, the name of its value (none for
// a switch), its help lines and what it does with the value. Adding an option is adding a row.
#pragma once

#include <charconv>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pavu::cli {

// What an option does with its value (empty for a switch). Returns what is wrong with the value, or an
// empty text when it is taken; the reader puts the option's name in front ("--seed needs ...").
using TakeValue = std::function<std::string(std::string_view value)>;

struct Option {
  std::string_view name;        // the long name without "--"
  std::string_view value_name;  // "DIR", "N"; empty for a switch
  std::string_view help;        // one or more lines separated by '\n'
  TakeValue take;
  char short_name = 0;          // a one-letter form, 0 for none
};

struct Program {
  std::string_view name;         // as the user types it: pavu-run
  std::string_view synopsis;     // the usage lines without "Usage: ", each starting with the name
  std::string_view description;  // what the program does, printed after the usage lines
  std::string_view operands;     // help lines for the words that are not options, before the options;
                                 // empty for a program that takes none (a word is then a usage error)
  std::string_view epilogue;     // printed after the options (files, exit status)
  // Words starting with this are not read but left for a library the program hands them to
  // (Google Benchmark's --benchmark_...); empty for none.
  std::string_view passed_on_prefix = {};
};

enum class Reading { run, help, version, error };

struct CommandLine {
  Reading reading = Reading::run;
  std::vector<std::string> operands;   // the words that are not options, in order
  std::vector<std::string> passed_on;  // words with the program's passed-on prefix, in order
  std::string message;                 // the help or version text, or what is wrong (Reading::error)
};

// words are the command line after the program name. Every option's take() is called in the order the
// options are given; reading stops at the first error.
CommandLine read_command_line(const Program& program, std::span<const Option> options,
                              const std::vector<std::string_view>& words);

// A program that hands its command line to a library (the windows to Qt) answers only these: help or
// version when a word before "--" is exactly --help, -h or --version, else run.
Reading help_or_version_asked(const std::vector<std::string_view>& words);

std::string help_text(const Program& program, std::span<const Option> options);
std::string version_text(const Program& program);

// For main() when the program does not run: prints the help or version text on out (exit status 0) or
// the error with a pointer to --help on err (exit status 2). Returns the exit status.
int answer(const Program& program, Reading reading, std::string_view message, std::ostream& out,
           std::ostream& err);

inline constexpr int kExitUsage = 2;

// Takers for the common kinds of value. `Into` is the value's type or an optional of it.

template <class T, class Into>
TakeValue whole_number(Into& into, T min = std::numeric_limits<T>::min(), T max = std::numeric_limits<T>::max()) {
  return [&into, min, max](std::string_view text) -> std::string {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min || value > max)
      return "needs a whole number from " + std::to_string(min) + " to " + std::to_string(max);
    into = value;
    return {};
  };
}

// A decimal number such as 0.25 (a point, whatever the locale) from min to max.
TakeValue decimal_number(double& into, double min, double max);

// Any text; an empty one is refused unless may_be_empty.
template <class Into>
TakeValue text(Into& into, bool may_be_empty = false) {
  return [&into, may_be_empty](std::string_view value) -> std::string {
    if (value.empty() && !may_be_empty) return "needs a value";
    into = std::string(value);
    return {};
  };
}

// A switch that sets `into` to `to`.
inline TakeValue flag(bool& into, bool to = true) {
  return [&into, to](std::string_view) -> std::string {
    into = to;
    return {};
  };
}

}  // namespace pavu::cli
