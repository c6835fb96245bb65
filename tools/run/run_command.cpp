#include "tools/run/run_command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "common/data_file_names.h"
#include "common/failure.h"
#include "common/sjis.h"
#include "common/standard_output.h"
#include "common/text_file.h"
#include "common/whole_file.h"
#include "predictor/race/run_environment.h"
#include "predictor/scoring/prediction.h"
#include "common/config_file.h"
#include "predictor/shell/meeting_day_catalogue.h"
#include "tools/model/model_file.h"
#include "tools/run/prediction_rows.h"
#include "tools/run/row_export.h"

namespace pavu::run {

namespace {

// The printed texts: Shift-JIS lines ended by CR LF, printed as they are or as UTF-8 lines ended by LF.
// What is added is gathered in one buffer, whose room is kept from text to text, and printed with one
// write.
class Printer {
 public:
  Printer(std::ostream& out, bool sjis_output) : out_(out), sjis_output_(sjis_output) {}

  void add(std::string_view text) {
    const std::size_t room = sjis_output_ ? text.size() : sjis_lines_utf8_room(text.size());
    if (text_.size() < used_ + room) text_.resize(std::max(used_ + room, 2 * text_.size()));
    char* at = text_.data() + used_;
    if (sjis_output_) at = std::copy(text.begin(), text.end(), at);
    else at = put_sjis_lines_as_utf8(at, text);
    used_ = static_cast<std::size_t>(at - text_.data());
  }

  // What has been added since the last print, in bytes, and going back to an earlier such size: what
  // was added after it is dropped unprinted.
  std::size_t pending() const { return used_; }
  void drop_after(std::size_t size) { used_ = std::min(used_, size); }

  // Everything added since the last print.
  void print() {
    out_.write(text_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:
  std::ostream& out_;
  bool sjis_output_;
  std::string text_;
  std::size_t used_ = 0;  // the bytes of text_ still to be printed
};

// The run's environment in pavu-run: the report text is not kept but goes to the printer as the run adds
// to it, so that each race's block is converted while it is at hand and is not copied on the way. The
// printer holds it, unprinted, until the day is done.
class PrintingRunEnvironment final : public MemoryRunEnvironment {
 public:
  PrintingRunEnvironment(const std::string& data, const std::string& output, const std::string& day_text,
                         Printer& printer)
      : MemoryRunEnvironment(data, output, day_text), printer_(printer), report_start_(printer.pending()) {}

  void clear_report_text() override {
    MemoryRunEnvironment::clear_report_text();
    printer_.drop_after(report_start_);
  }
  void append_report_line(const std::string& line) override {
    line_.assign(line).append("\r\n");
    printer_.add(line_);
  }
  void append_report_lines(std::string_view lines) override { printer_.add(lines); }

 private:
  Printer& printer_;
  std::size_t report_start_;  // where the report text begins in what the printer holds
  std::string line_;
};

void report_failure(std::ostream& err, const std::exception& error) { err << "pavu-run: " << failure_text(error) << "\n"; }

// A day of --all that failed: a file error names its file; anything else (memory running out) names the
// day.
void report_day_failure(std::ostream& err, const std::string& day_text, const std::exception& error) {
  if (dynamic_cast<const FileError*>(&error)) report_failure(err, error);
  else err << "pavu-run: " << sjis_to_utf8(day_text) << ": " << failure_text(error) << "\n";
}

// A write that failed for want of room or of a writable file system, which no later day can escape.
bool is_out_of_room(const FileError& error) {
  for (int reason : {ENOSPC, EDQUOT, EFBIG, EROFS})
    if (error.failure() == std::strerror(reason)) return true;
  return false;
}

// Whether a failing file is one the run writes (a report or betting file) rather than a day's data file.
bool is_output_file(const std::string& path, const std::string& data_folder) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  return !(path.starts_with(data_folder) && name.ends_with(kDataFileExtension));
}

// A rows file that could not be written: it ends the whole command at once, naming the file and the day
// whose rows it could not take (the days before it keep their report and betting files).
struct RowsFailure {
  std::string text;  // "rows.csv: No space left on device (at the rows of 東京96年12月15日)", UTF-8
};

// The row files the command line names, open for the whole command: each day's rows are written once the
// day is predicted, so that no day is held after its rows are out. They are written whole beside their
// names and renamed over them only at the end (commit), once standard output has taken everything: a
// command that fails, is interrupted or is refused leaves the named files as they were. With a chance
// model the rows hold its chances too.
class RowFiles {
 public:
  RowFiles(const RunArguments& arguments, const model::ChanceModel* chance_model) : chance_model_(chance_model) {
    if (arguments.csv_file) {
      csv_.emplace(system_path_text(*arguments.csv_file));
      csv_->write(rows::prediction_csv_header(chance_model != nullptr));
    }
    if (arguments.json_file) {
      json_.emplace(system_path_text(*arguments.json_file));
      json_->write(rows::prediction_json_opening());
    }
  }
  bool wanted() const { return csv_ || json_; }
  const model::ChanceModel* chance_model() const { return chance_model_; }

  void write_day(const rows::PredictedDay& day, const std::string& day_text) {
    csv_rows_.clear();
    json_rows_.clear();
    rows::append_prediction_rows(csv_ ? &csv_rows_ : nullptr, json_ ? &json_rows_ : nullptr, day, days_ == 0);
    try {
      if (csv_) csv_->write(csv_rows_);
      if (json_) json_->write(json_rows_);
    } catch (const FileError& error) {
      throw RowsFailure{failure_text(error) + " (at the rows of " + sjis_to_utf8(day_text) + ")"};
    }
    ++days_;
  }

  // The JSON's closing, and both files renamed over their names.
  void commit() {
    if (json_) json_->write(rows::prediction_json_closing(days_ > 0));
    if (csv_) csv_->commit();
    if (json_) json_->commit();
  }

 private:
  const model::ChanceModel* chance_model_;
  std::optional<WholeFile> csv_, json_;
  int days_ = 0;
  std::string csv_rows_, json_rows_;  // one day's rows, their room kept from day to day
};

// Standard output that could not take a day's texts: it ends the command at once.
struct OutputFailure {};

// One prediction run, as the confirmation window's "実 行" starts it; when rows are wanted, with the
// per-runner numbers of the predicted races written to them. A heading, when given, is printed before
// the day's texts once the run has succeeded.
void predict_day(const std::string& data, const std::string& output, const std::string& day_text,
                 std::optional<std::uint32_t> seed, Printer& printer, RowFiles& row_files, std::ostream& out,
                 std::ostream& err, const std::string& heading = {}) {
  // The heading first, then the report text as the run makes it; none of it is printed if the day fails.
  const std::size_t day_start = printer.pending();
  printer.add(heading);
  std::optional<rows::PredictedDay> predicted;
  int races = 0;
  try {
    PrintingRunEnvironment env(data, output, day_text, printer);
    if (row_files.wanted()) {
      predicted = rows::predict_meeting_day(env, seed, true);
      races = static_cast<int>(predicted->races.size());
    } else {
      races = run_prediction(env, seed);
    }
    if (predicted && row_files.chance_model()) rows::add_model_chances(*predicted, *row_files.chance_model());
    printer.add(env.betting_text());
  } catch (...) {
    printer.drop_after(day_start);
    throw;
  }
  printer.print();
  if (!standard_output_written(out, err, "pavu-run")) throw OutputFailure{};
  // Every race passed over by the predictor's own rules (a day whose lines cannot be read has failed
  // already): not a failure, but said, since the texts hold nothing but headers.
  if (races == 0)
    err << "pavu-run: " << sjis_to_utf8(day_text) << ": no race of the day is predicted (every race is passed over by "
        << "the predictor's rules)\n";
  if (predicted) row_files.write_day(*predicted, day_text);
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
    // A model file that cannot be read stops the run before any day is predicted or any file written.
    std::optional<model::ChanceModel> chance_model;
    if (arguments.model_file) chance_model = model::read_model_file(system_path_text(*arguments.model_file));
    const model::ChanceModel* chances = chance_model ? &*chance_model : nullptr;
    // A data folder that is not there is an error, not an empty list.
    require_data_folder(data);

    switch (arguments.mode) {
      case RunMode::list:
        for (const FiledMeetingDay& day : list_meeting_days(data)) printer.add(day.day_text + "\r\n");
        printer.print();
        return standard_output_written(out, err, "pavu-run") ? kExitSuccess : kExitFailure;
      case RunMode::one_day: {
        // A day that fails leaves the row files as they were.
        RowFiles row_files(arguments, chances);
        predict_day(data, output, arguments.meeting_day, arguments.seed, printer, row_files, out, err);
        row_files.commit();
        return kExitSuccess;
      }
      case RunMode::all_days: {
        std::vector<FiledMeetingDay> days = list_meeting_days(data);
        if (days.empty()) {
          err << "pavu-run: no meeting day is filed in " << (data.empty() ? "the current directory" : path_text(data))
              << "\n";
          return kExitFailure;
        }
        // A day that fails (a file, or memory running out) is reported and the others are still predicted.
        // Each day's texts are headed by its meeting-day text, so that the reader sees where one day ends
        // and the next begins.
        RowFiles row_files(arguments, chances);
        int status = kExitSuccess;
        bool first = true;
        for (const FiledMeetingDay& day : days) {
          try {
            std::string heading = std::string(first ? "" : "\r\n") + "=== " + day.day_text + " ===\r\n";
            predict_day(data, output, day.day_text, arguments.seed, printer, row_files, out, err, heading);
            first = false;
          } catch (const FileError& error) {
            // An output folder that takes nothing more fails every day after this one the same way: one
            // line, and the run ends here.
            if (is_output_file(error.path(), data) && is_out_of_room(error)) {
              err << "pavu-run: " << failure_text(error) << " (stopped at " << sjis_to_utf8(day.day_text) << ")\n";
              return kExitFailure;
            }
            report_day_failure(err, day.day_text, error);
            status = kExitFailure;
          } catch (const std::exception& error) {
            report_day_failure(err, day.day_text, error);
            status = kExitFailure;
          }
        }
        // The rows hold the days that were predicted; a day that failed has none.
        row_files.commit();
        return status;
      }
    }
  } catch (const RowsFailure& failure) {
    err << "pavu-run: " << failure.text << "\n";
    return kExitFailure;
  } catch (const OutputFailure&) {
    return kExitFailure;
  } catch (const std::exception& error) {
    report_failure(err, error);
    return kExitFailure;
  } catch (...) {
    err << "pavu-run: " << kUnknownFailure << "\n";
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

int run_command(const RunArguments& arguments, std::ostream& out, std::ostream& err) {
  return run_mode(arguments, out, err);
}

}  // namespace pavu::run
