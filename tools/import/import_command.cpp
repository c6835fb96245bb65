/*
 * Runs the import command from its command line to its exit status. All tables are read into one
 * RaceTable before any day is made, because a day's horse records draw on earlier races from every
 * table. The days are then made and filed by several threads, and the results are reported only
 * after those have ended, so the output keeps the order of the days. A failure to file one day
 * costs only that day, while an exception that reaches the outer handler ends the run with status
 * 1.
 */
#include "tools/import/import_command.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <thread>
#include <optional>
#include <string>

#include "common/config_file.h"
#include "common/data_file_names.h"
#include "common/failure.h"
#include "common/meeting_code.h"
#include "common/sjis.h"
#include "common/standard_output.h"
#include "common/text_file.h"
#include "tools/import/data_folder_filing.h"
#include "tools/import/imported_days.h"
#include "tools/import/race_table.h"

namespace pavu::import {

// The exit statuses and the treatment of skipped days promised in these texts are carried out by
// run_import, so the two must be changed together.
const cli::Program kImportProgram = {
    .name = "pavu-import",
    .synopsis = "pavu-import [OPTION]... TABLE...",
    .description =
        "Makes meeting days from race tables (CSV, one row per runner per race, with a header row) and\n"
        "writes each day's R<code>.JRA and H<code>.JRA into the data folder, for the predictor, pavu-run\n"
        "and pavu-backtest. Rows without a finishing position and a time are entries: their days are\n"
        "the days to predict, each runner's horse record made from its rows in earlier races of all the\n"
        "tables given. With --season every day of the tables is written, as pavu-sample --season writes\n"
        "its days. Columns are found by their header names (日付, 競馬場, R, コース, 馬場, クラス, 条件, 馬番,\n"
        "馬名, 着順, タイム, 斤量, 人気, 単勝, 馬ID … or date, course, race, name, finish, time, weight,\n"
        "popularity, odds …), in any order; other columns are not read.\n",
    .operands = "  TABLE                  a race table in CSV: UTF-8 (with or without a byte-order mark)\n"
                "                         or code page 932, told apart by the bytes themselves\n",
    .epilogue =
        "The data folder keeps the list of the days pavu-import wrote in IMPORTED.LST. A row that cannot be\n"
        "read gets a line naming the file, the line and the column, and its day is not written; races at\n"
        "tracks outside the ten JRA racecourses are left out and counted.\n"
        "Exit status: 0 when every day was written and every row read, 1 when a day was not written or a\n"
        "row not read, 2 when the command line is wrong.\n",
};

int run_import(const std::vector<std::string_view>& words, std::ostream& out, std::ostream& err) {
  // Stays empty unless --data is given, which is what lets the configuration file have its say
  // further down.
  std::optional<std::string> data_folder;
  bool season = false, replace = false;
  Encoding encoding = Encoding::automatic;
  const cli::Option options[] = {
      {"data", "DIR", "folder to write the days into (default: the data folder of PAVU.CFG in the\n"
       "current directory, else the current directory)",
       cli::text(data_folder)},
      {"season", {},
       "write every meeting day of the tables, each with horse records of the\n"
       "races before it, so that later days' records carry its results (for\n"
       "pavu-backtest, its --fit and --model)",
       cli::flag(season)},
      {"replace", {}, "also replace days' files that pavu-import did not write (the converter's)", cli::flag(replace)},
      {"encoding", "ENC", "read the tables as utf-8 or cp932 instead of telling by their bytes",
       [&encoding](std::string_view value) {
         // An unknown name gives a message back and leaves encoding as it was.
         std::optional<Encoding> named = encoding_named(value);
         if (!named) return std::string("needs utf-8 or cp932");
         encoding = *named;
         return std::string();
       }},
  };
  cli::CommandLine line = cli::read_command_line(kImportProgram, options, words);
  // Missing tables become a command-line error here, so they are answered the same way as any
  // other. Only a command that would run is checked; other answers need no table.
  if (line.reading == cli::Reading::run && line.operands.empty()) {
    line.reading = cli::Reading::error;
    line.message = "needs one or more race tables (CSV files)";
  }
  if (line.reading != cli::Reading::run) return cli::answer(kImportProgram, line.reading, line.message, out, err);

  // skipped counts spoiled days as well as days that were kept or failed while being filed.
  std::size_t written = 0, skipped = 0;
  try {
    RaceTable table([&err](const std::string& problem) { err << "pavu-import: " << problem << "\n"; });
    std::uintmax_t table_bytes = 0;
    for (const std::string& operand : line.operands) {
      // The sizes only serve to reserve room, so a file whose size cannot be told adds nothing and
      // does not stop the run here.
      std::error_code ignored;
      const std::uintmax_t size = std::filesystem::file_size(os_path(system_path_text(operand)), ignored);
      if (!ignored) table_bytes += size;
    }
    table.reserve_for(table_bytes);
    for (const std::string& operand : line.operands) {
      const std::string path = system_path_text(operand);
      table.read_file(os_name(path), path_text(path), encoding);
    }
    // Called once, after the last table and before the days are asked for.
    table.finish();
    std::size_t single_runner_days = 0;
    for (const auto& [key, day] : table.days()) {
      // A spoiled day counts as skipped only if it would have been written otherwise. A line is
      // printed here only for days spoiled by a row whose own day is unknown.
      if (day.spoiled && is_day_to_write(table, day, season)) {
        ++skipped;
        if (day.spoiled_unnamed)
          err << "pavu-import: " << day_text(key) << " is not written (beside a row whose day cannot be told)\n";
      }
      // These days are counted for the summary alone and do not affect the exit status.
      if (season && !day.has_entries && holds_single_runners_only(table, day)) ++single_runner_days;
    }

    // As the other tools take it: from PAVU.CFG where there is one, so that the days land where the
    // predictor looks for them.
    std::string folder_text;
    // An explicit --data wins over the configuration file. With neither, the text stays empty,
    // which DataFolderFiling takes as the current directory.
    if (data_folder) folder_text = system_path_text(*data_folder);
    else if (std::filesystem::exists(os_path(std::string(kConfigFileName)))) folder_text = read_config().data_folder;
    // Opened only after the tables are read, so a table that ends the run leaves the folder
    // untouched. Its lock is then held until this block is left.
    DataFolderFiling folder(folder_text, replace);
    const HorseRuns runs = horse_runs(table);
    const auto days = days_to_write(table, season);
    // The days are made and filed by several threads, each taking the next day not yet taken; what
    // became of each is told afterwards, in date order.
    std::vector<std::string> problems(days.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      // One per thread, used again for each day that thread makes.
      ImportedDay made;
      // The atomic increment gives each index to one thread only. With three days and two threads,
      // 0 and 1 go first, whoever is done takes 2, and the values 3 and 4 end the loops.
      for (std::size_t d = next++; d < days.size(); d = next++) {
        make_day(table, runs, days[d]->first, days[d]->second, made);
        const std::string cards = race_card_file_name(made.code);
        // An exception leaving a thread's function would end the whole program, so a failure to
        // file becomes the day's message instead.
        try {
          if (folder.file_day(made.code, made.race_cards, made.horse_records) == DataFolderFiling::Outcome::kept)
            problems[d] = folder.shown(cards) + ": not written by pavu-import, kept as it is (--replace replaces it); " +
                          day_text(made.key) + " is not written";
        } catch (const std::exception& error) {
          problems[d] = failure_text(error) + "; " + day_text(made.key) + " is not written";
        }
      }
    };
    // hardware_concurrency may return 0 when it cannot tell, hence at least 1; 16 is the upper
    // limit.
    const std::size_t threads = std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), 16);
    std::vector<std::thread> workers;
    // Counting starts at 1 because the calling thread works too: three days on eight cores start
    // two more threads.
    for (std::size_t t = 1; t < threads && t < days.size(); ++t) workers.emplace_back(work);
    work();
    // Only after every join may the problems be read, as until then a thread may still be writing
    // one.
    for (std::thread& worker : workers) worker.join();
    for (std::size_t d = 0; d < days.size(); ++d) {
      // An empty text means that the pair was filed.
      if (!problems[d].empty()) {
        err << "pavu-import: " << problems[d] << "\n";
        ++skipped;
        continue;
      }
      ++written;
      const std::string code = day_code(days[d]->first);
      out << day_text(days[d]->first) << "  " << race_card_file_name(code) << "  " << horse_record_file_name(code) << "\n";
    }
    // The day lines are already printed by now; a failed sync still ends the run with status 1,
    // through the handler below.
    folder.finish();
    out << written << (written == 1 ? " day" : " days") << " written, " << skipped << " skipped";
    if (single_runner_days > 0)
      out << "; " << single_runner_days << (single_runner_days == 1 ? " day" : " days")
          << " of one runner a race kept as history only";
    if (table.problems() > 0) out << "; " << table.problems() << (table.problems() == 1 ? " row" : " rows") << " not read";
    if (table.outside_races() > 0)
      out << "; " << table.outside_races() << (table.outside_races() == 1 ? " race" : " races")
          << " at tracks outside the JRA left out (" << table.outside_days() << (table.outside_days() == 1 ? " day)" : " days)");
    out << "\n";
    // A summary that could not be written counts as a failure, even when every day was filed.
    if (!standard_output_written(out, err, "pavu-import")) return 1;
    // Races left out at other tracks do not make the status 1; skipped days and unread rows do.
    return skipped > 0 || table.problems() > 0 ? 1 : 0;
  } catch (const std::exception& error) {
    err << "pavu-import: " << failure_text(error) << "\n";
    return 1;
  }
}

}  // namespace pavu::import
