#include "tools/backtest/backtest_command.h"

#include <charconv>
#include <exception>

#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/shell/config_file.h"
#include "tools/backtest/backtest.h"
#include "tools/backtest/backtest_table.h"
#include "tools/backtest/calibration_chart.h"
#include "tools/run/run_arguments.h"

namespace pavu::backtest {

const std::string_view kBacktestUsage =
    "usage: pavu-backtest [--data DIR] [--seed N] [--csv FILE] [--chart FILE] [--out DIR]\n"
    "Predicts every meeting day filed in the data folder exactly as the predictor does and checks the\n"
    "predictions against the finishing positions that later days' horse records hold: how often ◎ won\n"
    "and finished in the first three, which marks won, how often a betting combination was the first and\n"
    "second, and how well the first-place rates are calibrated (Brier score, rate bands).\n"
    "  --data DIR    folder of the race-card and horse-record files (default: from PAVU.CFG)\n"
    "  --seed N      seed of every day's place-rate simulation, so that a backtest repeats exactly\n"
    "                (default: the clock)\n"
    "  --csv FILE    write one row per runner per predicted race, with its result, to FILE (UTF-8 CSV)\n"
    "  --chart FILE  write the calibration chart to FILE (SVG)\n"
    "  --out DIR     also write the report and betting files of every day into DIR, as the predictor does\n"
    "Days whose files are missing or short are skipped and listed with the reason.\n";

ParsedBacktestArguments parse_backtest_arguments(const std::vector<std::string_view>& arguments) {
  BacktestArguments parsed;
  auto fail = [](std::string message) { return ParsedBacktestArguments{std::nullopt, std::move(message)}; };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view name = arguments[i], value;
    if (name == "-h" || name == "--help") {
      parsed.help = true;
      continue;
    }
    if (!name.starts_with("--")) return fail("unexpected argument: " + std::string(name));
    if (std::size_t equals = name.find('='); equals != std::string_view::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    } else {
      if (name != "--data" && name != "--seed" && name != "--csv" && name != "--chart" && name != "--out")
        return fail("unknown option: " + std::string(name));
      if (i + 1 >= arguments.size()) return fail(std::string(name) + " needs a value");
      value = arguments[++i];
    }
    if (value.empty()) return fail(std::string(name) + " needs a value");
    if (name == "--data") {
      parsed.data_folder = run::folder_prefix(value);
    } else if (name == "--out") {
      parsed.output_folder = run::folder_prefix(value);
    } else if (name == "--csv") {
      parsed.csv_file = std::string(value);
    } else if (name == "--chart") {
      parsed.chart_file = std::string(value);
    } else if (name == "--seed") {
      std::uint32_t seed = 0;
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seed);
      if (error != std::errc() || end != value.data() + value.size())
        return fail("--seed needs a whole number from 0 to 4294967295: " + std::string(value));
      parsed.seed = seed;
    } else {
      return fail("unknown option: " + std::string(name));
    }
  }
  return {parsed, {}};
}

int backtest_command(const BacktestArguments& arguments, std::ostream& out, std::ostream& err) {
  if (arguments.help) {
    out << kBacktestUsage;
    return kExitSuccess;
  }
  try {
    BacktestOptions options;
    options.data_folder = arguments.data_folder ? *arguments.data_folder : read_config().data_folder;
    options.output_folder = arguments.output_folder;
    options.seed = arguments.seed;
    if (arguments.csv_file) options.csv_path = utf8_to_sjis(*arguments.csv_file);

    BacktestReport report = run_backtest(options);
    if (report.days_filed == 0) {
      err << "pavu-backtest: no meeting day is filed in "
          << (options.data_folder.empty() ? std::string("the current directory") : sjis_to_utf8(options.data_folder))
          << "\n";
      return kExitFailure;
    }
    if (arguments.chart_file) write_text_file(utf8_to_sjis(*arguments.chart_file), calibration_svg(report));
    out << backtest_table(report, options.data_folder);
    if (report.days_predicted == 0) {
      err << "pavu-backtest: no meeting day could be predicted\n";
      return kExitFailure;
    }
    return kExitSuccess;
  } catch (const std::exception& error) {
    err << "pavu-backtest: " << error.what() << "\n";
    return kExitFailure;
  }
}

}  // namespace pavu::backtest
