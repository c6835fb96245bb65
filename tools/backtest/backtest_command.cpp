/*
 * Turns the words of the command line into a backtest, its printed tables and its output files.
 * parse_backtest_arguments checks the words and fills a BacktestArguments; backtest_command opens
 * the named files, loads the model and the payouts, hands run_backtest options that point at its
 * own locals, and builds the text to print. The named files are committed only after print_checked
 * has succeeded, so opening, running, printing and committing must stay in that order. An
 * exception on the way ends as one line on err and exit status 1.
 */
#include "tools/backtest/backtest_command.h"

#include <exception>

#include "common/failure.h"
#include "common/sjis.h"
#include "common/standard_output.h"
#include "common/text_file.h"
#include "common/whole_file.h"
#include "common/config_file.h"
#include "predictor/shell/meeting_day_catalogue.h"
#include "tools/backtest/backtest.h"
#include "tools/backtest/backtest_table.h"
#include "tools/backtest/calibration_chart.h"
#include "tools/backtest/payout_table.h"
#include "tools/backtest/return_on_stake.h"
#include "tools/model/model_file.h"

namespace pavu::backtest {

const cli::Program kBacktestProgram = {
    .name = "pavu-backtest",
    .synopsis = "pavu-backtest [OPTION]...",
    .description =
        "Predicts every meeting day filed in the data folder exactly as the predictor does and checks the\n"
        "predictions against the finishing positions that later days' horse records hold: how often ◎ won\n"
        "and finished in the first three, which marks won, how often a betting combination was the first and\n"
        "second, and how well the first-place rates are calibrated (Brier score, rate bands); and, where\n"
        "the horse records carry win odds (days made by pavu-import) or a payouts table is given, what\n"
        "100 yen a bet would have returned.\n",
    .operands = {},
    .epilogue = "Days whose files are missing or short are skipped and listed with the reason. The files\n"
                "named by --csv, --json, --chart and --fit are written whole beside them (NAME.<process>.pavu-part)\n"
                "and renamed over them once the table is printed; a backtest that fails leaves them as they were.\n"
                "Exit status: 0 when the table was printed, 1 when no day could be predicted, no result was\n"
                "found or an output file could not be written, 2 when the command line is wrong.\n",
};

ParsedBacktestArguments parse_backtest_arguments(const std::vector<std::string_view>& arguments) {
  BacktestArguments parsed;
  // Makes the handler of an option that takes a folder. A handler returns an empty string when it
  // accepts the value and otherwise what is wrong with it. It keeps a reference to the field it
  // fills, so it may be used only while `parsed` exists.
  auto folder = [](std::optional<std::string>& into) {
    return [&into](std::string_view value) {
      if (value.empty()) return std::string("needs a value");
      into = folder_prefix(value);
      return std::string();
    };
  };
  // The handlers write straight into `parsed` as the words are read, so after a failed reading it
  // may be half filled; that is why the error returns below hand back no arguments at all.
  const cli::Option options[] = {
      {"data", "DIR", "folder of the race-card and horse-record files (default: from PAVU.CFG)",
       folder(parsed.data_folder)},
      {"seed", "N",
       "seed of the place-rate simulation, so that a backtest repeats exactly; each day\n"
       "draws from a stream of its own, made of N and its meeting code (default: the clock)",
       cli::whole_number<std::uint32_t>(parsed.seed)},
      {"csv", "FILE", "write one row per runner per predicted race, with its result, to FILE (UTF-8 CSV)",
       cli::text(parsed.csv_file)},
      {"json", "FILE", "the same rows as JSON, day by day and race by race, as pavu-run writes them",
       cli::text(parsed.json_file)},
      {"chart", "FILE", "write the calibration chart to FILE (SVG)", cli::text(parsed.chart_file)},
      {"out", "DIR", "also write the report and betting files of every day into DIR, as the predictor does",
       folder(parsed.output_folder)},
      {"fit", "MODEL",
       "fit the chance model (chances to win and to finish in the first three, fitted\n"
       "to how often runners of each chance did) on the days backtested and write it\n"
       "to MODEL (JSON)",
       cli::text(parsed.fit_file)},
      {"until", "DATE", "with --fit: backtest and fit only the days up to DATE (YYYY-MM-DD, inclusive)",
       [&parsed](std::string_view value) {
         // Checked here so that backtest_command can convert the same text again and get a date.
         // The text itself is kept, since it also goes into the fitted model as its last date.
         if (!model::date_number(value)) return std::string("needs a day of the calendar written YYYY-MM-DD");
         parsed.until = std::string(value);
         return std::string();
       }},
      {"model", "MODEL",
       "judge the chance model of MODEL on the days after the dates it was fitted on,\n"
       "beside the first-place rates and 1/n (Brier score, log loss, calibration)",
       cli::text(parsed.model_file)},
      {"payouts", "FILE",
       "the races' payouts (CSV: 日付, 競馬場, R or a race id, 券種 単勝 or 馬連, 組番,\n"
       "払戻): the return on stake of the quinellas, and of ◎ to win on days\n"
       "whose horse records carry no win odds",
       cli::text(parsed.payouts_file)},
  };
  cli::CommandLine line = cli::read_command_line(kBacktestProgram, options, arguments);
  if (line.reading != cli::Reading::run) return {std::nullopt, line.reading, line.message};
  // Pairs of options are judged after the whole line has been read, so the order in which they
  // were typed does not matter.
  if (parsed.until && !parsed.fit_file) return {std::nullopt, cli::Reading::error, "--until goes with --fit"};
  if (parsed.fit_file && parsed.model_file)
    return {std::nullopt, cli::Reading::error, "--fit and --model go on separate runs"};
  return {parsed, cli::Reading::run, {}};
}

// The options passed to run_backtest hold pointers to the files, model, payouts and sample list
// declared here, which therefore have to stay in place until it returns. Each early return leaves
// the files uncommitted unless commit was called before it.
int backtest_command(const BacktestArguments& arguments, std::ostream& out, std::ostream& err) {
  try {
    BacktestOptions options;
    // The configuration file is read only when no folder was given, so a run with --data does not
    // depend on it.
    options.data_folder = arguments.data_folder ? *arguments.data_folder : read_config().data_folder;
    options.output_folder = arguments.output_folder;
    require_data_folder(options.data_folder);
    options.seed = arguments.seed;
    // Every named file is written whole beside its name and renamed over it only at the very end, once
    // the table has reached standard output: a failed backtest, Ctrl-C or a closed pipe leaves each as it
    // was. Names that cannot be written (a folder, a link, a pipe) are refused before the long work.
    std::optional<WholeFile> csv, json, chart, fit;
    // emplace returns a reference to the file inside the optional, and its address stays valid
    // because csv and json are not filled again. Without the option the pointer stays null and no
    // rows are asked for.
    if (arguments.csv_file) options.csv_file = &csv.emplace(system_path_text(*arguments.csv_file));
    if (arguments.json_file) options.json_file = &json.emplace(system_path_text(*arguments.json_file));
    // The chart and the model are not handed to run_backtest: they are opened now, so that a bad
    // name fails early, but filled only from the finished report.
    if (arguments.chart_file) chart.emplace(system_path_text(*arguments.chart_file));
    if (arguments.fit_file) fit.emplace(system_path_text(*arguments.fit_file));

    std::optional<model::ChanceModel> judged;
    if (arguments.model_file) {
      judged = model::read_model_file(system_path_text(*arguments.model_file));
      // A model is judged only on days it has not seen. One fitted until 1996-12-15 gives
      // after_date 19961215, and as that bound is exclusive, the first day that can be judged is
      // 16 December.
      options.after_date = model::date_number(judged->fitted_until);
      // An empty after_date would mean no lower bound, and the days the model was fitted on would
      // be judged too, so an unreadable date ends the run.
      if (!options.after_date) throw model::ModelFileError("model file: \"fitted_until\" is not a date written YYYY-MM-DD");
      options.model = &*judged;
    }
    std::optional<PayoutTable> payouts;
    if (arguments.payouts_file) {
      const std::string path = system_path_text(*arguments.payouts_file);
      payouts = PayoutTable::read(os_name(path), path_text(path));
      options.payouts = &*payouts;
    }
    std::vector<model::RaceSample> complete_races;
    if (arguments.fit_file) {
      // Without --until, last_date stays empty and no day is left out for being too late.
      if (arguments.until) options.last_date = model::date_number(*arguments.until);
      options.complete_races = &complete_races;
    }

    BacktestReport report = run_backtest(options);
    // Ends before anything is printed to out, and with the row files uncommitted.
    if (report.days_filed == 0) {
      err << "pavu-backtest: no meeting day is filed in "
          << (options.data_folder.empty() ? std::string("the current directory") : path_text(options.data_folder))
          << "\n";
      return kExitFailure;
    }
    // A backtest that found nothing to rate prints its table and fails. Its rows are whole all the same
    // and show what was not found, so they are kept; there is no chart or model to write.
    if (report.days_predicted == 0 || report.all.races_complete == 0) {
      if (!print_checked(out, backtest_table(report, options.data_folder), err, "pavu-backtest")) return kExitFailure;
      if (report.days_predicted > 0) {
        // Reached only once the table has been printed. When no day was predicted there are no
        // rows worth keeping, and the files are left as they were.
        for (std::optional<WholeFile>* file : {&csv, &json})
          if (*file) (*file)->commit();
        err << "pavu-backtest: " << no_result_sentence(report);
      }
      else if (judged) err << "pavu-backtest: no meeting day after " << judged->fitted_until << ", the last date the model was fitted on, could be predicted\n";
      else err << "pavu-backtest: no meeting day could be predicted\n";
      return kExitFailure;
    }
    // All text is gathered in one string and printed in a single step further down, so a failing
    // fit or chart is noticed before the table appears.
    std::string printed = backtest_table(report, options.data_folder);
    printed += "\n" + stake_table(report.stake_groups, judged.has_value());
    if (fit) {
      model::ChanceModel fitted = model::fit_model(complete_races);
      fitted.meeting_codes = report.predicted_codes;
      // The --until date is recorded even when the last predicted day is earlier: with --until
      // 1997-06-30 and a last meeting on 22 June, the model says 30 June, and a later --model run
      // starts after that. Otherwise the last predicted day is taken; back() is valid because the
      // case of no predicted day has already returned.
      fitted.fitted_until = arguments.until ? *arguments.until : model::date_text(model::meeting_code_date(report.predicted_codes.back()));
      // A model this program would refuse to read is not written.
      if (std::optional<std::string> fault = model::model_fault(fitted))
        throw model::NonFiniteNumber("the fit gave a model that cannot be used: " + *fault);
      fit->write(model::model_json(fitted));
      printed += fit_summary(fitted, *arguments.fit_file);
    }
    // With a judged model the chart gets it as well; a null pointer stands for a run without one.
    if (chart) chart->write(calibration_svg(report, judged ? &*judged : nullptr));
    if (judged) printed += model_table(report, *judged);
    // If the text cannot be delivered, the function returns before the commits, and the files
    // under their final names stay unchanged.
    if (!print_checked(out, printed, err, "pavu-backtest")) return kExitFailure;
    for (std::optional<WholeFile>* file : {&csv, &json, &fit, &chart})
      if (*file) (*file)->commit();
    // Comes after printing and committing: the results of the other days are kept, and only the
    // exit status tells a script that some days could not be read.
    if (report.days_unreadable > 0) {
      err << "pavu-backtest: " << report.days_unreadable
          << " meeting days have no race that can be predicted, since their lines cannot be read (listed as "
             "skipped)\n";
      return kExitFailure;
    }
    return kExitSuccess;
  } catch (const std::exception& error) {
    // An exception leaves the try block, and so destroys the WholeFile objects, before this line
    // runs; those not yet committed do not replace anything.
    err << "pavu-backtest: " << failure_text(error) << "\n";
    return kExitFailure;
  }
}

}  // namespace pavu::backtest
