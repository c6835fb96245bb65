#include "tools/run/run_command.h"

#include <exception>
#include <string>

#include "common/sjis.h"
#include "common/text_file.h"
#include "predictor/race/run_environment.h"
#include "predictor/scoring/prediction.h"
#include "predictor/shell/config_file.h"
#include "predictor/shell/meeting_day_catalogue.h"
#include "tools/run/prediction_rows.h"
#include "tools/run/row_export.h"

namespace pavu::run {

namespace {

class Printer {
 public:
  Printer(std::ostream& out, bool sjis_output) : out_(out), sjis_output_(sjis_output) {}

  // Texts hold Shift-JIS lines ended by CR LF: printed as they are, or as UTF-8 lines ended by LF.
  void print(const std::string& text) {
    if (sjis_output_) {
      out_ << text;
      return;
    }
    lines_.clear();
    append_sjis_lines_as_utf8(lines_, text);
    out_.write(lines_.data(), static_cast<std::streamsize>(lines_.size()));
  }

 private:
  std::ostream& out_;
  bool sjis_output_;
  std::string lines_;  // kept for the next text, so that its room is made once
};

void report_failure(std::ostream& err, const std::exception& error) { err << "pavu-run: " << error.what() << "\n"; }

// One prediction run, as the confirmation window's "実 行" starts it; when rows are wanted, with the
// per-runner numbers of the predicted races recorded into `days`. A heading, when given, is printed
// before the day's texts once the run has succeeded.
void predict_day(const std::string& data, const std::string& output, const std::string& day_text,
                 std::optional<std::uint32_t> seed, Printer& printer, std::vector<rows::PredictedDay>* days,
                 const std::string& heading = {}) {
  MemoryRunEnvironment env(data, output, day_text);
  if (days) days->push_back(rows::predict_meeting_day(env, seed, true));
  else run_prediction(env, seed);
  printer.print(heading);
  printer.print(env.report_text());
  printer.print(env.betting_text());
}

// The rows of the predicted days into the files the command line names. Throws FileError.
void write_rows(const RunArguments& arguments, const std::vector<rows::PredictedDay>& days) {
  if (arguments.csv_file) write_text_file(utf8_to_sjis(*arguments.csv_file), rows::prediction_csv(days));
  if (arguments.json_file) write_text_file(utf8_to_sjis(*arguments.json_file), rows::prediction_json(days));
}

}  // namespace

namespace {

int run_mode(const RunArguments& arguments, std::ostream& out, std::ostream& err) {
  Printer printer(out, arguments.sjis_output);
  try {
    std::string data, output;
    bool needs_output = arguments.mode != RunMode::list;
    if (!arguments.data_folder || (needs_output && !arguments.output_folder)) {
      Config config = read_config();
      data = config.data_folder;
      output = config.output_folder;
    }
    if (arguments.data_folder) data = *arguments.data_folder;
    if (arguments.output_folder) output = *arguments.output_folder;

    std::vector<rows::PredictedDay> predicted;
    std::vector<rows::PredictedDay>* recorded = arguments.csv_file || arguments.json_file ? &predicted : nullptr;
    switch (arguments.mode) {
      case RunMode::list:
        for (const FiledMeetingDay& day : list_meeting_days(data)) printer.print(day.day_text + "\r\n");
        return kExitSuccess;
      case RunMode::one_day:
        predict_day(data, output, arguments.meeting_day, arguments.seed, printer, recorded);
        if (recorded) write_rows(arguments, predicted);
        return kExitSuccess;
      case RunMode::all_days: {
        std::vector<FiledMeetingDay> days = list_meeting_days(data);
        if (days.empty()) {
          err << "pavu-run: no meeting day is filed in " << (data.empty() ? "the current directory" : sjis_to_utf8(data))
              << "\n";
          return kExitFailure;
        }
        // A day that fails is reported and the others are still predicted. Each day's texts are headed
        // by its meeting-day text, so that the reader sees where one day ends and the next begins.
        int status = kExitSuccess;
        bool first = true;
        for (const FiledMeetingDay& day : days) {
          try {
            std::string heading = std::string(first ? "" : "\r\n") + "=== " + day.day_text + " ===\r\n";
            predict_day(data, output, day.day_text, arguments.seed, printer, recorded, heading);
            first = false;
          } catch (const FileError& error) {
            report_failure(err, error);
            status = kExitFailure;
          }
        }
        // The rows of the days that were predicted; a day that failed has none.
        if (recorded) write_rows(arguments, predicted);
        return status;
      }
    }
  } catch (const std::exception& error) {
    report_failure(err, error);
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

int run_command(const RunArguments& arguments, std::ostream& out, std::ostream& err) {
  int status = run_mode(arguments, out, err);
  // Texts that never reached their reader are a failure too, whatever the run itself did.
  out.flush();
  if (!out) {
    err << "pavu-run: standard output: the texts could not be written\n";
    return kExitFailure;
  }
  return status;
}

}  // namespace pavu::run
