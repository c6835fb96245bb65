// pavu-run's command line: which words give which run, and which are usage errors.
#include "tools/run/run_arguments.h"

#include <gtest/gtest.h>

#include "common/sjis.h"

namespace pavu::run {
namespace {

// Holds parse_run_arguments to two tables, one of command lines that must give a run and one of
// those that must be refused, and to a separate test of the help and version answers. An accepted
// row fills its fields by position, so a field put in the middle shifts the values after it; csv
// and json have defaults and may be left off. Expected texts stand in UTF-8, and the folders and
// the meeting day are converted to Shift-JIS just before they are compared.
struct Accepted {
  std::vector<std::string_view> words;
  RunMode mode;
  std::optional<std::string> data, out;
  std::optional<std::uint32_t> seed;
  bool sjis_output;
  std::string day_utf8;
  std::optional<std::string> csv = {}, json = {};
};

// A folder is expected with its closing slash: "in" becomes "in/", "out/" stays as it is, and the
// empty folder stays empty, since "/" would name the root. In a day of seven digits the last one
// picks the racecourse, so 9612155 is 96, 12, 15 and course 5, 東京.
TEST(RunArguments, AcceptedCommandLines) {
  const Accepted cases[] = {
      {{"9612155"}, RunMode::one_day, {}, {}, {}, false, "東京96年12月15日"},
      {{"東京96年12月15日"}, RunMode::one_day, {}, {}, {}, false, "東京96年12月15日"},
      {{"9507010"}, RunMode::one_day, {}, {}, {}, false, "小倉95年07月01日"},
      // Digits that spell no date name a filed day as the list shows it, in either form.
      {{"0000005"}, RunMode::one_day, {}, {}, {}, false, "東京00年00月00日"},
      {{"9613155"}, RunMode::one_day, {}, {}, {}, false, "東京96年13月15日"},
      {{"東京00年00月00日"}, RunMode::one_day, {}, {}, {}, false, "東京00年00月00日"},
      {{"--data", "in", "--out", "out/", "--seed", "42", "--sjis", "札幌95年07月01日"},
       RunMode::one_day, "in/", "out/", 42u, true, "札幌95年07月01日"},
      {{"--seed=4294967295", "--data=/srv/jra", "--all"}, RunMode::all_days, "/srv/jra/", {}, 4294967295u, false, ""},
      {{"--all", "--out", "予想"}, RunMode::all_days, {}, "予想/", {}, false, ""},
      {{"--data", "", "--all"}, RunMode::all_days, "", {}, {}, false, ""},  // empty: the working directory
      {{"--list"}, RunMode::list, {}, {}, {}, false, ""},
      {{"--sjis", "--list", "--data", "d"}, RunMode::list, "d/", {}, {}, true, ""},
      {{"--", "9612155"}, RunMode::one_day, {}, {}, {}, false, "東京96年12月15日"},
      {{"--da", "d", "--li"}, RunMode::list, "d/", {}, {}, false, ""},  // abbreviations of long names
      {{"--csv", "rows.csv", "--json=予想.json", "--all"}, RunMode::all_days, {}, {}, {}, false, "", "rows.csv", "予想.json"},
      {{"9612155", "--json", "r.json"}, RunMode::one_day, {}, {}, {}, false, "東京96年12月15日", {}, "r.json"},
  };
  for (const Accepted& c : cases) {
    std::string joined;
    for (auto w : c.words) joined += std::string(w) + " ";
    SCOPED_TRACE(joined);
    ParsedRunArguments parsed = parse_run_arguments(c.words);
    // Stops the test here, because the next line dereferences the optional; rows after a refused
    // one are then not tried.
    ASSERT_TRUE(parsed.arguments) << parsed.message;
    const RunArguments& a = *parsed.arguments;
    EXPECT_EQ(a.mode, c.mode);
    // An option not given must stay nullopt, which differs from one given as empty: --data "" has
    // to arrive as an empty string.
    EXPECT_EQ(a.data_folder, c.data ? std::optional(utf8_to_sjis(*c.data)) : std::nullopt);
    EXPECT_EQ(a.output_folder, c.out ? std::optional(utf8_to_sjis(*c.out)) : std::nullopt);
    EXPECT_EQ(a.seed, c.seed);
    EXPECT_EQ(a.sjis_output, c.sjis_output);
    EXPECT_EQ(a.meeting_day, utf8_to_sjis(c.day_utf8));
    // File names are compared without conversion: 予想.json stays in UTF-8, unlike the folders
    // above.
    EXPECT_EQ(a.csv_file, c.csv);
    EXPECT_EQ(a.json_file, c.json);
  }
}

// Several rows sit just past a limit the accepted table reaches: 4294967296 is one more than the
// largest 32-bit seed, and --database runs on past --data, where the shorter --da is a good
// abbreviation.
TEST(RunArguments, UsageErrors) {
  const std::vector<std::vector<std::string_view>> cases = {
      {},
      {"--seed", "7"},
      {"--all", "9612155"},
      {"--all", "--list"},
      {"9612155", "9612156"},
      {"--seed", "-1", "--all"},
      {"--seed", "4294967296", "--all"},
      {"--seed", "12x", "--all"},
      {"--seed=", "--all"},
      {"--list", "--out", "o"},
      {"--list", "--seed", "1"},
      {"--list", "--csv", "rows.csv"},
      {"--all", "--csv"},
      {"--json=", "--all"},
      {"--all", "--data"},
      {"--bogus", "--all"},
      {"--database=x", "--all"},
      {"-x", "9612155"},
      {"--sjis=yes", "--list"},
      {"--all", "--model", "m.json"},  // the chances go into rows, and none are asked for
      {"--list", "--model", "m.json", "--csv", "r.csv"},
      {"--all", "--csv", "r.csv", "--model="},
      {"--", "--all"},        // after "--" a word is a meeting day, and this one is none
      {"96a2155"},            // a letter among the digits
      {"東京96年a2月15日"},
      {"961215"},             // six digits
      {"96121555"},           // eight digits
      {"大井96年12月15日"},   // no racecourse of the table
      {"東京96年12月1日"},    // day without its two digits
      {"東京96年12月15日 "},
  };
  for (const auto& words : cases) {
    // Brackets show where each word ends, so the blank after the day in the last row can be seen
    // in a failure message.
    std::string joined;
    for (auto w : words) joined.append("[").append(w).append("]");
    ParsedRunArguments parsed = parse_run_arguments(words);
    EXPECT_FALSE(parsed.arguments) << joined;
    EXPECT_EQ(parsed.reading, cli::Reading::error) << joined;
    EXPECT_FALSE(parsed.message.empty()) << joined;
  }
}

}  // namespace
}  // namespace pavu::run

namespace pavu::run {
namespace {

TEST(RunArguments, HelpAndVersionAreAnsweredWhateverElseIsGiven) {
  ParsedRunArguments help = parse_run_arguments({"--all", "--help"});
  EXPECT_FALSE(help.arguments);
  EXPECT_EQ(help.reading, cli::Reading::help);
  // rfind with position 0 can match only at the very start, so this asks whether the message
  // begins with the usage line.
  EXPECT_EQ(help.message.rfind("Usage: pavu-run [OPTION]... MEETING-DAY\n", 0), 0u) << help.message;
  EXPECT_NE(help.message.find("  --json FILE"), std::string::npos) << help.message;
  ParsedRunArguments version = parse_run_arguments({"--version"});
  EXPECT_EQ(version.reading, cli::Reading::version);
  EXPECT_EQ(version.message.rfind("pavu-run (", 0), 0u) << version.message;
}

}  // namespace
}  // namespace pavu::run
