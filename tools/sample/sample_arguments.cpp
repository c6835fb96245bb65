#include "tools/sample/sample_arguments.h"

#include <charconv>
#include <chrono>

#include "common/racecourse.h"
#include "common/sjis.h"

namespace pavu::sample {

const std::string_view kSampleUsage =
    "usage: pavu-sample [--out DIR] [--days N] [--seed N] [--course LIST] [--date YYMMDD]\n"
    "                   [--reject-share X] [--runners N] [--season [--no-form]]\n"
    "Writes realistic meeting days (R<code>.JRA and H<code>.JRA, 12 races each) into DIR (default: the\n"
    "current directory).\n"
    "  --days N          number of meeting days (default 3)\n"
    "  --seed N          the same seed always writes the same files (default 1)\n"
    "  --course LIST     racecourses the days go through in turn, names or digits separated by commas,\n"
    "                    e.g. 東京,中山,京都 or 5,6,8 (default: all ten)\n"
    "  --date YYMMDD     the first meeting day; later days are the following Saturdays and Sundays\n"
    "                    (default 961214)\n"
    "  --reject-share X  chance, 0 to 1, of each race to be one the predictor passes over (default 0.15)\n"
    "  --runners N       every ordinary race has N runners, 4 to 18 (default: 8 to 16)\n"
    "  --season          one population of horses over all days: each date holds a meeting at every\n"
    "                    course of the list, and later days' horse records carry the finishing\n"
    "                    positions of earlier days\n"
    "  --no-form         with --season: every horse as good as any other, finishing orders pure chance\n";

namespace {

template <class T>
bool parse_whole(std::string_view text, T& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool parse_share(std::string_view text, double& value) {
  try {
    std::size_t used = 0;
    std::string s(text);
    value = std::stod(s, &used);
    return used == s.size() && value >= 0.0 && value <= 1.0;
  } catch (const std::exception&) {
    return false;
  }
}

std::optional<std::string> parse_courses(std::string_view list) {
  std::string digits;
  while (!list.empty()) {
    std::size_t comma = list.find(',');
    std::string_view item = list.substr(0, comma);
    const Racecourse* course = item.size() == 1 ? racecourse_by_digit(item[0]) : racecourse_by_name(utf8_to_sjis(item));
    if (!course) return std::nullopt;
    digits += course->digit;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  if (digits.empty()) return std::nullopt;
  return digits;
}

std::optional<CalendarDate> parse_date(std::string_view text) {
  int number = 0;
  if (text.size() != 6 || !parse_whole(text, number)) return std::nullopt;
  int year2 = number / 10000, month = number / 100 % 100, day = number % 100;
  CalendarDate date{year2 >= 50 ? 1900 + year2 : 2000 + year2, month, day};
  std::chrono::year_month_day calendar{std::chrono::year{date.year}, std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}};
  if (month < 1 || day < 1 || !calendar.ok()) return std::nullopt;
  return date;
}

}  // namespace

ParsedSampleArguments parse_sample_arguments(const std::vector<std::string_view>& arguments) {
  SampleCommand command;
  auto fail = [](std::string message) { return ParsedSampleArguments{std::nullopt, std::move(message)}; };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view name = arguments[i];
    if (name == "-h" || name == "--help") {
      command.help = true;
      continue;
    }
    if (name == "--season" || name == "--no-form") {
      (name == "--season" ? command.options.season : command.options.form) = name == "--season";
      continue;
    }
    if (!name.starts_with("--")) return fail("unexpected argument: " + std::string(name));
    std::string_view value;
    if (std::size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    } else {
      if (i + 1 >= arguments.size()) return fail(std::string(name) + " needs a value");
      value = arguments[++i];
    }
    SampleOptions& o = command.options;
    bool good = true;
    if (name == "--out") {
      command.folder = value;
      good = !value.empty();
    } else if (name == "--days") {
      good = parse_whole(value, o.days) && o.days >= 1;
    } else if (name == "--seed") {
      good = parse_whole(value, o.seed);
    } else if (name == "--course") {
      auto digits = parse_courses(value);
      good = digits.has_value();
      if (good) o.course_digits = *digits;
    } else if (name == "--date") {
      auto date = parse_date(value);
      good = date.has_value();
      if (good) o.first_date = *date;
    } else if (name == "--reject-share") {
      good = parse_share(value, o.reject_share);
    } else if (name == "--runners") {
      good = parse_whole(value, o.runners) && o.runners >= 4 && o.runners <= 18;
    } else {
      return fail("unknown option: " + std::string(name));
    }
    if (!good) return fail("bad value for " + std::string(name) + ": " + std::string(value));
  }
  if (!command.options.form && !command.options.season) return fail("--no-form needs --season");
  return {command, {}};
}

}  // namespace pavu::sample
