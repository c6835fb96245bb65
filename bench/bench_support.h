// What the benchmarks share: their scratch folder, the CPU time and peak memory the kernel counts for a
// process, the machine's load (printed before and after the measurements, so that a figure taken on a
// busy machine shows as such) and the folder of a season's first days.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/data_file_names.h"
#include "common/interrupt_cleanup.h"
#include "tests/support/temp_folder.h"

namespace pavu::bench {

// The exit status of a benchmark that has printed its figures: 0, or 1 with one message on standard
// error when standard output lost any of them (a full disk, a failing device). A closed pipe ends the
// program by SIGPIPE before this.
inline int printed_status(std::string_view program) {
  std::cout.flush();
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int reason = errno;
  if (flushed && !std::ferror(stdout) && std::cout) return 0;
  std::fprintf(stderr, "%.*s: standard output: %s\n", static_cast<int>(program.size()), program.data(),
               !flushed && reason != 0 ? std::strerror(reason) : "the figures could not be written");
  return 1;
}

namespace detail {
inline std::optional<test::TempFolder>& process_folder() {
  static std::optional<test::TempFolder> folder;
  return folder;
}
}  // namespace detail

// The benchmark's folder for what it generates, `program`-XXXXXX under the system's temporary directory,
// made at the first call: removed when the program returns from main or calls std::exit, and when it is
// interrupted (after start_interrupt_cleanup). A forked child that ends by _exit leaves it alone. Ends
// the program with a message when the folder cannot be made.
inline const std::filesystem::path& scratch_folder(std::string_view program) {
  std::optional<test::TempFolder>& folder = detail::process_folder();
  if (!folder) {
    try {
      folder.emplace(program);
    } catch (const std::system_error& error) {
      std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), error.what());
      std::exit(1);
    }
    remove_on_interrupt(folder->path());
  }
  return folder->path();
}

// Leaves the scratch folder in place when the program ends (a --keep option).
inline void keep_scratch_folder() {
  if (std::optional<test::TempFolder>& folder = detail::process_folder()) {
    folder->keep();
    keep_on_interrupt(folder->path());
  }
}

// CPU seconds in user and system mode and the peak resident memory of a process, as the kernel counts
// them: the system part is mostly the kernel's file work.
struct Usage {
  double user = 0, system = 0;
  long peak_kb = 0;
  double cpu() const { return user + system; }
};

inline Usage usage_of(const rusage& usage) {
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return {seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_maxrss};
}

// This process so far.
inline Usage own_usage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage_of(usage);
}

// What one run of a measured command cost: its wall time, and the CPU time and peak resident memory
// the kernel reports when it ends.
struct Measure {
  double wall = 0, cpu = 0, user = 0, system = 0;
  long peak_kb = 0;
};

// Runs a command (words[0] looked up on PATH) as a process of its own with standard output into
// /dev/null, and measures it. A command that cannot be started or fails ends the benchmark with one
// message under its own name: a figure of a failed run would mean nothing.
inline Measure run_process(std::string_view bench, const std::vector<std::string>& words) {
  auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(bench.size()), bench.data(), what.c_str());
    std::exit(1);
  };
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) fail("fork failed");
  if (child == 0) {
    restore_signals_in_child();
    const int null = ::open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) < 0) fail("wait failed");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(words[0] + " failed");
  Measure m;
  m.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const Usage used = usage_of(usage);
  m.user = used.user;
  m.system = used.system;
  m.cpu = used.cpu();
  m.peak_kb = used.peak_kb;
  return m;
}

// The load of the machine as the kernel counts it: runnable processes over 1, 5 and 15 minutes.
inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// The benches measure runs over the first days of what they generated: a folder `into` holding the first
// `days` meeting days of `data` (in the order of `codes`) as links to their race-card and horse-record
// files, so that nothing is copied; returned as a data-folder text ending in "/".
inline std::string first_days(const std::filesystem::path& data, const std::vector<std::string>& codes,
                              std::size_t days, const std::filesystem::path& into) {
  std::filesystem::create_directories(into);
  for (std::size_t d = 0; d < days && d < codes.size(); ++d)
    for (const std::string& name : {race_card_file_name(codes[d]), horse_record_file_name(codes[d])})
      std::filesystem::create_symlink(data / name, into / name);
  return into.string() + "/";
}

}  // namespace pavu::bench
