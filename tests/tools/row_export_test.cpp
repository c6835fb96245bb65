// The CSV and JSON forms of single fields: quoting, escapes, the shown horse name.
#include "tools/run/row_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/sjis.h"

namespace pavu::rows {
namespace {

TEST(RowExport, CsvFieldsAreQuotedOnlyWhenTheyMustBe) {
  struct Case { std::vector<std::string> fields; const char* line; };
  const Case cases[] = {
      {{"a", "b"}, "a,b\r\n"},
      {{"", ""}, ",\r\n"},
      {{"1,5"}, "\"1,5\"\r\n"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"},
      {{"\""}, "\"\"\"\"\r\n"},
      {{"two\r\nlines", "x"}, "\"two\r\nlines\",x\r\n"},
      {{"a\nb"}, "\"a\nb\"\r\n"},
      {{"東京"}, "東京\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(csv_line(c.fields), c.line) << c.line;
}

TEST(RowExport, JsonStringsEscapeQuotesBackslashesAndControls) {
  struct Case { const char* text; const char* json; };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"a\\b", "\"a\\\\b\""},
      {"\r\n", "\"\\r\\n\""},
      {"東京", "\"東京\""},
  };
  for (const Case& c : cases) {
    std::string out;
    append_json_string(out, c.text);
    EXPECT_EQ(out, c.json) << c.text;
  }
}

// JSON's rule for a string written byte by byte: what append_json_string, which copies the bytes between
// escaped ones in runs, must give for any text.
std::string plain_json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(byte));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

TEST(RowExport, JsonStringsAreEscapedInRunsAsByteByByte) {
  // Every byte alone, and between, before and after runs of plain and of high bytes.
  using namespace std::string_literals;
  std::vector<std::string> texts = {"", "a", "\xFF", "\x80" "abc\x7F", "\"\"", "\\\\", "\x1F\x01\x00\x7F"s};
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    texts.push_back(byte);
    texts.push_back(byte + "abc");
    texts.push_back("abc" + byte);
    texts.push_back("\xE6\x9D\xB1" + byte + "\xE4\xBA\xAC" + byte);
    texts.push_back(byte + byte + "\x80");
  }
  for (const std::string& text : texts) {
    std::string out = "prefix";
    append_json_string(out, text);
    EXPECT_EQ(out, "prefix" + plain_json_string(text)) << plain_json_string(text);
  }
}

TEST(RowExport, HorseNamesLoseTheirTrailingBlanksOnly) {
  EXPECT_EQ(display_name(sjis("アサ　ヒ　　　　　")), "アサ　ヒ");
  EXPECT_EQ(display_name("HORSE A           "), "HORSE A");
  // 0x81 0x40 is the full-width blank, but 0x40 after another lead byte is a trail byte, not a blank.
  EXPECT_EQ(display_name("\x83\x40  "), sjis_to_utf8("\x83\x40"));
  EXPECT_EQ(display_name(""), "");
}

// A day of one race of two runners, the first named with a comma and quotes and without a turf average.
PredictedDay one_race_day(bool with_chances) {
  PredictedDay day;
  day.meeting_code = "9612155";
  day.day_text = sjis("東京96年12月15日");
  PredictedRace& race = day.races.emplace_back();
  race.number = 11;
  race.summary = std::string(113, ' ');
  race.summary.replace(0, 4, sjis("東京"));
  race.summary.replace(17, 4, sjis("芝右"));
  race.summary.replace(49, 4, "1600");
  race.runner_count = 2;
  race.horse_names = {"A,\"B\"             ", sjis("アサヒ　　　　　　")};
  RaceOutcome& o = race.outcome;
  o.ratings[Rating::turf_average] = {NAN, -0.25f};
  o.ratings[Rating::stability] = {1.5f, 0.1f};
  o.scores.overall = {51.25f, 48.0f};
  o.ranking.rank = {1, 2};
  o.prediction_marks = {sjis("◎"), sjis("○")};
  o.scores.rest_marks = {"", sjis("休")};
  o.place_rates[0] = {0.75f, 0.25f, 0, 0, 0};
  o.place_rates[1] = {0.25f, 0.75f, 0, 0, 0};
  if (with_chances) race.chances = model::RaceChances{{0.6, 0.4}, {1.0, 1.0}};
  return day;
}

TEST(RowExport, RowsWrittenInPlaceAreTheFieldListsLines) {
  for (bool with_chances : {false, true}) {
    const PredictedDay day = one_race_day(with_chances);
    std::string csv;
    append_prediction_rows(&csv, nullptr, day, false);
    std::string from_fields;
    for (int runner = 1; runner <= 2; ++runner) from_fields += csv_line(prediction_fields(day, day.races[0], runner));
    EXPECT_EQ(csv, from_fields);
    // Made together with the JSON, from the same runner texts, the lines are the same.
    std::string json, together_csv, together_json;
    append_prediction_json(json, day, false);
    append_prediction_rows(&together_csv, &together_json, day, false);
    EXPECT_EQ(together_csv, csv);
    EXPECT_EQ(together_json, json);
    const std::string first_line = csv.substr(0, csv.find('\n') + 1);
    EXPECT_EQ(first_line, std::string("9612155,東京96年12月15日,東京,11,芝右,1600,2,1,\"A,\"\"B\"\"\",,0,0,0,0,0,1.5,51.25,1,◎,,"
                                      "0.75,0.25,0,0,0") +
                              (with_chances ? ",0.600000,1.000000" : "") + "\r\n");
  }
}

TEST(RowExport, PlaceRatesAreWrittenAsTheirFloats) {
  // Counts over 78 trials, and floats that are none of them.
  PredictedDay day = one_race_day(false);
  std::array<float, 5>& rates = day.races[0].outcome.place_rates[0];
  for (int k = 0; k <= 78; ++k) {
    rates = {static_cast<float>(k) / 78.0f, -0.0f, std::nextafter(static_cast<float>(k) / 78.0f, 2.0f), NAN, 1.5f};
    const std::vector<std::string> fields = prediction_fields(day, day.races[0], 1);
    for (std::size_t p = 0; p < rates.size(); ++p) EXPECT_EQ(fields[20 + p], number_text(rates[p])) << k << " " << p;
  }
  EXPECT_EQ(number_text(-0.0f), "-0");
}

TEST(RowExport, JsonRunnersHoldTextsAsStringsAndMissingNumbersAsNull) {
  std::string json;
  append_prediction_json(json, one_race_day(true), true);
  EXPECT_NE(json.find("{\"meeting_code\": \"9612155\", \"day\": \"東京96年12月15日\", \"races\": [\n      {\"course\": "
                      "\"東京\", \"race\": 11, \"track\": \"芝右\", \"distance\": 1600, \"runner_count\": 2, "),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("{\"runner\": 1, \"name\": \"A,\\\"B\\\"\", \"turf_average\": null, \"turf_best\": 0,"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"mark\": \"○\", \"rest_mark\": \"休\", \"rate_1\": 0.25, \"rate_2\": 0.75, \"rate_3\": 0, "
                      "\"rate_4\": 0, \"rate_5\": 0, \"model_win\": 0.400000, \"model_top_three\": 1.000000}]}]}"),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace pavu::rows
