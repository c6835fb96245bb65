#include "tools/run/row_export.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "common/lenient_number.h"
#include "common/sjis.h"
#include "predictor/scoring/place_rates.h"
#include "predictor/scoring/summary_fields.h"

namespace pavu::rows {

namespace {

// The columns that describe the race, before those of the runner.
constexpr std::size_t kRaceColumns = 7;

int number_in(std::string_view field) { return static_cast<int>(read_number(field)); }

}  // namespace

namespace {

// The bytes a JSON string cannot hold as they are: the quote, the backslash and the control characters.
constexpr std::array<bool, 256> kJsonEscaped = [] {
  std::array<bool, 256> escaped{};
  for (int c = 0; c < 0x20; ++c) escaped[static_cast<std::size_t>(c)] = true;
  escaped['"'] = escaped['\\'] = true;
  return escaped;
}();

}  // namespace

namespace {

// Texts written at a place with room enough for them, which the caller has made; each returns where
// what it wrote ends. A row is put together this way, without a check of room for every piece.
char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// A text as a JSON string, quotes included, in at most json_string_room(text.size()) bytes.
constexpr std::size_t json_string_room(std::size_t bytes) { return 2 + 6 * bytes; }
char* put_json_string(char* at, std::string_view text) {
  *at++ = '"';
  // The bytes between two escaped ones go in with one copy.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!kJsonEscaped[c]) continue;
    at = put(at, text.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"': at = put(at, "\\\""); break;
      case '\\': at = put(at, "\\\\"); break;
      case '\n': at = put(at, "\\n"); break;
      case '\r': at = put(at, "\\r"); break;
      case '\t': at = put(at, "\\t"); break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escaped[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        at = put(at, std::string_view(escaped, sizeof escaped));
      }
    }
  }
  at = put(at, text.substr(run));
  *at++ = '"';
  return at;
}

// Appends to out what put_text puts at the place it is given, which has `room` bytes.
template <class Put>
void append_put(std::string& out, std::size_t room, Put&& put_text) {
  const std::size_t size = out.size();
  out.resize(size + room);
  char* const end = put_text(out.data() + size);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  append_put(out, json_string_room(text.size()), [&](char* at) { return put_json_string(at, text); });
}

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

namespace {

// Appends the name field as display_name gives it.
void append_display_name(std::string& out, std::string_view name) {
  static const std::string full_width_blank = sjis("　");
  // Walk the characters so that the second byte of a double-byte character is never taken for a blank.
  std::size_t end = 0, pos = 0;
  while (pos < name.size()) {
    const std::size_t len = sjis_char_length(name, pos);
    const bool blank = len == 1 ? name[pos] == ' '
                                : name[pos] == full_width_blank[0] && name[pos + 1] == full_width_blank[1];
    pos += len;
    if (!blank) end = pos;
  }
  append_sjis_as_utf8(out, name.substr(0, end));
}

}  // namespace

std::string display_name(std::string_view name) {
  std::string shown;
  append_display_name(shown, name);
  return shown;
}

namespace {

// Whether a column's values are texts (JSON strings, and CSV fields that may need quoting); the others
// are numbers, whose texts never hold a comma, a quote or a line end.
constexpr bool kTextColumn[] = {
    true,  true,  true,  false, true,  false, false,                // meeting_code … runner_count
    false, true,  false, false, false, false, false, false, false,  // runner, name, the seven ratings
    false, false, true,  true,                                      // overall, rank, mark, rest_mark
    false, false, false, false, false, false, false,                // the five rates, the two chances
};
static_assert(std::size(kTextColumn) == 27, "every column of a row with the chances");

// The texts of numbers, written into a buffer of the caller's.
using NumberBuffer = std::array<char, 32>;
std::string_view whole_digits(NumberBuffer& buffer, int value) {
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return error == std::errc() ? std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())) : "";
}
std::string_view float_digits(NumberBuffer& buffer, float value) {
  if (!std::isfinite(value)) return {};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return error == std::errc() ? std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())) : "";
}
std::string_view chance_digits(NumberBuffer& buffer, double chance) {
  if (!std::isfinite(chance)) return {};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), chance, std::chars_format::fixed, 6);
  return error == std::errc() ? std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())) : "";
}

// A place rate is a count of trials over the trial count or 0, one of kTrials + 1 floats: their texts
// are worked out once. A rate that is not bit for bit one of them is written as any other float.
std::string_view rate_digits(NumberBuffer& buffer, float rate) {
  struct Texts {
    std::array<std::uint32_t, kTrials + 1> bits{};
    std::array<std::string, kTrials + 1> texts;
  };
  static const Texts known = [] {
    Texts t;
    NumberBuffer digits;
    for (int k = 0; k <= kTrials; ++k) {
      const float value = static_cast<float>(k) / static_cast<float>(kTrials);
      std::memcpy(&t.bits[static_cast<std::size_t>(k)], &value, sizeof value);
      t.texts[static_cast<std::size_t>(k)] = float_digits(digits, value);
    }
    return t;
  }();
  if (rate >= 0.0f && rate <= 1.0f) {
    const auto k = static_cast<std::size_t>(rate * static_cast<float>(kTrials) + 0.5f);
    std::uint32_t bits;
    std::memcpy(&bits, &rate, sizeof rate);
    if (k <= kTrials && known.bits[k] == bits) return known.texts[k];
  }
  return float_digits(buffer, rate);
}

// A mark (a prediction mark or a rest mark) in UTF-8: the few marks there are are converted once each.
std::string_view mark_utf8(std::string_view mark) {
  struct Known {
    std::string sjis, utf8;
  };
  thread_local std::vector<Known> known;
  for (const Known& k : known)
    if (k.sjis == mark) return k.utf8;
  if (known.size() >= 16) known.clear();  // marks are few; any other text is not kept for long
  known.push_back({std::string(mark), sjis_to_utf8(mark)});
  return known.back().utf8;
}

// The one place that says what each column of a row holds. race_values hands take(column, text) the
// values of the race's own columns, the same for every runner of the race; runner_values those of the
// runner's columns after them. The texts live only for the call of take.
template <class Take>
void race_values(const PredictedDay& day, const PredictedRace& race, Take&& take) {
  NumberBuffer buffer;
  take(0, std::string_view(day.meeting_code));
  take(1, std::string_view(sjis_to_utf8(day.day_text)));
  take(2, std::string_view(sjis_to_utf8(summary::course_name(race.summary))));
  take(3, whole_digits(buffer, race.number));
  take(4, std::string_view(sjis_to_utf8(summary::track_text(race.summary))));
  take(5, whole_digits(buffer, number_in(summary::distance(race.summary))));
  take(6, whole_digits(buffer, race.runner_count));
}

template <class Take>
void runner_values(const PredictedRace& race, int runner, Take&& take) {
  const RaceOutcome& o = race.outcome;
  const std::size_t i = static_cast<std::size_t>(runner - 1);
  NumberBuffer buffer;
  std::size_t column = kRaceColumns;
  take(column++, whole_digits(buffer, runner));
  thread_local std::string name;  // its room kept from runner to runner
  name.clear();
  append_display_name(name, race.horse_names[i]);
  take(column++, std::string_view(name));
  for (Rating rating : {Rating::turf_average, Rating::turf_best, Rating::dirt_average, Rating::dirt_best,
                        Rating::surface, Rating::popularity, Rating::stability})
    take(column++, float_digits(buffer, o.ratings[rating][i]));
  take(column++, float_digits(buffer, o.scores.overall[i]));
  take(column++, whole_digits(buffer, o.ranking.rank[i]));
  take(column++, mark_utf8(o.prediction_marks[i]));
  take(column++, mark_utf8(o.scores.rest_marks[i]));
  for (float rate : o.place_rates[i]) take(column++, rate_digits(buffer, rate));
  if (race.chances) {
    take(column++, chance_digits(buffer, race.chances->win[i]));
    take(column++, chance_digits(buffer, race.chances->top_three[i]));
  }
}

// One CSV field: quoted, its quotes doubled, when it holds a comma, a quote or a line end; in at most
// csv_field_room(field.size()) bytes.
constexpr std::size_t csv_field_room(std::size_t bytes) { return 2 + 2 * bytes; }
char* put_csv_field(char* at, std::string_view field) {
  // The bytes that make a field quoted: looked up rather than searched for one by one.
  static constexpr std::array<bool, 256> kQuoted = [] {
    std::array<bool, 256> quoted{};
    for (char c : {',', '"', '\r', '\n'}) quoted[static_cast<unsigned char>(c)] = true;
    return quoted;
  }();
  if (std::none_of(field.begin(), field.end(), [](char c) { return kQuoted[static_cast<unsigned char>(c)]; }))
    return put(at, field);
  *at++ = '"';
  for (char c : field) {
    if (c == '"') *at++ = '"';
    *at++ = c;
  }
  *at++ = '"';
  return at;
}
void append_csv_field(std::string& csv, std::string_view field) {
  append_put(csv, csv_field_room(field.size()), [&](char* at) { return put_csv_field(at, field); });
}

// A runner's column texts, worked out once for both forms of its row.
class RunnerTexts {
 public:
  void fill(const PredictedRace& race, int runner) {
    text_.clear();
    count_ = 0;
    runner_values(race, runner, [&](std::size_t, std::string_view value) {
      text_ += value;
      end_[count_++] = text_.size();
    });
  }
  // The columns from kRaceColumns on, in order.
  std::size_t columns() const { return kRaceColumns + count_; }
  std::size_t bytes() const { return text_.size(); }  // of all the texts
  std::string_view operator[](std::size_t column) const {
    const std::size_t k = column - kRaceColumns;
    const std::size_t begin = k ? end_[k - 1] : 0;
    return std::string_view(text_).substr(begin, end_[k] - begin);
  }

 private:
  std::string text_;  // the texts one after another; its room kept from runner to runner
  std::array<std::size_t, std::size(kTextColumn) - kRaceColumns> end_{};  // where each text ends
  std::size_t count_ = 0;
};

// A runner's CSV line after the race's columns, line end included.
void append_runner_csv_line(std::string& csv, std::string_view race_columns, const RunnerTexts& texts) {
  const std::size_t columns = texts.columns() - kRaceColumns;
  append_put(csv, race_columns.size() + 3 * columns + 2 * texts.bytes() + 2, [&](char* at) {
    at = put(at, race_columns);
    for (std::size_t column = kRaceColumns; column < texts.columns(); ++column) {
      if (column > kRaceColumns) *at++ = ',';
      at = kTextColumn[column] ? put_csv_field(at, texts[column]) : put(at, texts[column]);
    }
    return put(at, "\r\n");
  });
}

// A runner's JSON members, each but the first after its comma: the opening of each column's member,
// made once.
void append_runner_json_members(std::string& json, const RunnerTexts& texts) {
  static const std::vector<std::string> openings = [] {
    std::vector<std::string> all;
    const std::vector<std::string_view>& columns = prediction_columns(true);
    for (std::size_t column = 0; column < columns.size(); ++column) {
      std::string& opening = all.emplace_back(column > kRaceColumns ? ", " : "");
      append_json_string(opening, columns[column]);
      opening += ": ";
    }
    return all;
  }();
  static const std::size_t longest = [] {
    std::size_t n = 0;
    for (const std::string& opening : openings) n = std::max(n, opening.size());
    return n;
  }();
  const std::size_t columns = texts.columns() - kRaceColumns;
  append_put(json, columns * (longest + json_string_room(0) + 4) + json_string_room(texts.bytes()), [&](char* at) {
    for (std::size_t column = kRaceColumns; column < texts.columns(); ++column) {
      at = put(at, openings[column]);
      const std::string_view value = texts[column];
      if (kTextColumn[column]) at = put_json_string(at, value);
      else at = put(at, value.empty() ? std::string_view("null") : value);
    }
    return at;
  });
}

}  // namespace

std::string number_text(float value) {
  NumberBuffer buffer;
  return std::string(float_digits(buffer, value));
}

std::string chance_text(double chance) {
  NumberBuffer buffer;
  return std::string(chance_digits(buffer, chance));
}

std::vector<std::string> prediction_fields(const PredictedDay& day, const PredictedRace& race, int runner) {
  std::vector<std::string> fields;
  fields.reserve(32);  // every column of a row, the backtest's two included, without moving the texts
  auto take = [&](std::size_t, std::string_view text) { fields.emplace_back(text); };
  race_values(day, race, take);
  runner_values(race, runner, take);
  return fields;
}

std::string race_csv_columns(const PredictedDay& day, const PredictedRace& race) {
  std::string csv;
  race_values(day, race, [&](std::size_t, std::string_view text) {
    append_csv_field(csv, text);
    csv += ',';
  });
  return csv;
}

void append_runner_csv_columns(std::string& csv, const PredictedRace& race, int runner) {
  runner_values(race, runner, [&](std::size_t column, std::string_view text) {
    if (column > kRaceColumns) csv += ',';
    if (kTextColumn[column]) append_csv_field(csv, text);
    else csv += text;
  });
}

std::string csv_line(const std::vector<std::string>& fields) {
  std::string line;
  line.reserve(256);
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (k) line += ',';
    append_csv_field(line, fields[k]);
  }
  line += "\r\n";
  return line;
}

std::string csv_line(const std::vector<std::string_view>& fields) {
  return csv_line(std::vector<std::string>(fields.begin(), fields.end()));
}

std::string prediction_csv_header(bool with_chances) { return csv_line(prediction_columns(with_chances)); }

std::string prediction_json_opening() { return "{\n  \"days\": ["; }

void append_prediction_json(std::string& json, const PredictedDay& day, bool first_day,
                            const RunnerExtra& runner_extra) {
  append_prediction_rows(nullptr, &json, day, first_day, runner_extra);
}

void append_prediction_rows(std::string* csv, std::string* json_rows, const PredictedDay& day, bool first_day,
                            const RunnerExtra& runner_extra) {
  // Each runner's texts are worked out once, for both forms.
  thread_local RunnerTexts texts;
  std::string race_columns;
  auto append_csv_row = [&] {
    append_runner_csv_line(*csv, race_columns, texts);
  };
  if (!json_rows) {
    for (const PredictedRace& race : day.races) {
      race_columns = race_csv_columns(day, race);
      for (int runner = 1; runner <= race.runner_count; ++runner) {
        texts.fill(race, runner);
        append_csv_row();
      }
    }
    return;
  }
  std::string& json = *json_rows;
  // Each column's member name, quoted and followed by its colon, made once.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> quoted;
    for (std::string_view column : prediction_columns(true)) {
      append_json_string(quoted.emplace_back(), column);
      quoted.back() += ": ";
    }
    return quoted;
  }();
  auto append_member = [&](std::size_t column, std::string_view value) {
    json += names[column];
    if (kTextColumn[column]) append_json_string(json, value);
    else json += value.empty() ? std::string_view("null") : value;
  };

  json += first_day ? "\n    {" : ",\n    {";
  append_member(0, day.meeting_code);
  json += ", ";
  append_member(1, sjis_to_utf8(day.day_text));
  json += ", \"races\": [";
  for (std::size_t r = 0; r < day.races.size(); ++r) {
    const PredictedRace& race = day.races[r];
    if (csv) race_columns = race_csv_columns(day, race);
    json += r ? ",\n      {" : "\n      {";
    // The race's own columns, after the day's two.
    race_values(day, race, [&](std::size_t column, std::string_view value) {
      if (column < 2) return;
      if (column > 2) json += ", ";
      append_member(column, value);
    });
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
      json += runner > 1 ? ",\n        {" : "\n        {";
      texts.fill(race, runner);
      if (csv) append_csv_row();
      append_runner_json_members(json, texts);
      if (runner_extra) json += ", " + runner_extra(race, runner);
      json += "}";
    }
    json += "]}";
  }
  json += "]}";
}

std::string prediction_json_closing(bool any_day) { return any_day ? "\n  ]\n}\n" : "]\n}\n"; }

}  // namespace pavu::rows
