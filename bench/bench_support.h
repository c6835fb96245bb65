// What the benchmarks share: their scratch folder, the CPU time and peak memory the kernel counts for a
// process, the machine's load (printed before and after the measurements, so that a figure taken on a
// busy machine shows as such) and the folder of a season's first days.
#pragma once

#include <sys/resource.h>

#include <cerrno>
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
