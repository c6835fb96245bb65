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
constexpr double kCountsTop = kTop + kSize + 84, kCountsHeight = 70;
constexpr double kWidth = 780, kHeight = kCountsTop + kCountsHeight + 48;
// One family only: simple renderers (ImageMagick's own) take a list for one unknown name and then draw
// no Japanese at all; browsers fall back to a font of their own for what it lacks.
constexpr std::string_view kFont = "IPAGothic";

double x_of(double rate) { return kLeft + rate * kSize; }
double y_of(double rate) { return kTop + (1.0 - rate) * kSize; }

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

std::string text_at(double x, double y, std::string_view text, std::string_view attributes = {}) {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\"" + (attributes.empty() ? "" : " ") +
         std::string(attributes) + ">" + escaped(text) + "</text>\n";
}

struct Series {
  std::string name;   // UTF-8
  std::string colour;
  const Tally* tally;
};

}  // namespace

std::string calibration_svg(const BacktestReport& report) {
  Tally turf, dirt;
  static const std::string turf_text = sjis("芝");
  for (const GroupTally& group : report.groups) {
    if (group.surface.empty()) continue;
    (group.surface == turf_text ? turf : dirt).add(group.tally);
  }
  const std::vector<Series> series = {{"all races", "#1f4e9c", &report.all},
                                      {"芝 turf", "#2e8b3a", &turf},
                                      {"ダート dirt", "#b5651d", &dirt}};
  int largest_band = 1;
  for (const RateBand& band : report.all.bands) largest_band = std::max(largest_band, band.runners);

  std::string svg;
  svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(kWidth) + "\" height=\"" + number(kHeight) +
         "\" viewBox=\"0 0 " + number(kWidth) + " " + number(kHeight) + "\" font-family=\"" + std::string(kFont) +
         "\" font-size=\"13\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";

  const Tally& all = report.all;
  svg += text_at(kLeft, 30, "Calibration of the first-place rates", "font-size=\"18\" font-weight=\"bold\"");
  char subtitle[200];
  std::snprintf(subtitle, sizeof subtitle, "%d races with every result found, %d runners; Brier score %.4f (1/n: %.4f)",
                all.races_complete, all.runners_complete, share(all.brier, all.runners_complete),
                share(all.chance_brier, all.runners_complete));
  svg += text_at(kLeft, 54, subtitle, "fill=\"#444444\"");

  // Grid, axes and their labels.
  for (int step = 0; step <= 10; ++step) {
    double rate = step / 10.0;
    std::string colour = step == 0 ? "#000000" : "#dddddd";
    svg += "<line x1=\"" + number(x_of(rate)) + "\" y1=\"" + number(y_of(0)) + "\" x2=\"" + number(x_of(rate)) +
           "\" y2=\"" + number(y_of(1)) + "\" stroke=\"" + colour + "\"/>\n";
    svg += "<line x1=\"" + number(x_of(0)) + "\" y1=\"" + number(y_of(rate)) + "\" x2=\"" + number(x_of(1)) +
           "\" y2=\"" + number(y_of(rate)) + "\" stroke=\"" + colour + "\"/>\n";
    svg += text_at(x_of(rate), y_of(0) + 18, percent(rate), "text-anchor=\"middle\"");
    svg += text_at(x_of(0) - 8, y_of(rate) + 4, percent(rate), "text-anchor=\"end\"");
  }
  svg += "<rect x=\"" + number(kLeft) + "\" y=\"" + number(kTop) + "\" width=\"" + number(kSize) + "\" height=\"" +
         number(kSize) + "\" fill=\"none\" stroke=\"#000000\"/>\n";
  svg += text_at(x_of(0.5), y_of(0) + 38, "predicted first-place rate (mean of the band)", "text-anchor=\"middle\"");
  svg += "<text transform=\"translate(" + number(kLeft - 50) + " " + number(y_of(0.5)) +
         ") rotate(-90)\" text-anchor=\"middle\">share of the runners that won</text>\n";
  svg += "<line x1=\"" + number(x_of(0)) + "\" y1=\"" + number(y_of(0)) + "\" x2=\"" + number(x_of(1)) + "\" y2=\"" +
         number(y_of(1)) + "\" stroke=\"#888888\" stroke-dasharray=\"6 4\"/>\n";

  // One line per series through its bands, a dot per band sized by its runners.
  for (const Series& s : series) {
    std::string points;
    std::string dots;
    for (const RateBand& band : s.tally->bands) {
      if (band.runners == 0) continue;
      double predicted = band.predicted / band.runners, won = static_cast<double>(band.winners) / band.runners;
      points += (points.empty() ? "" : " ") + number(x_of(predicted)) + "," + number(y_of(won));
      double radius = 3.0 + 6.0 * std::sqrt(static_cast<double>(band.runners) / largest_band);
      dots += "<circle cx=\"" + number(x_of(predicted)) + "\" cy=\"" + number(y_of(won)) + "\" r=\"" + number(radius) +
              "\" fill=\"" + s.colour + "\" stroke=\"#ffffff\"/>\n";
    }
    if (!points.empty())
      svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + s.colour + "\" stroke-width=\"2\"/>\n";
    svg += dots;
  }

  // Legend.
  const double legend_x = kLeft + kSize + 30;
  double legend_y = kTop + 10;
  for (const Series& s : series) {
    svg += "<rect x=\"" + number(legend_x) + "\" y=\"" + number(legend_y - 10) + "\" width=\"14\" height=\"14\" fill=\"" +
           s.colour + "\"/>\n";
    svg += text_at(legend_x + 22, legend_y + 2, s.name + " (" + std::to_string(s.tally->races_complete) + " races)");
    legend_y += 24;
  }
  svg += "<line x1=\"" + number(legend_x) + "\" y1=\"" + number(legend_y - 3) + "\" x2=\"" + number(legend_x + 14) +
         "\" y2=\"" + number(legend_y - 3) + "\" stroke=\"#888888\" stroke-dasharray=\"4 3\"/>\n";
  svg += text_at(legend_x + 22, legend_y + 2, "perfect calibration");
  svg += text_at(legend_x, legend_y + 34, "dot size: runners in the band", "fill=\"#444444\"");

  // Runners per band, all races.
  svg += text_at(kLeft, kCountsTop - 10, "runners per band of the first-place rate, all races", "fill=\"#444444\"");
  for (int b = 0; b < kRateBands; ++b) {
    const RateBand& band = report.all.bands[static_cast<std::size_t>(b)];
    double height = kCountsHeight * band.runners / largest_band;
    double x = x_of(b / 10.0) + 3, width = kSize / 10.0 - 6;
    svg += "<rect x=\"" + number(x) + "\" y=\"" + number(kCountsTop + kCountsHeight - height) + "\" width=\"" +
           number(width) + "\" height=\"" + number(height) + "\" fill=\"#a9bde0\"/>\n";
    svg += text_at(x + width / 2, kCountsTop + kCountsHeight + 16, rate_band_label(b), "text-anchor=\"middle\" font-size=\"10\"");
    svg += text_at(x + width / 2, kCountsTop + kCountsHeight + 30, std::to_string(band.runners),
                   "text-anchor=\"middle\" font-size=\"11\" fill=\"#444444\"");
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace pavu::backtest
