// The per-runner rows of predicted races in forms that spreadsheets and scripts read: CSV (RFC 4180:
// comma-separated, fields quoted when they hold a comma, a quote or a line end, lines ended by CR LF)
// and JSON, both in UTF-8. One row per runner per race, with the race's facts, the runner's ratings,
// overall score, rank, marks and five place rates.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/run/prediction_rows.h"

namespace pavu::rows {

// The column names of a row, in order; with_chances adds the chance model's two columns at the end:
// model_win and model_top_three, the runner's chances to win and to finish in the first three.
const std::vector<std::string_view>& prediction_columns(bool with_chances = false);

// The fields of runner `runner` (from 1) of a predicted race, in column order, as UTF-8 texts: numbers
// in their shortest exact decimal form, names without their trailing blanks; the two chances (six
// decimals) when the race holds the model's.
std::vector<std::string> prediction_fields(const PredictedDay& day, const PredictedRace& race, int runner);

// The CSV of a runner's row written straight into the text, without a list of fields: the race's own
// columns, the same for all its runners, once per race (each field followed by its comma), then each
// runner's columns (no line end), so that a row is race_csv_columns + append_runner_csv_columns + CR LF,
// byte for byte csv_line(prediction_fields(…)).
std::string race_csv_columns(const PredictedDay& day, const PredictedRace& race);
void append_runner_csv_columns(std::string& csv, const PredictedRace& race, int runner);

// One CSV line of fields, ended by CR LF.
std::string csv_line(const std::vector<std::string>& fields);
std::string csv_line(const std::vector<std::string_view>& fields);

// The CSV of the rows, for days written as they are predicted: the header line (with_chances: with the
// chance model's columns, whose values every race then holds), then each day's lines
// (append_prediction_rows).
std::string prediction_csv_header(bool with_chances = false);

// {"days": [{"meeting_code", "day", "races": [{race facts…, "combinations", "runners": [row…]}]}]}: a
// runner's object holds the row's runner columns under the same names (with the chance model's two when
// its race holds them). Written in pieces: the opening, each day's object (the first one told so), the
// closing.
std::string prediction_json_opening();
// `runner_extra`, when given, adds members to each runner's object: it returns them as JSON text
// (`"position": 3, "result": "finished"`) for runner `runner` (from 1) of a race.
using RunnerExtra = std::function<std::string(const PredictedRace& race, int runner)>;
void append_prediction_json(std::string& json, const PredictedDay& day, bool first_day,
                            const RunnerExtra& runner_extra = nullptr);
// A day's CSV lines and JSON object (as append_prediction_json makes it) made together, into whichever
// of the two is given, each runner's values worked out once for both.
void append_prediction_rows(std::string* csv, std::string* json, const PredictedDay& day, bool first_day,
                            const RunnerExtra& runner_extra = nullptr);
// A text as a JSON string, quotes included.
void append_json_string(std::string& out, std::string_view text);
std::string prediction_json_closing(bool any_day);

// A horse name field as a reader wants it: UTF-8, without the blanks (half- or full-width) that pad it.
std::string display_name(std::string_view name_field);

// A float in its shortest decimal form that reads back to the same value; empty when not finite.
std::string number_text(float value);

// A chance with six decimals (0.123457); empty when not finite.
std::string chance_text(double chance);

}  // namespace pavu::rows
