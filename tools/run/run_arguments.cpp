#include "tools/run/run_arguments.h"

#include <algorithm>
#include <charconv>

#include "common/meeting_code.h"
#include "common/sjis.h"

namespace pavu::run {

const std::string_view kRunUsage =
    "usage: pavu-run [--data DIR] [--out DIR] [--seed N] [--sjis] [--csv FILE] [--json FILE] MEETING-DAY\n"
    "       pavu-run [--data DIR] [--out DIR] [--seed N] [--sjis] [--csv FILE] [--json FILE] --all\n"
    "       pavu-run [--data DIR] [--sjis] --list\n"
    "Predicts a meeting day as the predictor does: writes the report file (S<code>.SHO) and the betting\n"
    "file (K<code>.003) into the output folder and prints the report text and the betting text.\n"
    "  MEETING-DAY  a meeting-day text such as 東京96年12月15日 or a meeting code such as 9612155\n"
    "  --all        predict every meeting day filed in the data folder, in list order\n"
    "  --list       print the meeting days filed in the data folder\n"
    "  --data DIR   folder of the race-card and horse-record files\n"
    "  --out DIR    folder for the report and betting files\n"
    "  --seed N     seed of the place-rate simulation, so that a run repeats exactly (default: the clock)\n"
    "  --sjis       print Shift-JIS as the files hold it instead of UTF-8\n"
    "  --csv FILE   also write one row per runner of every predicted race (ratings, overall score, rank,\n"
    "               marks, place rates) to FILE, CSV in UTF-8\n"
    "  --json FILE  the same rows as JSON, day by day and race by race\n"
    "Without --data or --out the folder comes from PAVU.CFG in the current directory.\n";

std::optional<std::string> meeting_day_of_argument(std::string_view word) {
  if (word.size() == 7 && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (!is_accepted_meeting_code(word)) return std::nullopt;
    return meeting_day_text(word);
  }
  // A text is taken when it is exactly the meeting-day text of the code it names.
  std::string text = utf8_to_sjis(word);
  std::string code = meeting_code_of_day_text(text);
  if (code.size() != 7 || !is_accepted_meeting_code(code) || meeting_day_text(code) != text) return std::nullopt;
  return text;
}

std::string folder_prefix(std::string_view utf8_folder) {
  std::string folder = utf8_to_sjis(utf8_folder);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

ParsedRunArguments parse_run_arguments(const std::vector<std::string_view>& arguments) {
  RunArguments parsed;
  auto fail = [](std::string message) { return ParsedRunArguments{std::nullopt, std::move(message)}; };
  bool all = false, list = false, help = false;
  std::optional<std::string_view> day_word;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view word = arguments[i];
    if (word == "-h" || word == "--help") {
      help = true;
    } else if (word == "--all") {
      all = true;
    } else if (word == "--list") {
      list = true;
    } else if (word == "--sjis") {
      parsed.sjis_output = true;
    } else if (word.starts_with("--data") || word.starts_with("--out") || word.starts_with("--seed") ||
               word.starts_with("--csv") || word.starts_with("--json")) {
      std::string_view name = word, value;
      if (std::size_t equals = word.find('='); equals != std::string_view::npos) {
        name = word.substr(0, equals);
        value = word.substr(equals + 1);
      } else {
        if (word != "--data" && word != "--out" && word != "--seed" && word != "--csv" && word != "--json")
          return fail("unknown option: " + std::string(word));
        if (i + 1 >= arguments.size()) return fail(std::string(word) + " needs a value");
        value = arguments[++i];
      }
      if (name == "--data") {
        parsed.data_folder = folder_prefix(value);
      } else if (name == "--out") {
        parsed.output_folder = folder_prefix(value);
      } else if (name == "--csv" || name == "--json") {
        if (value.empty()) return fail(std::string(name) + " needs a file name");
        (name == "--csv" ? parsed.csv_file : parsed.json_file) = std::string(value);
      } else if (name == "--seed") {
        std::uint32_t seed = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
        if (value.empty() || error != std::errc() || end != value.data() + value.size())
          return fail("--seed needs a whole number from 0 to 4294967295: " + std::string(value));
        parsed.seed = seed;
      } else {
        return fail("unknown option: " + std::string(name));
      }
    } else if (word.starts_with("-") && word.size() > 1) {
      return fail("unknown option: " + std::string(word));
    } else {
      if (day_word) return fail("more than one meeting day: " + std::string(*day_word) + ", " + std::string(word));
      day_word = word;
    }
  }

  if (help) {
    parsed.mode = RunMode::help;
    return {parsed, {}};
  }
  if (int modes = (all ? 1 : 0) + (list ? 1 : 0) + (day_word ? 1 : 0); modes != 1)
    return fail(modes == 0 ? "no meeting day given" : "give one of MEETING-DAY, --all and --list");
  if (list) {
    if (parsed.output_folder || parsed.seed || parsed.csv_file || parsed.json_file)
      return fail("--list takes no --out, --seed, --csv or --json");
    parsed.mode = RunMode::list;
  } else if (all) {
    parsed.mode = RunMode::all_days;
  } else {
    std::optional<std::string> day = meeting_day_of_argument(*day_word);
    if (!day)
      return fail("not a meeting day: " + std::string(*day_word) +
                  " (give a meeting-day text such as 東京96年12月15日 or a meeting code such as 9612155)");
    parsed.mode = RunMode::one_day;
    parsed.meeting_day = *day;
  }
  return {parsed, {}};
}

}  // namespace pavu::run
