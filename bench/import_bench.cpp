// pavu-import-bench: what importing a results history costs: a generated season written as race tables
// (about two million rows with the default number of days, the size of all JRA races since 1986),
// imported as a season by pavu-import, against what merely reading the same tables costs: cat of them,
// measured in the same run. Half the season is imported too, so that how the time grows with the rows
// shows. Each measured command is a process of its own, whose CPU time and peak resident memory the
// kernel reports when it ends.
//
//   pavu-import-bench [--days N] [--keep]     N meeting days of the generated season (default 9,700)
//   pavu-import-bench --tables DIR            the tables a --keep run left in DIR (its half/ and full/)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "common/command_line.h"
#include "common/interrupt_cleanup.h"
#include "tools/sample/sample_tables.h"
#include "tools/sample/season_generator.h"

namespace {

namespace fs = std::filesystem;
using pavu::bench::load_average;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "pavu-import-bench: %s\n", what.c_str());
  std::exit(1);
}

using pavu::bench::Measure;

Measure run_process(const std::vector<std::string>& words) { return pavu::bench::run_process("pavu-import-bench", words); }

long long lines_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  long long lines = 0;
  std::string line;
  while (std::getline(in, line)) ++lines;
  return lines - 1;  // the header row
}

struct Table {
  fs::path folder;
  long long rows = 0;
  double megabytes = 0;
};

struct Imported {
  Measure import, cat;
  long long days = 0;
  double horse_record_gigabytes = 0;
};

// pavu-import beside this program.
std::string pavu_import() { return (fs::read_symlink("/proc/self/exe").parent_path() / "pavu-import").string(); }

Imported measure(const Table& table, const fs::path& data) {
  const std::string results = (table.folder / "results.csv").string(), entries = (table.folder / "entries.csv").string();
  Imported out;
  out.cat = run_process({"cat", results, entries});
  out.import = run_process({pavu_import(), "--season", "--data", data.string(), results, entries});
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(data)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == 12 && name[0] == 'H') {
      bytes += entry.file_size();
      ++out.days;
    }
  }
  out.horse_record_gigabytes = static_cast<double>(bytes) / 1e9;
  fs::remove_all(data);
  return out;
}

void print(const char* label, const Table& table, const Imported& m) {
  std::printf("%-5s %9lld rows %7.1f MB  %6lld days written, %5.2f GB of horse records\n", label, table.rows, table.megabytes,
              m.days, m.horse_record_gigabytes);
  std::printf("      pavu-import --season: %6.2f s wall, %6.2f s user, %6.2f s system, peak %7.1f MB (%.0f %% of the input)\n",
              m.import.wall, m.import.user, m.import.system, static_cast<double>(m.import.peak_kb) / 1024.0,
              100.0 * static_cast<double>(m.import.peak_kb) / 1024.0 / table.megabytes);
  std::printf("      cat of the tables:    %6.2f s wall    ratio %.0f to 1; %.2f s a million rows\n", m.cat.wall,
              m.import.wall / std::max(m.cat.wall, 1e-3), m.import.wall / (static_cast<double>(table.rows) / 1e6));
}

const pavu::cli::Program kImportBenchProgram = {
    .name = "pavu-import-bench",
    .synopsis = "pavu-import-bench [--days N] [--keep] [--tables DIR]",
    .description = "pavu-import --season over a generated results table of about two million rows, and over\n"
                   "its first half, against cat of the same tables, measured in the same run.\n",
    .operands = {},
    .epilogue = {},
};

}  // namespace

int main(int argc, char** argv) {
  int days = 9700;
  bool keep = false;
  std::string kept_tables;
  const pavu::cli::Option options[] = {
      {"days", "N", "meeting days of the generated season (default 9,700: about two million rows)",
       pavu::cli::whole_number(days, 2, 100000)},
      {"keep", {}, "leave the scratch folder with the tables in place", pavu::cli::flag(keep)},
      {"tables", "DIR", "measure the tables a --keep run left in DIR instead of generating them",
       pavu::cli::text(kept_tables)},
  };
  pavu::cli::CommandLine line =
      pavu::cli::read_command_line(kImportBenchProgram, options, std::vector<std::string_view>(argv + 1, argv + argc));
  if (line.reading != pavu::cli::Reading::run)
    return pavu::cli::answer(kImportBenchProgram, line.reading, line.message, std::cout, std::cerr);
  pavu::start_interrupt_cleanup();
  const fs::path scratch = pavu::bench::scratch_folder("pavu-import-bench");
  if (keep) pavu::bench::keep_scratch_folder();

  std::printf("load average before: %s\n", load_average().c_str());
  // One season, written as two tables: its first half, and all of it.
  const fs::path tables = kept_tables.empty() ? scratch : fs::path(kept_tables);
  Table half{tables / "half"}, full{tables / "full"};
  if (kept_tables.empty()) try {
    pavu::sample::SampleOptions o;
    o.season = true;
    o.days = days;
    pavu::sample::Season season(o);
    pavu::sample::SampleTables half_tables(half.folder.string() + "/"), full_tables(full.folder.string() + "/");
    for (int d = 0; d < days; ++d) {
      const pavu::sample::MeetingDayFiles day = season.next_day();
      if (d < days / 2) half_tables.add_day(day);
      full_tables.add_day(day);
      if (d + 1 == days / 2) half_tables.commit();
    }
    full_tables.commit();
  } catch (const std::exception& error) {
    fail(error.what());
  }
  for (Table* table : {&half, &full}) {
    table->rows = lines_of(table->folder / "results.csv") + lines_of(table->folder / "entries.csv");
    table->megabytes = static_cast<double>(fs::file_size(table->folder / "results.csv") + fs::file_size(table->folder / "entries.csv")) / (1024.0 * 1024.0);
  }
  const Imported half_import = measure(half, scratch / "half-days");
  const Imported full_import = measure(full, scratch / "full-days");
  print("half", half, half_import);
  print("all", full, full_import);
  auto per_row = [](double seconds, const Table& table) { return seconds / static_cast<double>(table.rows); };
  std::printf("a row, all against half: %.2f of the wall time, %.2f of the CPU time (1 is linear)\n",
              per_row(full_import.import.wall, full) / per_row(half_import.import.wall, half),
              per_row(full_import.import.user + full_import.import.system, full) /
                  per_row(half_import.import.user + half_import.import.system, half));
  std::printf("load average after: %s\n", load_average().c_str());
  return pavu::bench::printed_status("pavu-import-bench");
}
