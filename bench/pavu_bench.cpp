// pavu-bench: how fast the predictor gets through typical meeting days (12 races of 16 runners) and
// what it costs beyond merely reading their files. Generates the days once into a temporary folder,
// predicts each of them once per repetition, and prints CPU per day, the ratio to reading and the peak
// memory of the process.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "common/command_line.h"
#include "common/interrupt_cleanup.h"
#include "common/data_file_names.h"
#include "common/meeting_code.h"
#include "common/text_file.h"
#include "predictor/race/prediction_frame.h"
#include "predictor/race/run_environment.h"
#include "predictor/scoring/prediction.h"
#include "tools/sample/sample_generator.h"

namespace {

namespace fs = std::filesystem;

// Meeting days generated and predicted per repetition; --days=N changes it (fewer for profiling).
int g_days = 1000;

long peak_memory_kb() { return pavu::bench::own_usage().peak_kb; }

struct BenchDays {
  fs::path folder;
  std::string data, out;                 // path prefixes
  std::vector<std::string> codes, day_texts;
  std::uintmax_t day_bytes = 0;          // size of one day's two files
};

BenchDays& bench_days() {
  static BenchDays days;
  return days;
}

void generate_days() {
  BenchDays& days = bench_days();
  days.folder = pavu::bench::scratch_folder("pavu-bench");
  days.data = (days.folder / "data").string() + "/";
  days.out = (days.folder / "out").string() + "/";
  fs::create_directories(days.folder / "out");
  pavu::sample::SampleOptions options;
  options.days = g_days;
  options.seed = 1996;
  options.runners = 16;
  options.reject_share = 0;
  auto start = std::chrono::steady_clock::now();
  days.codes = pavu::sample::write_meeting_days(options, days.data);
  for (const std::string& code : days.codes) days.day_texts.push_back(pavu::meeting_day_text(code));
  days.day_bytes = fs::file_size(days.data + pavu::race_card_file_name(days.codes[0])) +
                   fs::file_size(days.data + pavu::horse_record_file_name(days.codes[0]));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("generated %d meeting days of 12 races × 16 runners (%.0f KB each) in %.1f s\n", g_days,
              static_cast<double>(days.day_bytes) / 1024.0, seconds);
  std::printf("load average before: %s\n", pavu::bench::load_average().c_str());
}

// The whole run of one day, as the windows perform it; the days are taken in turn.
void BM_PredictMeetingDay(benchmark::State& state) {
  BenchDays& days = bench_days();
  std::size_t next = 0;
  const pavu::bench::Usage before = pavu::bench::own_usage();
  for (auto _ : state) {
    pavu::MemoryRunEnvironment env(days.data, days.out, days.day_texts[next++ % days.day_texts.size()]);
    pavu::run_prediction(env, 1u);
    benchmark::DoNotOptimize(env.report_text().data());
  }
  const pavu::bench::Usage after = pavu::bench::own_usage();
  double iterations = static_cast<double>(state.iterations());
  state.counters["days/s"] = benchmark::Counter(iterations, benchmark::Counter::kIsRate);
  state.counters["user_ms"] = (after.user - before.user) * 1e3 / iterations;
  state.counters["system_ms"] = (after.system - before.system) * 1e3 / iterations;
  state.counters["peak_kB"] = static_cast<double>(after.peak_kb);
}

// The run frame alone: race cards, selection, runner loading and time scores, without scoring or output.
class NoScoring : public pavu::RaceScoring {
 public:
  void start_run(const pavu::RunContext&) override {}
  void predict_race(const pavu::RunContext&, pavu::LoadedRace& race) override { benchmark::DoNotOptimize(race.runners.data()); }
};

void BM_RunFrameOnly(benchmark::State& state) {
  BenchDays& days = bench_days();
  std::size_t next = 0;
  NoScoring no_scoring;
  for (auto _ : state) {
    pavu::MemoryRunEnvironment env(days.data, days.out, days.day_texts[next++ % days.day_texts.size()]);
    pavu::run_prediction_frame(env, no_scoring);
  }
  state.counters["days/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Merely reading the day's two files into lines, as the run reads them: each file whole, with a view of
// each of its lines.
void BM_ReadMeetingDay(benchmark::State& state) {
  BenchDays& days = bench_days();
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& code = days.codes[next++ % days.codes.size()];
    const pavu::FileContent cards = pavu::read_file_content(days.data + pavu::race_card_file_name(code));
    const pavu::FileContent horses = pavu::read_file_content(days.data + pavu::horse_record_file_name(code));
    auto card_lines = pavu::line_views(cards.text());
    auto horse_lines = pavu::line_views(horses.text());
    benchmark::DoNotOptimize(card_lines.data());
    benchmark::DoNotOptimize(horse_lines.data());
  }
  state.counters["days/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}


// Keeps the fastest CPU time per iteration of every benchmark for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      double per_day = run.cpu_accumulated_time / static_cast<double>(run.iterations);
      std::string name = run.run_name.function_name;
      if (!best_.contains(name) || per_day < best_[name]) best_[name] = per_day;
    }
  }
  double best(const std::string& name) const {
    auto it = best_.find(name);
    return it == best_.end() ? 0.0 : it->second;
  }

 private:
  std::map<std::string, double> best_;
};

const pavu::cli::Program kBenchProgram = {
    .name = "pavu-bench",
    .synopsis = "pavu-bench [--days N] [--benchmark_OPTION]...",
    .description = "How fast the predictor gets through typical meeting days (12 races of 16 runners), against\n"
                   "merely reading their files, and the peak memory of the process.\n",
    .operands = {},
    .epilogue = "Options starting with --benchmark_ go to Google Benchmark (--benchmark_filter=REGEX, ...).\n",
    .passed_on_prefix = "--benchmark_",
};

}  // namespace

int main(int argc, char** argv) {
  // Ctrl-C or a closed pipe removes the generated days.
  pavu::start_interrupt_cleanup();
  const pavu::cli::Option options[] = {
      {"days", "N", "meeting days generated and predicted per repetition (default 1000)",
       pavu::cli::whole_number(g_days, 1, 1000000)},
  };
  pavu::cli::CommandLine line =
      pavu::cli::read_command_line(kBenchProgram, options, std::vector<std::string_view>(argv + 1, argv + argc));
  if (line.reading != pavu::cli::Reading::run)
    return pavu::cli::answer(kBenchProgram, line.reading, line.message, std::cout, std::cerr);
  std::vector<char*> args = {argv[0]};
  for (std::string& word : line.passed_on) args.push_back(word.data());
  argc = static_cast<int>(args.size());
  argv = args.data();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  long start_kb = peak_memory_kb();
  generate_days();
  long generated_kb = peak_memory_kb();

  // Every day is predicted once per repetition.
  for (auto [name, function] : {std::pair{"BM_ReadMeetingDay", &BM_ReadMeetingDay},
                                std::pair{"BM_RunFrameOnly", &BM_RunFrameOnly},
                                std::pair{"BM_PredictMeetingDay", &BM_PredictMeetingDay}})
    benchmark::RegisterBenchmark(name, function)->Iterations(g_days)->Repetitions(3)->Unit(benchmark::kMillisecond);

  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  double predict = reporter.best("BM_PredictMeetingDay"), frame = reporter.best("BM_RunFrameOnly"),
         read = reporter.best("BM_ReadMeetingDay");
  std::printf("\nper typical meeting day (best of the repetitions, CPU):\n");
  if (read > 0) std::printf("  reading the two files   %8.3f ms\n", read * 1e3);
  if (frame > 0) std::printf("  run frame, no scoring    %8.3f ms\n", frame * 1e3);
  if (predict > 0) std::printf("  whole prediction run     %8.3f ms  (%.0f days/s)\n", predict * 1e3, 1.0 / predict);
  if (predict > 0 && read > 0) std::printf("  prediction ÷ reading     %8.2f\n", predict / read);
  std::printf("peak memory: %ld kB at start, %ld kB after generating, %ld kB after the runs; one day's files %.0f kB\n",
              start_kb, generated_kb, peak_memory_kb(), static_cast<double>(bench_days().day_bytes) / 1024.0);
  std::printf("load average after: %s\n", pavu::bench::load_average().c_str());

  benchmark::Shutdown();
  return pavu::bench::printed_status("pavu-bench");
}
