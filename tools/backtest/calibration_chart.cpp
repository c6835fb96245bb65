/*
 * Draws the chart by appending SVG elements to one string, so the order of the appends is the
 * order of painting and later elements cover earlier ones. The tallies of the report become up to
 * three series, whose bands are then drawn as lines and dots over a grid, followed by a legend and
 * a row of bars with the runners per band. Whether the model's scores hold any runners decides the
 * series, the wording and the bands behind the bars. Positions come from the layout constants
 * through x_of and y_of, and Element does the writing.
 */
#include "tools/backtest/calibration_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "common/sjis.h"

namespace pavu::backtest {

namespace {

// Plot area in SVG units: rates 0 to 1 on both axes.
constexpr double kLeft = 90, kTop = 84, kSize = 420;
// The bars start at 84 + 420 + 84 = 588, which leaves room under the plot for the axis labels and
// the bars' heading; the image is 588 + 70 + 48 = 706 high.
constexpr double kCountsTop = kTop + kSize + 84, kCountsHeight = 70;
constexpr double kWidth = 780, kHeight = kCountsTop + kCountsHeight + 48;
// One family only: simple renderers (ImageMagick's own) take a list for one unknown name and then draw
// no Japanese at all; browsers fall back to a font of their own for what it lacks.
constexpr std::string_view kFont = "IPAGothic";

// Judged with the chance model, a band of fewer runners than this is left off the lines: its share
// of winners says too little to be drawn beside the others.
constexpr int kFewestRunnersShown = 30;

double x_of(double rate) { return kLeft + rate * kSize; }
// SVG's y grows downwards, so the rate is turned over: 0 lies at 504, 0.25 at 399 and 1 at 84.
double y_of(double rate) { return kTop + (1.0 - rate) * kSize; }

// The decimal mark follows the C locale and must stay a point: a comma would split the coordinates
// in a list of points.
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

// Expects raw text: an entity already written out would have its ampersand escaped again.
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
  // The tag is opened here and nothing closes it on destruction, so each element needs exactly one
  // end() or text(), and nothing else may be appended to the same string before that. The root
  // element is the exception: calibration_svg closes its tags by hand.
  Element(std::string& svg, std::string_view name) : svg_(svg), name_(name) {
    svg_ += '<';
    svg_ += name;
  }
  // Values are written as given, since only text() escapes; they must hold no quote, ampersand or
  // less-than sign.
  Element& operator()(std::string_view attribute, std::string_view value) {
    svg_ += ' ';
    svg_ += attribute;
    svg_ += "=\"";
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

struct Series {
  std::string name;   // UTF-8, with what it covers
  std::string colour;
  // Not owned: it points into the report or into the local turf and dirt tallies, which must
  // outlive the series.
  const std::array<RateBand, kRateBands>* bands;
};

}  // namespace

std::string calibration_svg(const BacktestReport& report) {
  Tally turf, dirt;
  static const std::string turf_text = sjis("芝");
  for (const GroupTally& group : report.groups) {
    // Groups without a surface hold the same races as those with one, so adding them would count
    // races twice. A surface other than turf goes to dirt.
    if (group.surface.empty()) continue;
    (group.surface == turf_text ? turf : dirt).add(group.tally);
  }
  auto races = [](const Tally& t) { return " (" + std::to_string(t.races_complete) + " races)"; };
  // Judged with the chance model, the chart sets the rates, 1/n and the model side by side.
  const bool with_model = report.all.win_scores.model.runners > 0;
  std::vector<Series> series;
  // The rates are banded by rate_band and the other two by probability_band, so equal small values
  // can sit in bands of different index; the points stay comparable because they are placed by
  // their means.
  if (with_model) {
    series.push_back({"first-place rates", "#1f4e9c", &report.all.bands});
    series.push_back({"1/n", "#888888", &report.all.chance_bands});
    series.push_back({"chance model", "#c0392b", &report.all.model_bands});
  } else {
    series.push_back({"all races" + races(report.all), "#1f4e9c", &report.all.bands});
    series.push_back({"芝 turf" + races(turf), "#2e8b3a", &turf.bands});
    series.push_back({"ダート dirt" + races(dirt), "#b5651d", &dirt.bands});
  }
  // Starts at 1 so that a report without runners does not divide by 0. Dots and bars share this
  // scale, and the bars' bands are among the series, so no bar grows past kCountsHeight.
  int largest_band = 1;
  for (const Series& s : series)
    for (const RateBand& band : *s.bands) largest_band = std::max(largest_band, band.runners);

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  std::string view_box = "0 0 ";
  view_box += number(kWidth);
  view_box += ' ';
  view_box += number(kHeight);
  Element(svg, "svg")("xmlns", "http://www.w3.org/2000/svg")("width", kWidth)("height", kHeight)("viewBox", view_box)(
      "font-family", kFont)("font-size", "13");
  // Ends only the opening tag, so that the elements that follow become its children.
  svg += ">\n";
  Element(svg, "rect")("width", "100%")("height", "100%")("fill", "#ffffff").end();

  const Tally& all = report.all;
  Element(svg, "text")("x", kLeft)("y", 30)("font-size", "18")("font-weight", "bold")
      .text(with_model ? "Calibration of the chances to win: rates, 1/n and the chance model"
                       : "Calibration of the first-place rates");
  // The tally's own Brier values are sums over runners, so they are divided by runners_complete;
  // share makes them 0 when no race is complete.
  char subtitle[200];
  if (with_model)
    std::snprintf(subtitle, sizeof subtitle, "%d races, %d runners with results; Brier score: rates %.4f, 1/n %.4f, model %.4f",
                  all.races_complete, all.runners_complete, all.win_scores.rates.brier(), all.win_scores.chance.brier(),
                  all.win_scores.model.brier());
  else
    std::snprintf(subtitle, sizeof subtitle, "%d races with every result found, %d runners; Brier score %.4f (1/n: %.4f)",
                  all.races_complete, all.runners_complete, share(all.brier, all.runners_complete),
                  share(all.chance_brier, all.runners_complete));
  Element(svg, "text")("x", kLeft)("y", 54)("fill", "#444444").text(subtitle);

  // Grid, axes and their labels.
  for (int step = 0; step <= 10; ++step) {
    const double rate = step / 10.0;
    const std::string_view colour = step == 0 ? "#000000" : "#dddddd";
    line(svg, x_of(rate), y_of(0), x_of(rate), y_of(1), colour);
    line(svg, x_of(0), y_of(rate), x_of(1), y_of(rate), colour);
    Element(svg, "text")("x", x_of(rate))("y", y_of(0) + 18)("text-anchor", "middle").text(percent(rate));
    // A text's y is its baseline, so 4 units more bring the label to about the middle of its grid
    // line.
    Element(svg, "text")("x", x_of(0) - 8)("y", y_of(rate) + 4)("text-anchor", "end").text(percent(rate));
  }
  // Without "none" the rectangle would be filled black, SVG's default, and hide the grid.
  Element(svg, "rect")("x", kLeft)("y", kTop)("width", kSize)("height", kSize)("fill", "none")("stroke", "#000000").end();
  Element(svg, "text")("x", x_of(0.5))("y", y_of(0) + 38)("text-anchor", "middle")
      .text(with_model ? "predicted chance to win (mean of the band)" : "predicted first-place rate (mean of the band)");
  // Moves the origin to (40, 294) before turning, so the label turns about its own anchor, halfway
  // up the plot, and not about the image's corner.
  std::string turn = "translate(";
  turn += number(kLeft - 50);
  turn += ' ';
  turn += number(y_of(0.5));
  turn += ") rotate(-90)";
  Element(svg, "text")("transform", turn)("text-anchor", "middle").text("share of the runners that won");
  Element(svg, "line")("x1", x_of(0))("y1", y_of(0))("x2", x_of(1))("y2", y_of(1))("stroke", "#888888")(
      "stroke-dasharray", "6 4")
      .end();

  // One line per series through its bands, a dot per band sized by its runners.
  for (const Series& s : series) {
    // The dots are gathered apart and appended after the polyline, so that they lie on top of
    // their line.
    std::string points, dots;
    for (const RateBand& band : *s.bands) {
      // The limit is at least 1, which also keeps empty bands out of the divisions below. The line
      // then joins the bands on either side of the gap.
      if (band.runners < (with_model ? kFewestRunnersShown : 1)) continue;
      // Placed at the mean of the band's rates, not at its middle: 40 runners with rates summing
      // to 10 and 8 winners give 0.25 and 0.2, the point 195.0,420.0.
      double predicted = band.predicted / band.runners, won = static_cast<double>(band.winners) / band.runners;
      if (!points.empty()) points += ' ';
      points += number(x_of(predicted));
      points += ',';
      points += number(y_of(won));
      // The radius runs from 3 to 9 with the square root of the runners, so a band with a quarter
      // of the largest one's runners gets 6, not 4.5.
      double radius = 3.0 + 6.0 * std::sqrt(static_cast<double>(band.runners) / largest_band);
      Element(dots, "circle")("cx", x_of(predicted))("cy", y_of(won))("r", radius)("fill", s.colour)("stroke", "#ffffff").end();
    }
    if (!points.empty())
      Element(svg, "polyline")("points", points)("fill", "none")("stroke", s.colour)("stroke-width", "2").end();
    svg += dots;
  }

  // Legend.
  const double legend_x = kLeft + kSize + 30;
  double legend_y = kTop + 10;
  for (const Series& s : series) {
    Element(svg, "rect")("x", legend_x)("y", legend_y - 10)("width", "14")("height", "14")("fill", s.colour).end();
    Element(svg, "text")("x", legend_x + 22)("y", legend_y + 2).text(s.name);
    // The entries after the loop are placed from where this ends: three series move it from 94 to
    // 166.
    legend_y += 24;
  }
  Element(svg, "line")("x1", legend_x)("y1", legend_y - 3)("x2", legend_x + 14)("y2", legend_y - 3)("stroke", "#888888")(
      "stroke-dasharray", "4 3")
      .end();
  Element(svg, "text")("x", legend_x + 22)("y", legend_y + 2).text("perfect calibration");
  Element(svg, "text")("x", legend_x)("y", legend_y + 34)("fill", "#444444").text("dot size: runners in the band");

  // Runners per band, all races.
  Element(svg, "text")("x", kLeft)("y", kCountsTop - 10)("fill", "#444444")
      .text(with_model ? "runners per band of the model's chance to win (bands under 30 runners not drawn above)"
                       : "runners per band of the first-place rate, all races");
  for (int b = 0; b < kRateBands; ++b) {
    // Must be the same bands as the labels below describe, since the two kinds of band differ in
    // their lowest ones.
    const RateBand& band = (with_model ? report.all.model_bands : report.all.bands)[static_cast<std::size_t>(b)];
    // kCountsHeight is a double and comes first, so nothing is divided as integers: 25 runners
    // against a largest band of 100 give 17.5.
    const double height = kCountsHeight * band.runners / largest_band;
    // A tenth of the plot is 42 wide; 3 are left free on each side, so the bar is 36 wide and
    // stands under its own part of the rate axis.
    const double x = x_of(b / 10.0) + 3, width = kSize / 10.0 - 6;
    // A rectangle is placed by its top edge, so the height is taken off the base line at 658 to
    // make the bar grow upwards.
    Element(svg, "rect")("x", x)("y", kCountsTop + kCountsHeight - height)("width", width)("height", height)(
        "fill", "#a9bde0")
        .end();
    Element(svg, "text")("x", x + width / 2)("y", kCountsTop + kCountsHeight + 16)("text-anchor", "middle")(
        "font-size", "10")
        .text(with_model ? probability_band_label(b) : rate_band_label(b));
    Element(svg, "text")("x", x + width / 2)("y", kCountsTop + kCountsHeight + 30)("text-anchor", "middle")(
        "font-size", "11")("fill", "#444444")
        .text(std::to_string(band.runners));
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace pavu::backtest
