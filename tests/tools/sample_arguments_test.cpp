// pavu-sample's command line.
#include "tools/sample/sample_arguments.h"

#include <gtest/gtest.h>

namespace pavu::sample {
namespace {

// Four command lines are read: one that sets many options, an empty one for the defaults, and one
// each for the season and the sweep.
TEST(SampleArguments, OptionsSetWhatTheDaysAreMadeOf) {
  ParsedSampleArguments parsed = parse_sample_arguments({"--out", "days", "--days", "20", "--seed=9", "--course",
                                                         "東京,6,小倉", "--date", "050102", "--reject-share", "0.25",
                                                         "--runners", "16"});
  ASSERT_TRUE(parsed.command) << parsed.message;
  const SampleCommand& c = *parsed.command;
  EXPECT_EQ(c.folder, "days");
  EXPECT_EQ(c.options.days, 20);
  EXPECT_EQ(c.options.seed, 9u);
  // Names and digits may be mixed in one list. 東京 becomes 5, 6 stays and 小倉 becomes 0, in the
  // order given, which is also the order in which the days go through the courses.
  EXPECT_EQ(c.options.course_digits, "560");
  // The two-digit year 05 lies in the 2000s, while 96 in other dates means 1996.
  EXPECT_EQ(c.options.first_date.year, 2005);
  EXPECT_EQ(c.options.first_date.month, 1);
  EXPECT_EQ(c.options.first_date.day, 2);
  // 0.25 has an exact binary form, so comparing for equality needs no tolerance.
  EXPECT_EQ(c.options.reject_share, 0.25);
  EXPECT_EQ(c.options.runners, 16);

  ParsedSampleArguments defaults = parse_sample_arguments({});
  ASSERT_TRUE(defaults.command);
  EXPECT_EQ(defaults.command->folder, ".");
  EXPECT_EQ(defaults.command->options.days, 3);
  EXPECT_EQ(defaults.command->options.first_date.year, 1996);
  EXPECT_FALSE(defaults.command->options.season);
  EXPECT_TRUE(defaults.command->options.form);

  ParsedSampleArguments season = parse_sample_arguments({"--season", "--no-form", "--days", "400"});
  ASSERT_TRUE(season.command) << season.message;
  EXPECT_TRUE(season.command->options.season);
  EXPECT_FALSE(season.command->options.form);

  ParsedSampleArguments sweep = parse_sample_arguments({"--sweep", "--days", "242"});
  ASSERT_TRUE(sweep.command) << sweep.message;
  EXPECT_TRUE(sweep.command->options.sweep);
  EXPECT_FALSE(defaults.command->options.sweep);
}

TEST(SampleArguments, BadValuesAreUsageErrors) {
  // "--no-form" is refused alone but accepted above together with "--season", and "--sweep"
  // excludes "--season". "--days=" has an empty value, which leaves the 3 as a stray word. 960230
  // has the right number of digits but names no day of the calendar, and "0,5" is refused because
  // the decimal mark is a point.
  const std::vector<std::vector<std::string_view>> cases = {
      {"--days", "0"},       {"--days", "x"},         {"--seed", "-1"},        {"--course", "大井"},
      {"--course", "5,,6"},  {"--date", "961315"},    {"--date", "960230"},    {"--date", "96121"},     {"--reject-share", "1.5"},
      {"--reject-share", "-0.1"}, {"--runners", "3"}, {"--runners", "19"},     {"--out"},
      {"--colour", "red"},   {"extra"},               {"--no-form"},      {"--reject-share", "0,5"},
      {"--days=", "3"},      {"--seed", "1e3"},       {"--sweep", "--season"},
  };
  for (const auto& words : cases) {
    std::string joined;
    for (auto w : words) joined.append("[").append(w).append("]");
    ParsedSampleArguments parsed = parse_sample_arguments(words);
    // An unset command is not enough, as the reading must also be an error and the message must
    // have something to show the user.
    EXPECT_FALSE(parsed.command) << joined;
    EXPECT_EQ(parsed.reading, cli::Reading::error) << joined;
    EXPECT_FALSE(parsed.message.empty()) << joined;
  }
}

}  // namespace
}  // namespace pavu::sample
