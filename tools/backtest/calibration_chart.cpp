/*
 * Draws a backtest's probability bands as one SVG document, built by appending text to a single
 * string. calibration_svg chooses the panels, works out the page size from them, then writes the
 * headings, plots, legend and count tables in turn. Each panel's series only point at band arrays
 * in the report or in local tallies, which must therefore outlive the drawing. What is appended
 * later is painted on top, so the order of the calls decides what covers what.
 */
#include "tools/backtest/calibration_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/meeting_code.h"
#include "common/sjis.h"

namespace pavu::backtest {

namespace {

// One family only: simple renderers (ImageMagick's own) take a list for one unknown name and then draw
// no Japanese at all; browsers fall back to a font of their own for what it lacks.
constexpr std::string_view kFont = "IPAGothic";

// A band of fewer runners than this is drawn as a dot with its interval but left off the line: its
// share says too little to be joined to the others.
constexpr int kFewestRunnersJoined = 30;

// Plot areas in SVG units: probabilities 0 to 1 on both axes.
constexpr double kTop = 118, kLeft = 80;

// One decimal is enough for coordinates in SVG units and keeps the document short.
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", value * 100.0);
  return text;
}

// Covers the characters that would otherwise be read as markup in element text. It works byte by
// byte, which is fine for UTF-8 because no byte of a multi-byte character equals an ASCII one.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// One SVG element, written attribute by attribute straight into the document.
class Element {
 public:
  // The constructor leaves the start tag open for attributes, so each element has to be finished
  // with end() or text() before anything else is appended to the same string. The name is only
  // viewed, not copied, and must live as long as the Element.
  Element(std::string& svg, std::string_view name) : svg_(svg), name_(name) {
    svg_ += '<';
    svg_ += name;
  }
  Element& operator()(std::string_view attribute, std::string_view value) {
    svg_ += ' ';
    svg_ += attribute;
    svg_ += "=\"";
    // Attribute values are written as they are, so a caller must not pass a quote, & or <; only
    // the content given to text() is escaped.
    svg_ += value;
    svg_ += '"';
    return *this;
  }
  Element& operator()(std::string_view attribute, double value) { return (*this)(attribute, number(value)); }
  // Ends an element without content.
  void end() { svg_ += "/>\n"; }
  // Ends an element with its text.
  void text(std::string_view content) {
    svg_ += '>';
    svg_ += escaped(content);
    svg_ += "</";
    svg_ += name_;
    svg_ += ">\n";
  }

 private:
  std::string& svg_;
  std::string_view name_;
};

void line(std::string& svg, double x1, double y1, double x2, double y2, std::string_view colour) {
  Element(svg, "line")("x1", x1)("y1", y1)("x2", x2)("y2", y2)("stroke", colour).end();
}

// The bands are borrowed, not owned: the tally they belong to must exist until both the plot and
// the count table have been drawn.
struct Series {
  std::string name;   // UTF-8
  std::string colour;
  const std::array<RateBand, kRateBands>* bands;
};

// One plot: its series by bands of what they predict.
struct Panel {
  // band_label heads the columns of the count table for all the panel's series, so they have to
  // share one set of bands.
  std::string title, axis;
  std::vector<Series> series;
  std::string (*band_label)(int band);
};

// A dot's radius for a band of `runners`: its area grows with the number's digits, so that bands of
// tens and of tens of thousands both show (1 runner: 1.5, 10: 3, 100: 4.5, 1,000: 6, 10,000: 7.5).
double dot_radius(int runners) { return 1.5 + 1.5 * std::log10(std::max(1, runners)); }

// Puts a comma before each digit that has a multiple of three digits from it to the end: in 12345
// that is the 3, giving 12,345. The test of i keeps 123 from starting with a comma. It expects a
// count, not a negative number.
std::string grouped(int value) {
  std::string digits = std::to_string(value), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// Draws a panel of side `size` at (left, top): grid, axes, the diagonal, then each series's line
// through its bands, a dot per band sized by its runners and the 95 % interval of its share.
void draw_panel(std::string& svg, const Panel& panel, double left, double top, double size) {
  auto x_of = [&](double p) { return left + p * size; };
  // SVG's y grows downwards, so the probability is flipped: with top 118 and size 420, 0 lies at
  // 538, 0.25 at 433 and 1 at 118.
  auto y_of = [&](double p) { return top + (1.0 - p) * size; };
  Element(svg, "text")("x", left)("y", top - 12)("font-size", "15")("font-weight", "bold").text(panel.title);
  // Counting in whole steps and dividing reaches 1.0 exactly, which adding 0.1 repeatedly would
  // not.
  for (int step = 0; step <= 10; ++step) {
    const double p = step / 10.0;
    // Step 0 gives the two axes, drawn in black; the other steps are the pale grid.
    const std::string_view colour = step == 0 ? "#000000" : "#dddddd";
    line(svg, x_of(p), y_of(0), x_of(p), y_of(1), colour);
    line(svg, x_of(0), y_of(p), x_of(1), y_of(p), colour);
    if (step % 2 == 0) {
      Element(svg, "text")("x", x_of(p))("y", y_of(0) + 16)("text-anchor", "middle")("font-size", "11").text(percent(p));
      Element(svg, "text")("x", x_of(0) - 6)("y", y_of(p) + 4)("text-anchor", "end")("font-size", "11").text(percent(p));
    }
  }
  // Drawn after the grid so that the black frame covers the pale lines at 100%.
  Element(svg, "rect")("x", left)("y", top)("width", size)("height", size)("fill", "none")("stroke", "#000000").end();
  Element(svg, "text")("x", x_of(0.5))("y", y_of(0) + 34)("text-anchor", "middle").text(panel.axis);
  // The text is moved first and turned about its own anchor, which puts its middle beside the
  // middle of the vertical axis. Given the other way round, the shift itself would be turned too.
  std::string turn = "translate(";
  turn += number(left - 46);
  turn += ' ';
  turn += number(y_of(0.5));
  turn += ") rotate(-90)";
  Element(svg, "text")("transform", turn)("text-anchor", "middle").text("share of the runners it happened to");
  Element(svg, "line")("x1", x_of(0))("y1", y_of(0))("x2", x_of(1))("y2", y_of(1))("stroke", "#888888")(
      "stroke-dasharray", "6 4")
      .end();
  for (const Series& s : panel.series) {
    // The line's points and the dots are gathered apart in one pass, so that the line can be
    // written first and the dots come to lie on top of it.
    std::string points, marks;
    for (const RateBand& band : *s.bands) {
      // An empty band has no mean and no share; both divisions below would be by zero.
      if (band.runners == 0) continue;
      // The dot stands at the mean prediction of the band's runners, not at the middle of the
      // band. With 200 runners, predictions summing to 50 and 40 winners it lies at 0.25 across
      // and 0.20 up, a little under the diagonal.
      const double predicted = band.predicted / band.runners, happened = static_cast<double>(band.winners) / band.runners;
      const ShareInterval interval = share_interval(band);
      const double x = x_of(predicted);
      Element(marks, "line")("x1", x)("y1", y_of(interval.low))("x2", x)("y2", y_of(interval.high))("stroke", s.colour)(
          "stroke-width", "1.5")("stroke-opacity", "0.7")
          .end();
      // The short caps at both ends of the interval, 3 units to each side.
      for (double end : {interval.low, interval.high})
        Element(marks, "line")("x1", x - 3)("y1", y_of(end))("x2", x + 3)("y2", y_of(end))("stroke", s.colour)(
            "stroke-opacity", "0.7")
            .end();
      Element(marks, "circle")("cx", x)("cy", y_of(happened))("r", dot_radius(band.runners))("fill", s.colour)(
          "fill-opacity", "0.85")("stroke", "#ffffff")
          .end();
      // Comes after the dot and its interval have been written, so a small band loses only its
      // place on the line, which then runs straight between its joined neighbours.
      if (band.runners < kFewestRunnersJoined) continue;
      if (!points.empty()) points += ' ';
      points += number(x);
      points += ',';
      points += number(y_of(happened));
    }
    if (!points.empty())
      Element(svg, "polyline")("points", points)("fill", "none")("stroke", s.colour)("stroke-width", "2")(
          "stroke-opacity", "0.8")
          .end();
    svg += marks;
  }
}

// The runners of every band of every series of the panel, as a table at (left, top); returns the
// height it took.
double draw_counts(std::string& svg, const Panel& panel, double left, double top, double width) {
  // The first 190 units hold the series names and the rest is split evenly among the bands.
  // Numbers are anchored at the right edge of their cell, hence b + 1 in the positions below. For
  // a width of 880 a cell is 69 units.
  const double label_width = 190, cell = (width - label_width) / kRateBands, row = 16;
  Element(svg, "text")("x", left)("y", top)("fill", "#444444")("font-size", "11")
      .text(panel.title + ": runners per band");
  double y = top + row;
  for (int b = 0; b < kRateBands; ++b)
    Element(svg, "text")("x", left + label_width + cell * (b + 1))("y", y)("text-anchor", "end")("font-size", "10")(
        "fill", "#444444")
        .text(panel.band_label(b));
  for (const Series& s : panel.series) {
    y += row;
    Element(svg, "rect")("x", left)("y", y - 9)("width", "9")("height", "9")("fill", s.colour).end();
    Element(svg, "text")("x", left + 14)("y", y)("font-size", "11").text(s.name);
    for (int b = 0; b < kRateBands; ++b)
      Element(svg, "text")("x", left + label_width + cell * (b + 1))("y", y)("text-anchor", "end")("font-size", "11")
          .text(grouped((*s.bands)[static_cast<std::size_t>(b)].runners));
  }
  // The title, the header and one row per series: 5 rows of 16 for three series, so 80.
  // calibration_svg works out the page height from the same sum, so a change of the layout here
  // has to be made there too.
  return y - top + row;
}

}  // namespace

// With a model there are two panels, winning and the first three, each comparing the rates, 1/n
// and the model over all races. Without one there is a single panel of first-place rates for all
// races, turf and dirt.
std::string calibration_svg(const BacktestReport& report, const model::ChanceModel* judged) {
  Tally turf, dirt;
  // Surfaces in the report are Shift-JIS while this source is UTF-8, so the text is converted
  // before it is compared, once for all calls.
  static const std::string turf_text = sjis("芝");
  for (const GroupTally& group : report.groups) {
    // Anything that isn't turf is added to dirt below, so a group without a surface has to be
    // skipped here or it would swell the dirt figures.
    if (group.surface.empty()) continue;
    (group.surface == turf_text ? turf : dirt).add(group.tally);
  }
  auto races = [](const Tally& t) { return " (" + grouped(t.races_complete) + " races)"; };
  const Tally& all = report.all;
  std::vector<Panel> panels;
  if (judged) {
    panels.push_back({"To win", "predicted chance to win (mean of the band)",
                      {{"first-place rates", "#1f4e9c", &all.bands},
                       {"1/n", "#888888", &all.chance_bands},
                       {"chance model", "#c0392b", &all.model_bands}},
                      probability_band_label});
    panels.push_back({"To finish in the first three", "predicted chance of the first three (mean of the band)",
                      {{"rates, first to third", "#1f4e9c", &all.top_three_rate_bands},
                       {"min(3, n)/n", "#888888", &all.top_three_chance_bands},
                       {"chance model", "#c0392b", &all.top_three_model_bands}},
                      probability_band_label});
  } else {
    // The race counts are put into the names for the count table; the legend cuts them off again
    // at " (".
    panels.push_back({"To win: the first-place rates", "predicted first-place rate (mean of the band)",
                      {{"all races" + races(all), "#1f4e9c", &all.bands},
                       {"芝 turf" + races(turf), "#2e8b3a", &turf.bands},
                       {"ダート dirt" + races(dirt), "#b5651d", &dirt.bands}},
                      rate_band_label});
  }
  const double size = judged ? 380 : 420, gap = 110;
  // Two panels take 2 × 380 + 110 = 870 units, a single one 420, since gaps lie only between
  // panels.
  const double plots_width = size * static_cast<double>(panels.size()) + gap * static_cast<double>(panels.size() - 1);
  const double legend_left = kLeft + plots_width + 40;
  // Leaves 210 units for the legend, and at least 1000 in all so that the count table and the
  // headings have room: 1200 with a model, 1000 without.
  const double width = std::max(legend_left + 210, 1000.0);
  // The 70 units under the plots hold the percentages and the axis title, which draw_panel writes
  // 16 and 34 units below the axis.
  const double counts_top = kTop + size + 70;
  // As draw_counts lays them out: a title, a header and a row per series, then a gap.
  const double counts_height = 16.0 * static_cast<double>(panels[0].series.size() + 2) + 8;
  // One table height is used for all panels, taken from the first, so each panel must have the
  // same number of series. With one panel of three series this gives 608 + 88 + 6 = 702.
  const double height = counts_top + counts_height * static_cast<double>(panels.size()) + 6;

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::string view_box = "0 0 ";
  view_box += number(width);
  view_box += ' ';
  view_box += number(height);
  Element(svg, "svg")("xmlns", "http://www.w3.org/2000/svg")("width", width)("height", height)("viewBox", view_box)(
      "font-family", kFont)("font-size", "13");
  // The root element is neither ended nor given text: its start tag is closed by hand here, and
  // "</svg>" follows once all its content has been written.
  svg += ">\n";
  // An SVG has no background of its own, so without this rectangle the page behind it would show
  // through.
  Element(svg, "rect")("width", "100%")("height", "100%")("fill", "#ffffff").end();

  Element(svg, "text")("x", kLeft)("y", 28)("font-size", "18")("font-weight", "bold")
      .text(judged ? "Calibration of the chance model: to win and to finish in the first three"
                   : "Calibration of the first-place rates");
  // What the chart covers: the days, and whether anything was fitted to them.
  std::string days = grouped(report.days_predicted) + (report.days_predicted == 1 ? " meeting day" : " meeting days");
  // Takes the first and last codes as the ends of the period, which holds as long as the codes are
  // in order of date.
  if (!report.predicted_codes.empty())
    days += ", " + sjis_to_utf8(meeting_day_text(report.predicted_codes.front())) + " to " +
            sjis_to_utf8(meeting_day_text(report.predicted_codes.back()));
  days += judged ? "; out of sample: every day after " + judged->fitted_until +
                       ", the last date the model was fitted on"
                 : "; the rates are the simulation's own, fitted to no day";
  Element(svg, "text")("x", kLeft)("y", 50)("fill", "#444444").text(days);
  // snprintf cuts the text off at the size of the buffer instead of writing past it, so a longer
  // wording needs a larger buffer. The strings made by grouped() last until the call has returned,
  // which keeps their c_str() valid.
  char scores[240];
  if (judged)
    std::snprintf(scores, sizeof scores,
                  "%s races with every result found, %s runners; Brier score to win: rates %.4f, 1/n %.4f, model %.4f; "
                  "first three: %.4f, %.4f, %.4f",
                  grouped(all.races_complete).c_str(), grouped(all.runners_complete).c_str(), all.win_scores.rates.brier(),
                  all.win_scores.chance.brier(), all.win_scores.model.brier(), all.top_three_scores.rates.brier(),
                  all.top_three_scores.chance.brier(), all.top_three_scores.model.brier());
  else
    std::snprintf(scores, sizeof scores, "%s races with every result found, %s runners; Brier score %.4f (1/n: %.4f)",
                  grouped(all.races_complete).c_str(), grouped(all.runners_complete).c_str(),
                  share(all.brier, all.runners_complete), share(all.chance_brier, all.runners_complete));
  Element(svg, "text")("x", kLeft)("y", 70)("fill", "#444444")("font-size", "12").text(scores);

  for (std::size_t p = 0; p < panels.size(); ++p)
    draw_panel(svg, panels[p], kLeft + (size + gap) * static_cast<double>(p), kTop, size);

  // Legend: the series, the diagonal, the intervals and the dot sizes.
  double y = kTop + 8;
  // Only the first panel's series are listed, so each colour has to mean the same kind of series
  // in every panel.
  for (const Series& s : panels[0].series) {
    Element(svg, "rect")("x", legend_left)("y", y - 10)("width", "14")("height", "14")("fill", s.colour).end();
    // Turns "芝 turf (1,234 races)" into "芝 turf". The text searched for has to match the start of
    // what races() appends.
    Element(svg, "text")("x", legend_left + 22)("y", y + 2).text(judged ? s.name : s.name.substr(0, s.name.find(" (")));
    y += 22;
  }
  Element(svg, "line")("x1", legend_left)("y1", y - 3)("x2", legend_left + 14)("y2", y - 3)("stroke", "#888888")(
      "stroke-dasharray", "4 3")
      .end();
  Element(svg, "text")("x", legend_left + 22)("y", y + 2).text("perfect calibration");
  y += 22;
  line(svg, legend_left + 7, y - 12, legend_left + 7, y + 4, "#444444");
  Element(svg, "text")("x", legend_left + 22)("y", y + 2).text("95 % interval of the share");
  y += 30;
  Element(svg, "text")("x", legend_left)("y", y).text("runners in the band");
  y += 8;
  // The sample dots use dot_radius like the plots, so that their sizes can be compared. y moves
  // down by the dot's diameter plus 9 and the centre lies one radius above it, which leaves 9
  // units between dots of any size.
  for (int runners : {10, 100, 1000, 10000}) {
    y += 2 * dot_radius(runners) + 9;
    Element(svg, "circle")("cx", legend_left + 9)("cy", y - dot_radius(runners))("r", dot_radius(runners))(
        "fill", "#666666")
        .end();
    Element(svg, "text")("x", legend_left + 26)("y", y - dot_radius(runners) + 4).text(grouped(runners));
  }
  y += 18;
  Element(svg, "text")("x", legend_left)("y", y)("fill", "#444444")("font-size", "11")
      .text("bands under " + std::to_string(kFewestRunnersJoined) + " runners:");
  Element(svg, "text")("x", legend_left)("y", y + 14)("fill", "#444444")("font-size", "11").text("dot only, off the line");

  double counts_y = counts_top;
  // Each table starts where the last one ended plus 8 units, the same gap that counts_height
  // allows for.
  for (const Panel& panel : panels) counts_y += draw_counts(svg, panel, kLeft, counts_y, width - kLeft - 40) + 8;
  svg += "</svg>\n";
  return svg;
}

}  // namespace pavu::backtest
