// pavu-run-bench: what pavu-run --all costs over typical meeting days (12 races of 16 runners, UTF-8
// printing as by default), against what merely reading the same files costs: cat of them, measured in
// the same run, alternating with pavu-run so that both see the same load. Each measured command is a
// process of its own (the pavu-run beside this program, and cat), whose CPU time and peak resident memory
// the kernel reports when it ends. Prints the CPU per day, the wall-time ratio to cat, the peak memory,
// and the same with --csv and --json for a quarter, half and all of the days, so that what the memory
// grows with shows.
//
//   pavu-run-bench [--days N] [--rounds N]     N meeting days (default 300), measured N times (default 5)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "common/command_line.h"
#include "common/data_file_names.h"
#include "common/interrupt_cleanup.h"
#include "tools/sample/sample_generator.h"

namespace {

using pavu::bench::first_days;
using pavu::bench::load_average;

namespace fs = std::filesystem;

// The scratch folder is removed on every way out, std::exit included.
[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "pavu-run-bench: %s\n", what.c_str());
  std::exit(1);
}

using pavu::bench::Measure;

Measure run_process(const std::vector<std::string>& words) { return pavu::bench::run_process("pavu-run-bench", words); }

// The round in the middle by CPU time, so that one round disturbed by other work does not count.
Measure median(std::vector<Measure> rounds) {
  std::sort(rounds.begin(), rounds.end(), [](const Measure& a, const Measure& b) { return a.cpu < b.cpu; });
  Measure m = rounds[rounds.size() / 2];
  std::vector<double> walls;
  for (const Measure& r : rounds) walls.push_back(r.wall);
  std::sort(walls.begin(), walls.end());
  m.wall = walls[walls.size() / 2];
  return m;
}

const pavu::cli::Program kRunBenchProgram = {
    .name = "pavu-run-bench",
    .synopsis = "pavu-run-bench [--days N] [--rounds N]",
    .description = "pavu-run --all over generated meeting days against cat of the same files, measured in\n"
                   "the same run: CPU per day, ratio to cat, peak memory.\n",
    .operands = {},
    .epilogue = {},
};

}  // namespace

int main(int argc, char** argv) {
  int days = 300, rounds = 5;
  const pavu::cli::Option command_options[] = {
      {"days", "N", "typical meeting days of 12 races of 16 runners (default 300)", pavu::cli::whole_number(days, 4, 100000)},
      {"rounds", "N", "measurements of each command, the middle one counting (default 5)",
       pavu::cli::whole_number(rounds, 1, 100)},
  };
  pavu::cli::CommandLine line = pavu::cli::read_command_line(kRunBenchProgram, command_options,
                                                             std::vector<std::string_view>(argv + 1, argv + argc));
  if (line.reading != pavu::cli::Reading::run)
    return pavu::cli::answer(kRunBenchProgram, line.reading, line.message, std::cout, std::cerr);
  pavu::start_interrupt_cleanup();

  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string pavu_run = (self.parent_path() / "pavu-run").string();
  if (!fs::exists(pavu_run)) fail(pavu_run + ": not found (it is built beside this program)");

  const fs::path root = pavu::bench::scratch_folder("pavu-run-bench");
  const fs::path data = root / "data";

  pavu::sample::SampleOptions options;
  options.days = days;
  options.seed = 1996;
  options.runners = 16;
  options.reject_share = 0;
  const std::vector<std::string> codes = pavu::sample::write_meeting_days(options, data.string() + "/");
  std::vector<std::string> cat = {"cat"};
  std::uintmax_t bytes = 0;
  for (const std::string& code : codes)
    for (const std::string& name : {pavu::race_card_file_name(code), pavu::horse_record_file_name(code)}) {
      cat.push_back((data / name).string());
      bytes += fs::file_size(data / name);
    }
  std::printf("%zu meeting days of 12 races × 16 runners: %.1f MB of files (%.0f kB a day)\n", codes.size(),
              static_cast<double>(bytes) / 1e6, static_cast<double>(bytes) / 1e3 / static_cast<double>(codes.size()));
  std::printf("load average before: %s\n\n", load_average().c_str());

  // Each round: cat, then pavu-run into an output folder of its own, so that every run creates its files.
  std::vector<Measure> cats, runs;
  for (int round = 0; round < rounds; ++round) {
    cats.push_back(run_process(cat));
    const fs::path out = root / ("out-" + std::to_string(round));
    fs::create_directories(out);
    runs.push_back(run_process({pavu_run, "--all", "--seed", "1", "--data", data.string(), "--out", out.string()}));
    fs::remove_all(out);
  }
  const Measure c = median(cats), r = median(runs);
  const double per_day = 1e3 / static_cast<double>(codes.size());
  std::printf("%-28s %10s %12s %12s %12s %10s\n", "", "wall s", "CPU ms/day", "user ms/day", "sys ms/day", "peak kB");
  std::printf("%-28s %10.3f %12.3f %12.3f %12.3f %10ld\n", "cat of the files", c.wall, c.cpu * per_day,
              c.user * per_day, c.system * per_day, c.peak_kb);
  std::printf("%-28s %10.3f %12.3f %12.3f %12.3f %10ld\n", "pavu-run --all", r.wall, r.cpu * per_day,
              r.user * per_day, r.system * per_day, r.peak_kb);
  std::printf("pavu-run --all takes %.2f times the wall time of cat (middle of %d rounds)\n\n", r.wall / c.wall, rounds);

  // Memory with the rows written: it should not grow with the days.
  std::printf("with --csv and --json:\n%8s %10s %12s %10s\n", "days", "wall s", "CPU ms/day", "peak kB");
  for (std::size_t size : {codes.size() / 4, codes.size() / 2, codes.size()}) {
    const std::string folder = size == codes.size() ? data.string()
                                                    : first_days(data, codes, size, root / ("first-" + std::to_string(size)));
    const fs::path out = root / "rows-out";
    fs::create_directories(out);
    Measure m = run_process({pavu_run, "--all", "--seed", "1", "--data", folder, "--out", out.string(), "--csv",
                             (out / "rows.csv").string(), "--json", (out / "rows.json").string()});
    fs::remove_all(out);
    std::printf("%8zu %10.3f %12.3f %10ld\n", size, m.wall, m.cpu * 1e3 / static_cast<double>(size), m.peak_kb);
  }
  std::printf("\nload average after: %s\n", load_average().c_str());
  return pavu::bench::printed_status("pavu-run-bench");
}
