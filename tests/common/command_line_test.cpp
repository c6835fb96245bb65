// The command-line reader every program uses: values given both ways, abbreviations, "--", operands in
// any place, the wording of every kind of usage error, and the help text laid out from the table.
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

namespace pavu::cli {
namespace {

// The name opens each error line and the version text, each line of the synopsis becomes its own
// usage line in the help, and a word beginning with the prefix goes to passed_on instead of being
// read as an option.
const Program kProgram = {
    .name = "tool",
    .synopsis = "tool [OPTION]... WORD\ntool --all",
    .description = "Does things.\n",
    .operands = "  WORD  a word\n",
    .epilogue = "Exit status: 0.\n",
    .passed_on_prefix = "--library_",
};

// The starting values tell an option left out from one given: "-" differs from the empty text of
// "--data=", -1 lies outside the 0 to 1 that share accepts, and seed is optional because 0 is a
// valid seed.
struct Given {
  std::string data = "-";
  std::optional<std::uint32_t> seed;
  double share = -1;
  bool fast = false;
};

struct Read {
  Given given;
  CommandLine line;
};

// The option table stores into the Read made here, so each call begins from the defaults and no
// case sees what an earlier one left.
Read read(const std::vector<std::string_view>& words) {
  Read r;
  const Option options[] = {
      {"data", "DIR", "a folder", text(r.given.data, true)},
      {"seed", "N", "a seed", whole_number<std::uint32_t>(r.given.seed)},
      {"share", "X", "a share\nof something", decimal_number(r.given.share, 0.0, 1.0)},
      {"fast", {}, "go fast", flag(r.given.fast), 'f'},
  };
  r.line = read_command_line(kProgram, options, words);
  return r;
}

TEST(CommandLine, ValuesOperandsAndTheEndOfOptions) {
  struct Case {
    std::vector<std::string_view> words;
    std::string data;
    std::optional<std::uint32_t> seed;
    double share;
    bool fast;
    // The default lets rows without passed-on words leave the last field out.
    std::vector<std::string> operands, passed_on = {};
  };
  // 4294967295 is the largest seed that 32 bits hold. Only the first "--" ends the options: in "a
  // -- --fast -f --" the second one is itself an operand, and after it "--library_z" is an operand
  // too, not a passed-on word.
  const Case cases[] = {
      {{"--data", "d", "--seed=7"}, "d", 7u, -1, false, {}},
      {{"--data=", "--seed", "4294967295"}, "", 4294967295u, -1, false, {}},
      {{"--da=x", "--sh", "0.25", "--fa"}, "x", {}, 0.25, true, {}},  // abbreviations
      {{"w1", "-f", "w2", "--share=1"}, "-", {}, 1.0, true, {"w1", "w2"}},
      {{"a", "--", "--fast", "-f", "--"}, "-", {}, -1, false, {"a", "--fast", "-f", "--"}},
      {{"--library_filter=x", "w", "--library_y"}, "-", {}, -1, false, {"w"}, {"--library_filter=x", "--library_y"}},
      {{"--", "--library_z"}, "-", {}, -1, false, {"--library_z"}},
  };
  for (const Case& c : cases) {
    Read r = read(c.words);
    SCOPED_TRACE(c.words.empty() ? "" : std::string(c.words[0]));
    // A failed reading ends the test here, showing its message, since the values below would then
    // mean nothing.
    ASSERT_EQ(r.line.reading, Reading::run) << r.line.message;
    EXPECT_EQ(r.given.data, c.data);
    EXPECT_EQ(r.given.seed, c.seed);
    EXPECT_EQ(r.given.share, c.share);
    EXPECT_EQ(r.given.fast, c.fast);
    EXPECT_EQ(r.line.operands, c.operands);
    EXPECT_EQ(r.line.passed_on, c.passed_on);
  }
}

TEST(CommandLine, UsageErrorsSayWhatIsWrongInOneLine) {
  // The message gives the full name even for an abbreviation, so "--sh 1.5" complains of --share.
  // "--s" fits both seed and share, while "--database" is longer than data and so abbreviates
  // nothing. "--seed=" has an empty value, which leaves nothing to quote after the range; a final
  // "--seed" has no value at all.
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{"--seed", "12x"}, "--seed needs a whole number from 0 to 4294967295: 12x"},
      {{"--seed=-1"}, "--seed needs a whole number from 0 to 4294967295: -1"},
      {{"--seed", "4294967296"}, "--seed needs a whole number from 0 to 4294967295: 4294967296"},
      {{"--seed="}, "--seed needs a whole number from 0 to 4294967295"},
      {{"w", "--seed"}, "--seed needs a value"},
      {{"--sh", "1.5"}, "--share needs a number from 0 to 1: 1.5"},
      {{"--share", "0,5"}, "--share needs a number from 0 to 1: 0,5"},
      {{"--share", "nan"}, "--share needs a number from 0 to 1: nan"},
      {{"--fast=yes"}, "--fast takes no value"},
      {{"--bogus", "w"}, "unknown option: --bogus"},
      {{"--database=x"}, "unknown option: --database"},
      {{"--s", "1"}, "ambiguous option: --s"},
      {{"-z"}, "unknown option: -z"},
      {{"-fz"}, "unknown option: -z"},
  };
  for (const auto& [words, message] : cases) {
    Read r = read(words);
    EXPECT_EQ(r.line.reading, Reading::error) << message;
    EXPECT_EQ(r.line.message, message);
    // This holds even for "w --seed", where an operand comes before the error.
    EXPECT_TRUE(r.line.operands.empty()) << message;
  }
  // A program that describes no operands takes none.
  Program no_operands = kProgram;
  no_operands.operands = {};
  bool fast = false;
  const Option options[] = {{"fast", {}, "go fast", flag(fast), 'f'}};
  CommandLine word = read_command_line(no_operands, options, {"-f", "w"});
  EXPECT_EQ(word.reading, Reading::error);
  EXPECT_EQ(word.message, "unexpected argument: w");
  // The help request wins although the refused operand stands before it.
  EXPECT_EQ(read_command_line(no_operands, options, {"w", "--help"}).reading, Reading::help);
  // A reading after a failed one starts afresh.
  EXPECT_EQ(read({"-fz"}).line.reading, Reading::error);
  EXPECT_EQ(read({"w", "-f"}).line.operands, std::vector<std::string>{"w"});
}

TEST(CommandLine, HelpAndVersionWinOverEverythingElse) {
  // The first list spells out its type so that the loop variable can be deduced; the other two are
  // converted to it.
  for (auto words : {std::vector<std::string_view>{"--seed", "1", "-h"}, {"--help", "w"}, {"--he"}}) {
    Read r = read(words);
    EXPECT_EQ(r.line.reading, Reading::help);
  }
  Read version = read({"--version", "--fast"});
  EXPECT_EQ(version.line.reading, Reading::version);
  // Searching backwards from position 0 can match only at the start, so the version itself is left
  // open.
  EXPECT_EQ(version.line.message.rfind("tool (", 0), 0u);

  // This search passes over options the table does not know, such as those of a window toolkit,
  // and stops at "--".
  EXPECT_EQ(help_or_version_asked({"-platform", "offscreen", "--help"}), Reading::help);
  EXPECT_EQ(help_or_version_asked({"--version"}), Reading::version);
  EXPECT_EQ(help_or_version_asked({"--", "--help"}), Reading::run);
  EXPECT_EQ(help_or_version_asked({"-style", "fusion"}), Reading::run);
}

TEST(CommandLine, HelpTextLaysTheTableOutInOneColumn) {
  // Laying out the help stores no values, so the options need no place to put them.
  const Option options[] = {
      {"data", "DIR", "a folder", nullptr},
      {"share", "X", "a share\nof something", nullptr},
      {"fast", {}, "go fast", nullptr, 'f'},
  };
  // The longest entry, "--data DIR", sets the column: 6 characters for the short form, 10 for the
  // entry and 2 blanks make 18, which is also the indent of a description's second line.
  EXPECT_EQ(help_text(kProgram, options),
            "Usage: tool [OPTION]... WORD\n"
            "  or:  tool --all\n"
            "Does things.\n"
            "\n"
            "  WORD  a word\n"
            "\n"
            "Options:\n"
            "      --data DIR  a folder\n"
            "      --share X   a share\n"
            "                  of something\n"
            "  -f, --fast      go fast\n"
            "  -h, --help      print this help and exit\n"
            "      --version   print the version and exit\n"
            "\n"
            "Exit status: 0.\n");
}

TEST(CommandLine, AnswerPrintsHelpOnStandardOutputAndErrorsWithAPointerToHelp) {
  std::ostringstream out, err;
  // The help goes out unchanged, whereas an error gains the program's name, a line end and the
  // pointer to --help.
  EXPECT_EQ(answer(kProgram, Reading::help, "the help\n", out, err), 0);
  EXPECT_EQ(out.str(), "the help\n");
  EXPECT_EQ(err.str(), "");
  std::ostringstream out2, err2;
  EXPECT_EQ(answer(kProgram, Reading::error, "unknown option: --x", out2, err2), kExitUsage);
  EXPECT_EQ(out2.str(), "");
  EXPECT_EQ(err2.str(), "tool: unknown option: --x\nTry 'tool --help' for more information.\n");
}

}  // namespace
}  // namespace pavu::cli
