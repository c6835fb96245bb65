#include "tools/run/row_export.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "common/lenient_number.h"
#include "common/sjis.h"
#include "predictor/scoring/summary_fields.h"

namespace pavu::rows {

namespace {

// The columns that describe the race, before those of the runner.
constexpr std::size_t kRaceColumns = 7;

int number_in(std::string_view field) { return static_cast<int>(read_number(field)); }

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

namespace {

// Columns whose values are written as JSON numbers; the others are strings.
bool is_text_column(std::string_view column) {
  return column == "meeting_code" || column == "day" || column == "course" || column == "track" ||
         column == "name" || column == "mark" || column == "rest_mark";
}

}  // namespace

const std::vector<std::string_view>& prediction_columns(bool with_chances) {
  static const std::vector<std::string_view> columns = {
      "meeting_code", "day", "course", "race", "track", "distance", "runner_count",  // the race
      "runner", "name", "turf_average", "turf_best", "dirt_average", "dirt_best", "surface_rating",
      "popularity", "stability", "overall", "rank", "mark", "rest_mark", "rate_1", "rate_2", "rate_3",
      "rate_4", "rate_5"};
  static const std::vector<std::string_view> with_model = [] {
    std::vector<std::string_view> all = columns;
    all.push_back("model_win");
    all.push_back("model_top_three");
    return all;
  }();
  return with_chances ? with_model : columns;
}

std::string number_text(float value) {
  if (!std::isfinite(value)) return {};
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string chance_text(double chance) {
  if (!std::isfinite(chance)) return {};
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, chance, std::chars_format::fixed, 6);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

std::string display_name(std::string_view name) {
  static const std::string full_width_blank = sjis("　");
  // Walk the characters so that the second byte of a double-byte character is never taken for a blank.
  std::size_t end = 0, pos = 0;
  while (pos < name.size()) {
    std::size_t len = sjis_char_length(name, pos);
    std::string_view character = name.substr(pos, len);
    pos += len;
    if (character != " " && character != full_width_blank) end = pos;
  }
  return sjis_to_utf8(name.substr(0, end));
}

std::vector<std::string> prediction_fields(const PredictedDay& day, const PredictedRace& race, int runner) {
  const RaceOutcome& o = race.outcome;
  const std::size_t i = static_cast<std::size_t>(runner - 1);
  std::vector<std::string> fields;
  fields.reserve(32);  // every column of a row, the backtest's two included, without moving the texts
  fields = {
      day.meeting_code,
      sjis_to_utf8(day.day_text),
      sjis_to_utf8(summary::course_name(race.summary)),
      std::to_string(race.number),
      sjis_to_utf8(summary::track_text(race.summary)),
      std::to_string(number_in(summary::distance(race.summary))),
      std::to_string(race.runner_count),
      std::to_string(runner),
      display_name(race.horse_names[i]),
  };
  for (Rating rating : {Rating::turf_average, Rating::turf_best, Rating::dirt_average, Rating::dirt_best,
                        Rating::surface, Rating::popularity, Rating::stability})
    fields.push_back(number_text(o.ratings[rating][i]));
  fields.push_back(number_text(o.scores.overall[i]));
  fields.push_back(std::to_string(o.ranking.rank[i]));
  fields.push_back(sjis_to_utf8(o.prediction_marks[i]));
  fields.push_back(sjis_to_utf8(o.scores.rest_marks[i]));
  for (float rate : o.place_rates[i]) fields.push_back(number_text(rate));
  if (race.chances) {
    fields.push_back(chance_text(race.chances->win[i]));
    fields.push_back(chance_text(race.chances->top_three[i]));
  }
  return fields;
}

std::string csv_line(const std::vector<std::string>& fields) {
  std::string line;
  line.reserve(256);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k) line += ',';
    const std::string& field = fields[k];
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
      line += field;
      continue;
    }
    line += '"';
    for (char c : field) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  line += "\r\n";
  return line;
}

std::string csv_line(const std::vector<std::string_view>& fields) {
  return csv_line(std::vector<std::string>(fields.begin(), fields.end()));
}

std::string prediction_csv_header(bool with_chances) { return csv_line(prediction_columns(with_chances)); }

void append_prediction_csv(std::string& csv, const PredictedDay& day) {
  for (const PredictedRace& race : day.races)
    for (int runner = 1; runner <= race.runner_count; ++runner) csv += csv_line(prediction_fields(day, race, runner));
}

std::string prediction_csv(const std::vector<PredictedDay>& days, bool with_chances) {
  std::string csv = prediction_csv_header(with_chances);
  for (const PredictedDay& day : days) append_prediction_csv(csv, day);
  return csv;
}

std::string prediction_json_opening() { return "{\n  \"days\": ["; }

void append_prediction_json(std::string& json, const PredictedDay& day, bool first_day,
                            const RunnerExtra& runner_extra) {
  auto append_field = [&](std::string& out, std::string_view column, const std::string& value) {
    append_json_string(out, column);
    out += ": ";
    if (is_text_column(column)) append_json_string(out, value);
    else out += value.empty() ? "null" : value;
  };

  json += first_day ? "\n    {" : ",\n    {";
  append_field(json, "meeting_code", day.meeting_code);
  json += ", ";
  append_field(json, "day", sjis_to_utf8(day.day_text));
  json += ", \"races\": [";
  for (std::size_t r = 0; r < day.races.size(); ++r) {
    const PredictedRace& race = day.races[r];
    const std::vector<std::string_view>& columns = prediction_columns(race.chances.has_value());
    std::vector<std::string> first = prediction_fields(day, race, 1);
    json += r ? ",\n      {" : "\n      {";
    // The race's own columns, after the day's two.
    for (std::size_t k = 2; k < kRaceColumns; ++k) {
      if (k > 2) json += ", ";
      append_field(json, columns[k], first[k]);
    }
    json += ", \"combinations\": [";
    for (std::size_t c = 0; c < race.combinations.size(); ++c) {
      const auto& pair = race.combinations[c];
      json += c ? ", " : "";
      if (pair[0] == 0) {
        json += "null";
        continue;
      }
      json += '[';
      json += std::to_string(pair[0]);
      json += ", ";
      json += std::to_string(pair[1]);
      json += ']';
    }
    json += "], \"runners\": [";
    for (int runner = 1; runner <= race.runner_count; ++runner) {
      std::vector<std::string> fields = prediction_fields(day, race, runner);
      json += runner > 1 ? ",\n        {" : "\n        {";
      for (std::size_t k = kRaceColumns; k < columns.size(); ++k) {
        if (k > kRaceColumns) json += ", ";
        append_field(json, columns[k], fields[k]);
      }
      if (runner_extra) json += ", " + runner_extra(race, runner);
      json += "}";
    }
    json += "]}";
  }
  json += "]}";
}

std::string prediction_json_closing(bool any_day) { return any_day ? "\n  ]\n}\n" : "]\n}\n"; }

std::string prediction_json(const std::vector<PredictedDay>& days) {
  std::string json = prediction_json_opening();
  for (std::size_t d = 0; d < days.size(); ++d) append_prediction_json(json, days[d], d == 0);
  return json + prediction_json_closing(!days.empty());
}

}  // namespace pavu::rows
