#include "tools/backtest/backtest.h"

#include <algorithm>
#include <functional>
#include <new>
#include <numeric>

#include "common/data_file_names.h"
#include "common/failure.h"
#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/race/race_files.h"
#include "predictor/race/record_layout.h"
#include "predictor/race/run_environment.h"
#include "predictor/race/unreadable_day.h"
#include "predictor/scoring/summary_fields.h"
#include "predictor/scoring/track_surface.h"
#include "predictor/shell/meeting_day_catalogue.h"
#include "tools/run/row_export.h"

namespace pavu::backtest {

namespace {

std::string race_card_path(const std::string& data, const std::string& code) { return data + race_card_file_name(code); }
std::string horse_record_path(const std::string& data, const std::string& code) {
  return data + horse_record_file_name(code);
}

const char* finding_text(Finding finding) {
  switch (finding) {
    case Finding::finished: return "finished";
    case Finding::did_not_finish: return "did not finish";
    case Finding::ambiguous: return "ambiguous";
    default: return "not found";
  }
}

// The first walk for one day: its race cards and horse records are read; a day whose files are missing
// or short gives the reason it is skipped, and the result blocks of a sound day go into the index.
std::optional<std::string> survey_day(const std::string& data, const std::string& code, DayKey key, ResultIndex& index) {
  const std::string cards_path = race_card_path(data, code), records_path = horse_record_path(data, code);
  RaceList races;
  FileContent records;
  std::vector<std::string_view> lines;
  try {
    races = read_race_list(cards_path, split_meeting_day_text(meeting_day_text(code)).course_name);
    records = read_file_content(records_path);
    lines = line_views(records.text());
  } catch (const FileError& error) {
    return error.what();
  } catch (const std::bad_alloc& error) {
    return failure_text(error);
  }
  const std::size_t announced =
      static_cast<std::size_t>(std::accumulate(races.runner_counts.begin(), races.runner_counts.end(), 0LL));
  if (lines.size() < announced)
    return path_text(records_path) + ": " + std::string(kInputPastEnd) + " (" + std::to_string(lines.size()) +
           " lines where the race cards announce " + std::to_string(announced) + ")";
  lines.resize(announced);  // lines past those the race cards announce belong to no runner

  // Names borne on more than one line, each told to the index once: side by side once sorted by their
  // hash first, so that the sort seldom compares the names' bytes.
  struct Name {
    std::size_t hash;
    std::string_view bytes;
    bool operator<(const Name& other) const { return hash != other.hash ? hash < other.hash : bytes < other.bytes; }
  };
  std::vector<Name> names;
  names.reserve(lines.size());
  for (std::string_view line : lines) {
    const std::string_view name = cut_field(line, horse_record_field::kHorseName);
    names.push_back({std::hash<std::string_view>{}(name), name});
  }
  std::sort(names.begin(), names.end());
  auto same = [&](std::size_t i, std::size_t j) { return names[i].hash == names[j].hash && names[i].bytes == names[j].bytes; };
  for (std::size_t i = 1; i < names.size(); ++i)
    if (same(i, i - 1) && (i == 1 || !same(i - 1, i - 2))) index.mark_shared_name(names[i].bytes, key);
  for (std::string_view line : lines) index.add_line(line);
  return std::nullopt;
}

// Win odds in tenths as the rows write them: 12.3.
std::string odds_text(int tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

// Where a course's counts go: its place in the racecourse table.
std::size_t course_slot(char digit) {
  const auto& table = racecourses();
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].digit == digit) return i;
  return 0;
}

}  // namespace

std::vector<std::string> meeting_codes_by_date(const std::string& data_folder) {
  std::vector<std::string> codes;
  // The list is in date order already.
  for (const FiledMeetingDay& day : list_meeting_days(data_folder)) codes.push_back(day.file_name.substr(1, 7));
  return codes;
}

const std::vector<std::string_view>& backtest_columns(bool with_chances) {
  auto with_results = [](std::vector<std::string_view> all) {
    all.push_back("position");
    all.push_back("result");
    all.push_back("odds");
    return all;
  };
  static const std::vector<std::string_view> columns = with_results(rows::prediction_columns());
  static const std::vector<std::string_view> with_model = with_results(rows::prediction_columns(true));
  return with_chances ? with_model : columns;
}

void append_backtest_csv_line(std::string& csv, const std::string& race_columns, const rows::PredictedRace& race,
                              int runner, const RunnerResult& result) {
  csv += race_columns;
  rows::append_runner_csv_columns(csv, race, runner);
  csv += ',';
  if (result.finding == Finding::finished) csv += std::to_string(result.position);
  csv += ',';
  csv += finding_text(result.finding);
  csv += ',';
  if (result.win_odds > 0) csv += odds_text(result.win_odds);
  csv += "\r\n";
}

BacktestReport run_backtest(const BacktestOptions& options) {
  BacktestReport report;
  const std::string& data = options.data_folder;
  // The rows' files stay open for the backtest, each day's rows written with one write.
  WholeFile* const csv_file = options.csv_file;
  WholeFile* const json_file = options.json_file;
  if (csv_file) csv_file->write(rows::csv_line(backtest_columns(options.model != nullptr)));
  if (json_file) json_file->write(rows::prediction_json_opening());
  std::string rows_text, json;  // a day's rows; their room is kept from day to day
  bool first_json_day = true;

  const std::vector<std::string> codes = meeting_codes_by_date(data);
  report.days_filed = static_cast<int>(codes.size());

  // First walk: which days can be backtested, and the index of the results their records hold.
  ResultIndex index;
  std::vector<std::optional<DayKey>> keys;
  for (const std::string& code : codes) {
    keys.push_back(day_key_of_code(code));
    if (keys.back()) index.want_day(*keys.back());
  }
  std::vector<bool> sound(codes.size(), false), inside(codes.size(), true);
  for (std::size_t d = 0; d < codes.size(); ++d) {
    if (keys[d]) {
      const int date = model::meeting_code_date(codes[d]);
      inside[d] = (!options.last_date || date <= *options.last_date) && (!options.after_date || date > *options.after_date);
      if (!inside[d]) ++report.days_outside;
    }
    if (!keys[d]) {
      report.skipped.push_back({meeting_day_text(codes[d]), path_text(race_card_path(data, codes[d])) +
                                                                ": the name holds no meeting date"});
      continue;
    }
    if (std::optional<std::string> reason = survey_day(data, codes[d], *keys[d], index)) {
      // A day outside the dates asked for is only read for its results; it is not listed as skipped.
      if (inside[d]) report.skipped.push_back({meeting_day_text(codes[d]), *reason});
      continue;
    }
    sound[d] = true;
  }
  report.index_entries = index.size();

  // Second walk: predict, match and count, day by day.
  std::array<Tally, 10> by_course;
  std::array<std::array<Tally, 2>, 10> by_course_surface;
  StakeTally all_stakes;
  std::array<StakeTally, 10> course_stakes;
  std::array<std::array<StakeTally, 2>, 10> course_surface_stakes;
  const bool write_outputs = options.output_folder.has_value();
  for (std::size_t d = 0; d < codes.size(); ++d) {
    if (!sound[d] || !inside[d]) continue;
    const std::string& code = codes[d];
    MemoryRunEnvironment env(data, options.output_folder.value_or(""), meeting_day_text(code));
    rows::PredictedDay day;
    try {
      day = rows::predict_meeting_day(env, options.seed, write_outputs);
    } catch (const FileError& error) {
      // A data file that changed since the first walk skips the day; an output file that cannot be
      // written ends the backtest.
      if (error.path() != race_card_path(data, code) && error.path() != horse_record_path(data, code)) throw;
      if (dynamic_cast<const UnreadableDay*>(&error)) ++report.days_unreadable;
      report.skipped.push_back({day.day_text.empty() ? meeting_day_text(code) : day.day_text, error.what()});
      continue;
    } catch (const std::bad_alloc& error) {
      // Memory running out for one day's run skips that day; the others may still fit.
      report.skipped.push_back({meeting_day_text(code), failure_text(error)});
      continue;
    }
    ++report.days_predicted;
    report.predicted_codes.push_back(code);
    if (options.model) rows::add_model_chances(day, *options.model);

    const std::size_t slot = course_slot(code[6]);
    // With payouts, the horse numbers (馬番) they name, from the day's horse records.
    std::vector<HorseNumbers> horse_numbers;
    if (options.payouts)
      horse_numbers = day_horse_numbers(race_card_path(data, code), horse_record_path(data, code),
                                        split_meeting_day_text(meeting_day_text(code)).course_name);
    const int date = model::meeting_code_date(code);
    const Racecourse* course = racecourse_by_digit(code[6]);
    rows_text.clear();
    std::vector<std::vector<RunnerResult>> day_results;
    for (const rows::PredictedRace& race : day.races) {
      const std::string race_columns = csv_file ? rows::race_csv_columns(day, race) : std::string();
      std::vector<RunnerResult>& results = day_results.emplace_back(static_cast<std::size_t>(race.runner_count));
      index.find_all(std::span(race.horse_names).first(results.size()), *keys[d], results);
      for (int i = 0; i < race.runner_count; ++i) {
        ++report.findings[static_cast<std::size_t>(results[static_cast<std::size_t>(i)].finding)];
        if (csv_file)
          append_backtest_csv_line(rows_text, race_columns, race, i + 1, results[static_cast<std::size_t>(i)]);
      }
      if (options.complete_races)
        if (std::optional<model::RaceSample> sample = race_sample(code[6], race, results))
          options.complete_races->push_back(*sample);
      const bool turf = surface_of_track_text(summary::track_text(race.summary)) == Surface::turf;
      Tally* const tallies[] = {&report.all, &by_course[slot], &by_course_surface[slot][turf ? 0 : 1]};
      tally_race(tallies, race, results);
      StakeTally* const stakes[] = {&all_stakes, &course_stakes[slot], &course_surface_stakes[slot][turf ? 0 : 1]};
      const std::size_t r = static_cast<std::size_t>(race.number - 1);
      tally_stakes(stakes, race, results, r < horse_numbers.size() ? horse_numbers[r] : HorseNumbers{},
                   options.payouts && course ? options.payouts->find(date, course->course_number, race.number) : nullptr);
    }
    if (csv_file) csv_file->write(rows_text);
    if (json_file) {
      // Each runner's object with what was found of its result, as in the CSV's last two columns.
      json.clear();
      rows::append_prediction_json(json, day, first_json_day, [&](const rows::PredictedRace& race, int runner) {
        const RunnerResult& result =
            day_results[static_cast<std::size_t>(&race - day.races.data())][static_cast<std::size_t>(runner - 1)];
        std::string members = "\"position\": ";
        members += result.finding == Finding::finished ? std::to_string(result.position) : std::string("null");
        members += ", \"result\": ";
        rows::append_json_string(members, finding_text(result.finding));
        members += ", \"odds\": ";
        members += result.win_odds > 0 ? odds_text(result.win_odds) : std::string("null");
        return members;
      });
      json_file->write(json);
      first_json_day = false;
    }
  }

  if (json_file) json_file->write(rows::prediction_json_closing(!first_json_day));

  static const std::array<std::string, 2> surfaces = {sjis("芝"), sjis("ダ")};
  report.stake_groups.push_back({"all", all_stakes});
  for (std::size_t slot = 0; slot < by_course.size(); ++slot) {
    if (by_course[slot].races_predicted == 0) continue;
    const std::string name = sjis_to_utf8(racecourses()[slot].name);
    report.stake_groups.push_back({name, course_stakes[slot]});
    for (std::size_t s = 0; s < 2; ++s)
      if (by_course_surface[slot][s].races_predicted > 0)
        report.stake_groups.push_back({name + (s == 0 ? " 芝" : " ダート"), course_surface_stakes[slot][s]});
  }
  for (std::size_t slot = 0; slot < by_course.size(); ++slot) {
    if (by_course[slot].races_predicted == 0) continue;
    const char digit = racecourses()[slot].digit;
    report.groups.push_back({digit, "", by_course[slot]});
    for (std::size_t s = 0; s < 2; ++s)
      if (by_course_surface[slot][s].races_predicted > 0)
        report.groups.push_back({digit, surfaces[s], by_course_surface[slot][s]});
  }
  return report;
}

}  // namespace pavu::backtest
