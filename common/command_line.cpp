/*
 * Turns a program's option table into one reading of its command line. read_command_line adds the
 * help and version rows, builds getopt_long's arguments from the table and lets each option's
 * take() store its value in the caller's variable. The result says whether to run, or carries the
 * text that answer() prints before handing back an exit status. help_text lays out the same table
 * for the user, and refusal words what getopt_long turns down. The parsing state lives in getopt's
 * globals, so two readings must not run at the same time.
 */
#include "common/command_line.h"

#include <getopt.h>

#include <algorithm>

#include "common/version.h"

namespace pavu::cli {

namespace {

constexpr std::string_view kHelpName = "help", kVersionName = "version";
constexpr int kLongOnly = 256;  // getopt_long's value for an option of the table at index i: kLongOnly + i

// What getopt_long refused, in the reader's own terms. optopt tells which: a letter for a short option,
// kLongOnly + i for option i of the table (its value missing, or one given to a switch), 0 for a long
// name that names no option or more than one (then `word` is the word refused).
std::string refusal(std::span<const Option> options, int refused, std::string_view word, bool missing_value) {
  if (refused > 0 && refused < kLongOnly) {
    std::string letter(1, static_cast<char>(refused));
    return missing_value ? "-" + letter + " needs a value" : "unknown option: -" + letter;
  }
  // Relies on options having the order of getopt_long's table. After two program rows --help is
  // row 2, so --help=yes comes back as 258 and reads "--help takes no value".
  if (refused >= kLongOnly && refused - kLongOnly < static_cast<int>(options.size())) {
    std::string name = "--" + std::string(options[static_cast<std::size_t>(refused - kLongOnly)].name);
    return name + (missing_value ? " needs a value" : " takes no value");
  }
  std::string_view name = word.substr(0, word.find('='));
  std::string_view bare = name.starts_with("--") ? name.substr(2) : name;
  // More than one name starting with the word means ambiguous, none means unknown: --r=5 is looked
  // up as "r".
  bool ambiguous = std::count_if(options.begin(), options.end(),
                                 [&](const Option& o) { return o.name.starts_with(bare); }) > 1;
  return (ambiguous ? "ambiguous option: " : "unknown option: ") + std::string(name);
}

}  // namespace

CommandLine read_command_line(const Program& program, std::span<const Option> table,
                              const std::vector<std::string_view>& words) {
  CommandLine line;
  // The table with --help and --version after the program's own rows.
  std::vector<Option> options(table.begin(), table.end());
  // Set through references by the two rows below and looked at only after the whole line is read,
  // so a bad option wins over an earlier --help.
  bool help = false, version = false;
  options.push_back({kHelpName, {}, "print this help and exit", flag(help), 'h'});
  options.push_back({kVersionName, {}, "print the version and exit", flag(version)});

  // getopt_long wants writable C strings and permutes them.
  std::vector<std::string> storage;
  storage.reserve(words.size() + 1);
  storage.emplace_back(program.name);
  bool options_ended = false;
  for (std::string_view word : words) {
    // The "--" itself is stored too, since getopt_long must see it. After it, a word with the
    // passed-on prefix is an ordinary operand.
    if (word == "--") options_ended = true;
    if (!options_ended && !program.passed_on_prefix.empty() && word.starts_with(program.passed_on_prefix))
      line.passed_on.emplace_back(word);
    else
      storage.emplace_back(word);
  }
  // Pointers are taken only once storage is full; a later emplace_back could move the strings.
  std::vector<char*> argv;
  for (std::string& word : storage) argv.push_back(word.data());
  argv.push_back(nullptr);

  // getopt_long's table, with names of their own that end in a NUL.
  std::vector<std::string> names;
  // The reserve is required: long_options keeps c_str() pointers into these strings, and a
  // reallocation would leave them dangling.
  names.reserve(options.size());
  std::vector<option> long_options;
  std::string short_options = ":";  // ':' first: a missing value is told apart from an unknown option
  for (std::size_t i = 0; i < options.size(); ++i) {
    const Option& o = options[i];
    long_options.push_back({names.emplace_back(o.name).c_str(), o.value_name.empty() ? no_argument : required_argument, nullptr,
                            kLongOnly + static_cast<int>(i)});
    if (o.short_name) {
      short_options += o.short_name;
      if (!o.value_name.empty()) short_options += ':';
    }
  }
  long_options.push_back({nullptr, 0, nullptr, 0});

  auto fail = [&](std::string message) {
    line.reading = Reading::error;
    line.message = std::move(message);
    line.operands.clear();
    return line;
  };

  optind = 0;  // glibc: start afresh, whatever an earlier reading left
  opterr = 0;  // the reader words its own errors
  const int argc = static_cast<int>(storage.size());
  while (true) {
    int got = getopt_long(argc, argv.data(), short_options.c_str(), long_options.data(), nullptr);
    if (got == -1) break;
    if (got == '?' || got == ':') {
      // A long name getopt_long refused is the word it has just moved past.
      std::string_view word = optind >= 1 && optind <= argc ? argv[optind - 1] : "";
      return fail(refusal(options, optopt, word, got == ':'));
    }
    const Option* option = nullptr;
    if (got >= kLongOnly) {
      option = &options[static_cast<std::size_t>(got - kLongOnly)];
    } else {
      // There is no break, so the last row with the letter is taken. The reader's -h therefore
      // wins over a program row using h.
      for (const Option& o : options)
        if (o.short_name == got) option = &o;
    }
    if (!option) return fail("unknown option");
    // optarg is null for a switch, and a string_view must not be built from a null pointer.
    std::string_view value = optarg ? std::string_view(optarg) : std::string_view();
    // With a range of 1 to 1000, "--rounds 0" gives "--rounds needs a whole number from 1 to 1000:
    // 0". The long name is used even when the short letter was typed, and values taken before the
    // error stay stored.
    if (std::string wrong = option->take(value); !wrong.empty()) {
      std::string message = "--" + std::string(option->name) + " " + wrong;
      if (!value.empty()) message += ": " + std::string(value);
      return fail(std::move(message));
    }
  }
  // getopt_long has moved the operands behind the options by reordering argv, not storage, so they
  // are read from argv.
  for (int i = optind; i < argc; ++i) line.operands.emplace_back(argv[i]);

  if (help) {
    line.reading = Reading::help;
    // Given the caller's table, not options, because help_text adds the help and version rows
    // itself.
    line.message = help_text(program, table);
  } else if (version) {
    line.reading = Reading::version;
    line.message = version_text(program);
  } else if (program.operands.empty() && !line.operands.empty()) {
    // The message is built before fail clears the operands it quotes.
    return fail("unexpected argument: " + line.operands[0]);
  }
  return line;
}

// Takes the first match, so "--version --help" answers version, where read_command_line answers
// help. Abbreviations are not recognised.
Reading help_or_version_asked(const std::vector<std::string_view>& words) {
  for (std::string_view word : words) {
    if (word == "--") break;
    if (word == "--help" || word == "-h") return Reading::help;
    if (word == "--version") return Reading::version;
  }
  return Reading::run;
}

std::string help_text(const Program& program, std::span<const Option> table) {
  std::string text;
  std::string_view synopsis = program.synopsis;
  bool first = true;
  while (!synopsis.empty()) {
    std::size_t end = synopsis.find('\n');
    // Both prefixes are seven characters wide, which keeps the usage lines aligned.
    text += first ? "Usage: " : "  or:  ";
    text += synopsis.substr(0, end);
    text += '\n';
    first = false;
    synopsis.remove_prefix(end == std::string_view::npos ? synopsis.size() : end + 1);
  }
  text += program.description;
  if (!program.operands.empty()) {
    text += '\n';
    text += program.operands;
  }

  std::vector<Option> options(table.begin(), table.end());
  // These rows are only printed, so they need no taker.
  options.push_back({kHelpName, {}, "print this help and exit", nullptr, 'h'});
  options.push_back({kVersionName, {}, "print the version and exit", nullptr});
  auto left_of = [](const Option& o) {
    std::string left = o.short_name ? std::string("  -") + o.short_name + ", --" : std::string("      --");
    left += o.name;
    if (!o.value_name.empty()) left.append(" ").append(o.value_name);
    return left;
  };
  std::size_t width = 0;
  for (const Option& o : options) width = std::max(width, left_of(o).size());
  // Two spaces follow the longest left part. For the rows "--rounds N" and "--screenshot FILE" the
  // longest is 23 characters, so help starts after 25.
  width += 2;
  text += "\nOptions:\n";
  for (const Option& o : options) {
    std::string left = left_of(o);
    std::string_view help = o.help;
    bool first_line = true;
    // Runs at least once, so an option with empty help is still listed. Continuation lines are
    // indented to the help column.
    while (true) {
      std::size_t end = help.find('\n');
      text += first_line ? left + std::string(width - left.size(), ' ') : std::string(width, ' ');
      text += help.substr(0, end);
      text += '\n';
      first_line = false;
      if (end == std::string_view::npos) break;
      help.remove_prefix(end + 1);
    }
  }
  if (!program.epilogue.empty()) {
    text += '\n';
    text += program.epilogue;
  }
  return text;
}

std::string version_text(const Program& program) {
  return std::string(program.name) + " (" + std::string(kPackageName) + ") " + std::string(kVersion) + "\n" +
         std::string(kCopyrightLines);
}

int answer(const Program& program, Reading reading, std::string_view message, std::ostream& out, std::ostream& err) {
  if (reading == Reading::help || reading == Reading::version) {
    out << message;
    // Flushed before the stream is tested, so that a failed write shows up as status 1.
    out.flush();
    return out ? 0 : 1;
  }
  err << program.name << ": " << message << "\nTry '" << program.name << " --help' for more information.\n";
  return kExitUsage;
}

// The taker holds a reference, so the variable must outlive it; a refused value leaves the
// variable unchanged.
TakeValue decimal_number(double& into, double min, double max) {
  return [&into, min, max](std::string_view text) -> std::string {
    double value = 0;
    // The fixed format stops at an exponent: "1e3" leaves "e3" unread and is refused by the end
    // check.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The range test is written as a negation so that NaN, which from_chars accepts, fails it.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !(value >= min && value <= max)) {
      std::string range = std::to_string(min), top = std::to_string(max);
      auto trim = [](std::string& s) {
        // to_string writes six decimals: 0.250000 becomes 0.25, and 10.000000 becomes 10, stopping
        // at the point so that the zero of 10 stays.
        while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
          bool point = s.back() == '.';
          s.pop_back();
          if (point) break;
        }
      };
      trim(range);
      trim(top);
      return "needs a number from " + range + " to " + top;
    }
    into = value;
    return {};
  };
}

}  // namespace pavu::cli
