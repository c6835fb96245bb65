/*
 * Lays out the backtest's report, the fit's summary and the model's scores as text tables. Lines
 * are padded by table_line while labels are still Shift-JIS, where bytes equal columns, and are
 * converted to UTF-8 only afterwards; converting first would shift the columns of racecourse
 * names. The tables by group walk a list of Row, the total first and then the groups in report
 * order, whose pointers lead into the report. score_header and score_cells have to agree on their
 * columns, as do the headers and cells written side by side elsewhere.
 */
#include "tools/backtest/backtest_table.h"

#include <cstdio>
#include <vector>

#include "common/meeting_code.h"
#include "common/racecourse.h"
#include "common/sjis.h"

namespace pavu::backtest {

namespace {

// Cells are Shift-JIS, so that a cell's width on the terminal is its length in bytes: double-byte
// characters are full-width.
std::string pad_right(std::string text, std::size_t width) {
  // A label longer than the width is kept whole rather than cut, which pushes the rest of its line
  // to the right.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string pad_left(std::string text, std::size_t width) {
  // Numbers are padded on the left so that they line up at their right edge; a cell that fills its
  // width touches the one before it.
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Takes a share, not a percentage: 0.125 becomes "12.5%". snprintf cuts an overlong result instead
// of writing past the buffer.
std::string percent(double value) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f%%", value * 100.0);
  return text;
}

std::string decimal(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

// A share or a mean as a cell; "-" when there is nothing to take it over.
std::string share_cell(double count, double whole) { return whole > 0 ? percent(count / whole) : "-"; }
std::string mean_cell(double sum, double whole, int digits) { return whole > 0 ? decimal(sum / whole, digits) : "-"; }

// Holds only a pointer to the counts, so the report has to outlive the list of rows.
struct Row {
  std::string label;
  const Tally* tally;
};

constexpr std::size_t kLabelWidth = 16;

// Cell k, counted from 1, ends at column 16 + k * width, so with width 8 the third ends at column
// 40. An empty cell leaves its column blank, and blanks at the end of the line are dropped. The
// result ends with a newline, so callers that add text at the end insert it at size() - 1.
std::string table_line(const std::string& label, const std::vector<std::string>& cells, std::size_t width) {
  std::string line = pad_right(label, kLabelWidth);
  for (const std::string& cell : cells) line += pad_left(cell, width);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line + "\n";
}

}  // namespace

// A racecourse digit that is not in the table is shown as the digit itself, so its group still
// gets a line. Groups with a surface are indented by two spaces to stand under their racecourse;
// fit_summary strips that indent again.
std::string group_label(const GroupTally& group) {
  if (group.course_digit == 0) return "all";
  const Racecourse* course = racecourse_by_digit(group.course_digit);
  std::string label = course ? course->name : std::string(1, group.course_digit);
  // Converted once and kept. The turf text has no leading space because it is also compared with
  // group.surface, whereas the dirt text is only printed and carries its space with it.
  static const std::string turf = sjis("芝"), dirt = sjis(" ダート");
  if (group.surface.empty()) return label;
  // Any surface other than turf is labelled as dirt.
  return "  " + label + (group.surface == turf ? " " + turf : dirt);
}

std::string backtest_table(const BacktestReport& report, const std::string& data_folder) {
  std::string out;
  out += "pavu-backtest: " + std::to_string(report.days_filed) + " meeting days filed in " +
         (data_folder.empty() ? std::string("the current directory") : data_folder) + ", " +
         std::to_string(report.days_predicted) + " predicted, " + std::to_string(report.skipped.size()) + " skipped" +
         (report.days_outside ? ", " + std::to_string(report.days_outside) + " outside the dates asked for" : "") + "\n";
  // The day's text is already Shift-JIS but the reason is UTF-8, so only the reason is converted;
  // the whole string is turned into UTF-8 at the end.
  for (const SkippedDay& day : report.skipped) out += "  skipped " + day.day_text + ": " + utf8_to_sjis(day.reason) + "\n";

  const auto& f = report.findings;
  // The four findings are counted separately, so their sum is the number of runners. With 100
  // finished, 2 that did not finish, 8 not found and 1 ambiguous, the line says 111 runners and a
  // result for 102, of which 2 did not finish.
  const int runners = f[0] + f[1] + f[2] + f[3];
  out += "runners of the predicted races: " + std::to_string(runners) + "; result found for " +
         std::to_string(f[static_cast<std::size_t>(Finding::finished)] + f[static_cast<std::size_t>(Finding::did_not_finish)]) +
         " (" + std::to_string(f[static_cast<std::size_t>(Finding::did_not_finish)]) + " did not finish), not found for " +
         std::to_string(f[static_cast<std::size_t>(Finding::not_found)]) +
         ", name ambiguous that day (several results or runners) for " +
         std::to_string(f[static_cast<std::size_t>(Finding::ambiguous)]) + "\n";

  // Without a race whose every result was found there is nothing to rate; the command says why.
  if (report.all.races_complete == 0) return sjis_to_utf8(out);

  // Only pointers are stored, so the tallies are not copied for each table.
  std::vector<Row> rows = {{"all", &report.all}};
  for (const GroupTally& group : report.groups) rows.push_back({group_label(group), &group.tally});

  out += "\nRates over the races whose result was found for every runner (\"top\" is the runner marked " +
         sjis("◎") + ");\n"
         "chance is what runners picked at random would give. Brier score of the first-place rates, against\n"
         "1/n for every runner: lower is better. \"-\" where no race had every result found.\n\n";
  const std::size_t w = 8;
  // The heading takes two lines: an empty cell in the first lets its neighbour stand over two
  // columns, the share reached and what chance would give.
  std::string header = table_line("", {"races", "result", "top won", "", "top 3", "", "pair hit", "", "Brier", ""}, w);
  // table_line has already dropped the blank last cell, so this note follows directly after
  // "Brier", before the newline.
  header.insert(header.size() - 1, " (lower is better)");
  out += header;
  out += table_line("", {"", "found", "", "chance", "", "chance", "", "chance", "rates", "1/n"}, w);
  for (const Row& row : rows) {
    const Tally& t = *row.tally;
    // Hits are counted per race but the Brier sums run over runners, hence two divisors. Both
    // cover only races with every result found.
    const double races = t.races_complete, runners_found = t.runners_complete;
    // The first column counts predicted races, while the shares are taken over the second: with 12
    // predicted, 10 complete and 3 won by the top runner, the share is 30.0%.
    out += table_line(row.label,
                      {std::to_string(t.races_predicted), std::to_string(t.races_complete), share_cell(t.top_wins, races),
                       share_cell(t.chance_wins, races), share_cell(t.top_in_three, races),
                       share_cell(t.chance_in_three, races), share_cell(t.combination_hits, races),
                       share_cell(t.chance_combinations, races), mean_cell(t.brier, runners_found, 4),
                       mean_cell(t.chance_brier, runners_found, 4)},
                      w);
  }

  // The marks are of ambiguous width (one column in most terminals, two in others), so each heads its
  // column on a line of its own, as the line's last character: whatever its width, the columns below
  // stay where they are.
  out += "\nShare of the races won by a runner of each mark\n\n";
  // The first mark gets 16 + 8 - 1 = 23 spaces and so stands in column 24, the last column of the
  // first cell; each further mark stands 8 columns on.
  for (std::size_t kind = 0; kind < static_cast<std::size_t>(kMarkKinds); ++kind)
    out += std::string(kLabelWidth + w * (kind + 1) - 1, ' ') + mark_of_kind(static_cast<int>(kind)) + "\n";
  for (const Row& row : rows) {
    std::vector<std::string> cells;
    for (int kind = 0; kind < kMarkKinds; ++kind)
      cells.push_back(share_cell(row.tally->winner_marks[static_cast<std::size_t>(kind)], row.tally->races_complete));
    out += table_line(row.label, cells, w);
  }

  out += "\nCalibration of the first-place rates, all races whose result was found\n\n";
  out += table_line("rate", {"runners", "mean rate", "won"}, 11);
  for (int band = 0; band < kRateBands; ++band) {
    // This table uses the total alone; the win shares by group follow in the next one.
    const RateBand& b = report.all.bands[static_cast<std::size_t>(band)];
    // `predicted` is the sum of the rates in the band, so dividing it by the runners gives the
    // mean rate, to be compared with the share that won.
    out += table_line(rate_band_label(band),
                      {std::to_string(b.runners), share_cell(b.predicted, b.runners), share_cell(b.winners, b.runners)},
                      11);
  }

  out += "\nWin share by band of the first-place rate (runners in the band in brackets when fewer than 30)\n\n";
  std::vector<std::string> labels;
  for (int band = 0; band < kRateBands; ++band) labels.push_back(rate_band_label(band));
  out += table_line("", labels, w);
  for (const Row& row : rows) {
    std::vector<std::string> cells;
    for (const RateBand& b : row.tally->bands) {
      // Small bands show their size instead of a share that a single winner would swing widely: 29
      // runners give "(29)", while 30 runners with 6 winners give "20.0%".
      if (b.runners == 0) cells.push_back("-");
      else if (b.runners < 30) cells.push_back(std::string("(").append(std::to_string(b.runners)).append(")"));
      else cells.push_back(percent(share(b.winners, b.runners)));
    }
    out += table_line(row.label, cells, w);
  }
  // Converted only here, since the padding above counts Shift-JIS bytes.
  return sjis_to_utf8(out);
}

// Tells two cases apart: no result for any runner, or some results but no race with all of them.
// Runners that did not finish count as found, because their result is known.
std::string no_result_sentence(const BacktestReport& report) {
  const auto& f = report.findings;
  const int found = f[static_cast<std::size_t>(Finding::finished)] + f[static_cast<std::size_t>(Finding::did_not_finish)];
  std::string text = found == 0 ? "no result was found for any runner of the predicted races, so there is nothing to rate.\n"
                                : "no predicted race had the result of every runner found, so there is nothing to rate.\n";
  return text +
         "Results come from the horse records of later days: a horse's record lists its earlier runs with\n"
         "their finishing positions, so a day's results are known only when a later day filed in the same\n"
         "folder holds the records of its horses. File the days after those to be checked as well (or try\n"
         "a generated season: pavu-sample --season).\n";
}

namespace {

// The order is that of score_header: the runners, then rates, 1/n and model for the Brier score,
// and the same three for the log loss. The number of runners is read from the rates' score alone.
std::vector<std::string> score_cells(const model::ScoreTriple& s) {
  return {std::to_string(s.rates.runners), decimal(s.rates.brier(), 4), decimal(s.chance.brier(), 4),
          decimal(s.model.brier(), 4), decimal(s.rates.log_loss(), 4), decimal(s.chance.log_loss(), 4),
          decimal(s.model.log_loss(), 4)};
}

std::string score_header() {
  const std::size_t w = 8;
  return table_line("", {"runners", "Brier", "", "", "log loss", "", ""}, w) +
         table_line("", {"", "rates", "1/n", "model", "rates", "1/n", "model"}, w);
}

// Bounds are shares and are printed as percentages without a sign: 0.082 and 0.153 give
// "8.2-15.3". An empty band has no share to put an interval around, so it returns before
// share_interval is called.
std::string interval_cell(const RateBand& band) {
  if (band.runners == 0) return "-";
  const ShareInterval interval = share_interval(band);
  return decimal(interval.low * 100.0, 1) + "-" + decimal(interval.high * 100.0, 1);
}

}  // namespace

std::string calibration_tables(const Tally& all) {
  std::string out;
  // Points at the three band arrays of one table, so that winning and finishing in the first three
  // share the loop below.
  struct Kind {
    const char* title;
    const char* chance;
    const std::array<RateBand, kRateBands>*rates, *chance_bands, *model_bands;
  };
  const Kind kinds[] = {
      {"\nCalibration of the chances to win, all races whose result was found\n\n", "1/n", &all.bands, &all.chance_bands,
       &all.model_bands},
      {"\nCalibration of the chances to finish in the first three (the rates: first to third place summed)\n\n",
       "3/n", &all.top_three_rate_bands, &all.top_three_chance_bands, &all.top_three_model_bands},
  };
  for (const Kind& kind : kinds) {
    out += kind.title;
    std::string table =
        table_line("chance", {"runners", "rates", "won", "runners", kind.chance, "won", "runners", "model", "won"}, 9);
    table.insert(table.size() - 1, "   won: 95 % interval");
    for (int band = 0; band < kRateBands; ++band) {
      std::vector<std::string> cells;
      // Each source has its own runner count and share won, because the same runner can fall into
      // different bands: with a rate of 0.25 in a race of 8 it is counted at 20-30 % for the
      // rates, but at 1/8 = 12.5 % for chance.
      for (const auto* bands : {kind.rates, kind.chance_bands, kind.model_bands}) {
        const RateBand& b = (*bands)[static_cast<std::size_t>(band)];
        cells.push_back(std::to_string(b.runners));
        cells.push_back(b.runners ? percent(share(b.predicted, b.runners)) : "-");
        cells.push_back(b.runners ? percent(share(b.winners, b.runners)) : "-");
      }
      std::string line = table_line(probability_band_label(band), cells, 9);
      // Only the model's band gets an interval. It goes in before the newline and is padded to
      // stand under the heading inserted above.
      line.insert(line.size() - 1, pad_left(interval_cell((*kind.model_bands)[static_cast<std::size_t>(band)]), 22));
      table += line;
    }
    out += table;
  }
  out += "\n3/n is min(3, n)/n. The interval is the 95 % interval of the share of the model's runners in the\n"
         "band that won (or finished in the first three): a calibrated band's mean chance lies within it,\n"
         "but for about one band in twenty.\n";
  return out;
}

// Builds UTF-8 directly, since the path is UTF-8 already; Shift-JIS pieces are converted one at a
// time, because a conversion of the whole text would garble the path.
std::string fit_summary(const model::ChanceModel& m, const std::string& path) {
  std::string out = "\nChance model fitted on " + std::to_string(m.meeting_codes.size()) +
                    (m.meeting_codes.size() == 1 ? " meeting day" : " meeting days");
  if (!m.meeting_codes.empty())
    out += " (" + sjis_to_utf8(meeting_day_text(m.meeting_codes.front())) + " to " +
           sjis_to_utf8(meeting_day_text(m.meeting_codes.back())) + ")";
  out += ", until " + m.fitted_until + ": " + std::to_string(m.races) + " races with every result found, " +
         std::to_string(m.runners) + " runners; written to " + path + "\n";
  out += "coefficients of their own for";
  if (m.groups.empty()) out += " no racecourse and surface (too few races); all races share the pooled ones";
  for (std::size_t g = 0; g < m.groups.size(); ++g) {
    // A GroupTally with empty counts is made just to reuse group_label, so the surface has to be
    // the same single character that function compares with.
    GroupTally group{m.groups[g].course_digit, m.groups[g].surface == Surface::turf ? sjis("芝") : sjis("ダ"), {}};
    // The indent meant for table rows would leave a gap within this sentence, so it is removed: "
    // 東京 芝" becomes "東京 芝".
    std::string label = group_label(group);
    while (!label.empty() && label.front() == ' ') label.erase(0, 1);
    out += (g ? ", " : " ") + sjis_to_utf8(label) + " (" + std::to_string(m.groups[g].races) + " races)";
  }
  out += "\n\nIn sample (the races fitted on):\n\n";
  // These scores are taken over the races the coefficients were fitted to, so they tend to flatter
  // the model; model_table gives those for later days.
  std::string table = score_header();
  table += table_line("win", score_cells(m.in_sample_win), 8);
  table += table_line("first three", score_cells(m.in_sample_top_three), 8);
  return out + sjis_to_utf8(table);
}

// The text around the tables is UTF-8, so each line is converted on its own, after table_line has
// padded its Shift-JIS label.
std::string model_table(const BacktestReport& report, const model::ChanceModel& m) {
  std::string out = "\nThe chance model out of sample: the days after " + m.fitted_until +
                    ", the last date it was fitted on. Brier score and\nlog loss per runner of the first-place rates (kept within [0.5/78, 1 - 0.5/78] for the log\nloss), of 1/n and of the model's chances; then for finishing in the first three, of the first- to\nthird-place rates summed, of min(3, n)/n and of the model's chances.\n";
  std::vector<Row> rows = {{"all", &report.all}};
  for (const GroupTally& group : report.groups) rows.push_back({group_label(group), &group.tally});
  // The first pass prints the scores for winning, the second those for the first three, with the
  // same rows and heading.
  for (int kind = 0; kind < 2; ++kind) {
    out += kind == 0 ? "\nTo win\n\n" : "\nTo finish in the first three\n\n";
    out += sjis_to_utf8(score_header());
    for (const Row& row : rows)
      out += sjis_to_utf8(table_line(row.label, score_cells(kind == 0 ? row.tally->win_scores : row.tally->top_three_scores), 8));
  }
  out += calibration_tables(report.all);
  return out;
}

}  // namespace pavu::backtest
