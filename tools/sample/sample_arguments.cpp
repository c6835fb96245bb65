/*
 * Turns the words of the command line into the settings of a run, or into the message to print
 * instead. A table ties each option to the field it fills, with small parsers for course lists and
 * dates that give an empty optional on bad input, which the option handlers turn into an error
 * text. Rules between options are checked only once the whole line has been read, so the order in
 * which options are given does not matter.
 */
#include "tools/sample/sample_arguments.h"

#include <charconv>
#include <cstdint>
#include <chrono>

#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/sjis.h"

namespace pavu::sample {

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be visible in this translation unit only.
const cli::Program kSampleProgram = {
    .name = "pavu-sample",
    .synopsis = "pavu-sample [OPTION]...",
    .description =
        "Writes realistic meeting days (R<code>.JRA and H<code>.JRA, 12 races each) into a folder, for\n"
        "trying the predictor and for its tests, and prints a line per day written.\n",
    .operands = {},
    .epilogue = "Exit status: 0 when every day was written, 1 when a file could not be written, 2 when the\n"
                "command line is wrong.\n",
};

namespace {

// Succeeds only when the whole text is a number: std::from_chars would read 12 from "12a", but the
// end check refuses it. On such a failure `value` may already have been changed.
template <class T>
bool parse_whole(std::string_view text, T& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Gives one racecourse digit per list item, in the order given. Repeats stay, so "5,5" takes two
// turns, and one unknown item fails the whole list.
std::optional<std::string> parse_courses(std::string_view list) {
  std::string digits;
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    // Size counts bytes, so only a single-byte item is looked up as a digit; names arrive in UTF-8
    // and are converted before the lookup.
    const Racecourse* course = item.size() == 1 ? racecourse_by_digit(item[0]) : racecourse_by_name(utf8_to_sjis(item));
    if (!course) return std::nullopt;
    digits += course->digit;
    // Without this break the last item would never be removed: npos + 1 wraps to 0.
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  // An empty string means all ten courses in the options, so an empty list is refused here.
  if (digits.empty()) return std::nullopt;
  return digits;
}

std::optional<CalendarDate> parse_date(std::string_view text) {
  int number = 0;
  if (text.size() != 6 || !parse_whole(text, number)) return std::nullopt;
  // 961214 splits into 96, 12 and 14.
  int year2 = number / 10000, month = number / 100 % 100, day = number % 100;
  CalendarDate date{full_year(year2), month, day};
  std::chrono::year_month_day calendar{std::chrono::year{date.year}, std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}};
  // A text such as "-61214" also has six characters; its negative month fails the first test,
  // which ok() cannot be relied on to catch after the cast to unsigned. ok() refuses days such as
  // 30 February.
  if (month < 1 || day < 1 || !calendar.ok()) return std::nullopt;
  return date;
}

}  // namespace

// The option table refers to fields of `command` and to `no_form`, so both must outlive the
// reading of the line.
ParsedSampleArguments parse_sample_arguments(const std::vector<std::string_view>& arguments) {
  SampleCommand command;
  SampleOptions& o = command.options;
  bool no_form = false;
  const cli::Option options[] = {
      {"out", "DIR", "folder to write the days into (default: the current directory)", cli::text(command.folder)},
      {"days", "N", "number of meeting days (default 3)", cli::whole_number(o.days, 1)},
      {"seed", "N", "the same seed always writes the same files (default 1)", cli::whole_number<std::uint32_t>(o.seed)},
      {"course", "LIST",
       "racecourses the days go through in turn, names or digits separated by commas,\n"
       "e.g. 東京,中山,京都 or 5,6,8 (default: all ten)",
       [&o](std::string_view value) {
         std::optional<std::string> digits = parse_courses(value);
         if (!digits) return std::string("needs racecourse names or digits separated by commas");
         o.course_digits = *digits;
         return std::string();
       }},
      {"date", "YYMMDD",
       "the first meeting day; later days are the following Saturdays and Sundays\n"
       "(default 961214; years below 50 are 20xx)",
       [&o](std::string_view value) {
         std::optional<CalendarDate> date = parse_date(value);
         if (!date) return std::string("needs a date as YYMMDD, such as 961214");
         o.first_date = *date;
         return std::string();
       }},
      {"reject-share", "X", "chance, 0 to 1, of each race to be one the predictor passes over (default 0.15)",
       cli::decimal_number(o.reject_share, 0.0, 1.0)},
      {"runners", "N", "every ordinary race has N runners, 4 to 18 (default: 8 to 16)", cli::whole_number(o.runners, 4, 18)},
      {"season", {},
       "one population of horses over all days: each date holds a meeting at every\n"
       "course of the list, and later days' horse records carry the finishing\n"
       "positions of earlier days",
       cli::flag(o.season)},
      {"no-form", {}, "with --season: every horse as good as any other, finishing orders pure chance",
       cli::flag(no_form)},
      {"sweep", {},
       "days whose past races step through every finishing time from 0:55.0 to 3:59.9\n"
       "and every weight carried from 48.0 to 62.0 kg (242 days hold every pair); 18\n"
       "runners a race, none of a kind the predictor passes over",
       cli::flag(o.sweep)},
      {"tables", "DIR",
       "with --season: also write the season as race tables for pavu-import into DIR:\n"
       "results.csv (every day but the last), entries.csv (the last day) and\n"
       "payouts.csv, in UTF-8, and each again in code page 932 (-cp932.csv)",
       cli::text(command.tables_folder)},
  };
  cli::CommandLine line = cli::read_command_line(kSampleProgram, options, arguments);
  auto fail = [](std::string message) { return ParsedSampleArguments{std::nullopt, cli::Reading::error, std::move(message)}; };
  if (line.reading != cli::Reading::run) return {std::nullopt, line.reading, line.message};
  // A conflict between options is reported as an error without a command, like a bad value.
  if (no_form && !o.season) return fail("--no-form needs --season");
  if (o.sweep && o.season) return fail("--sweep makes days on their own, not a season");
  if (command.tables_folder && !o.season) return fail("--tables needs --season");
  // The option is negative but the setting positive, so the flag is kept apart and inverted here.
  o.form = !no_form;
  return {command, cli::Reading::run, {}};
}

}  // namespace pavu::sample
