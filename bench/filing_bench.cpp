// kalvo-filing-bench: what filing an archive of many entries costs in a real terminal. kalvo14 runs in a
// pseudo-terminal of 80 x 24 (its output read as a terminal would) and files, as a batch, an archive of
// N small stored entries beside the pair; measured against the floor of the same run: writing the same
// number of files of the same size into a folder, renaming each into the working directory and writing
// them out, which is the file work no filing can skip.
//
//   kalvo-filing-bench [--entries N]...     (default: 10,000 and 100,000)
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "converter/lzh_reader.h"

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "kalvo-filing-bench: %s\n", what.c_str());
  std::exit(1);
}

std::string little(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// An entry stored without compression under a level-0 header.
std::string stored_entry(const std::string& name, const std::string& data) {
  const std::uint16_t crc = kalvo::update_crc16(0, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  const std::string body = "-lh0-" + little(data.size(), 4) + little(data.size(), 4) + little(0x5A8C6000, 4) +
                           std::string("\x20\x00", 2) + static_cast<char>(name.size()) + name + little(crc, 2);
  unsigned sum = 0;
  for (char c : body) sum += static_cast<unsigned char>(c);
  return static_cast<char>(body.size()) + std::string(1, static_cast<char>(sum & 0xFF)) + body + data;
}

constexpr const char* kSmall = "x\r\n";

void write_archive(const fs::path& path, std::size_t entries) {
  std::ofstream out(path, std::ios::binary);
  out << stored_entry("JRA#DEN1.DAT", "9612155 01R cards\r\n") << stored_entry("JRA#UMAJ.DAT", "9612155 01 horse\r\n");
  char name[32];
  for (std::size_t i = 2; i < entries; ++i) {
    std::snprintf(name, sizeof name, "f%06zu.txt", i);
    out << stored_entry(name, kSmall);
  }
  out << '\0';
  if (!out) fail("cannot write " + path.string());
}

struct Measure {
  double wall = 0, cpu = 0;
};

// kalvo14 filing the archive in `dir` as a batch, in a pseudo-terminal whose output is read all along.
Measure run_kalvo14(const std::string& program, const fs::path& dir) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) fail("forkpty failed");
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::setenv("TERM", "xterm", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::execl(program.c_str(), "kalvo14", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (::write(master, "*\r", 2) != 2) fail("cannot type into the terminal");
  std::thread reader([master] {
    char buffer[65536];
    while (::read(master, buffer, sizeof buffer) > 0) {
    }
  });
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const auto end = std::chrono::steady_clock::now();
  ::close(master);
  reader.join();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail("kalvo14 did not file the archive");
  const pavu::bench::Usage used = pavu::bench::usage_of(usage);
  return {std::chrono::duration<double>(end - start).count(), used.cpu()};
}

// The floor: the same number of files written into a folder and each renamed into `dir`.
Measure floor_of(const fs::path& dir, std::size_t entries) {
  const fs::path aside = dir / "aside";
  fs::create_directory(aside);
  const pavu::bench::Usage before = pavu::bench::own_usage();
  const auto start = std::chrono::steady_clock::now();
  const int from = ::open(aside.c_str(), O_RDONLY | O_DIRECTORY), to = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (from < 0 || to < 0) fail("cannot open " + dir.string());
  char name[32];
  for (std::size_t i = 0; i < entries; ++i) {
    std::snprintf(name, sizeof name, "f%06zu.txt", i);
    const int fd = ::openat(from, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, kSmall, 3) != 3 || ::close(fd) != 0 || ::renameat(from, name, to, name) != 0)
      fail("cannot write " + std::string(name));
  }
  ::close(from);
  ::close(to);
  // Written out once, as kalvo14 writes out its entries.
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (folder < 0 || ::syncfs(folder) != 0) fail("cannot write out " + dir.string());
  ::close(folder);
  const auto end = std::chrono::steady_clock::now();
  const pavu::bench::Usage after = pavu::bench::own_usage();
  return {std::chrono::duration<double>(end - start).count(), after.cpu() - before.cpu()};
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::size_t> counts;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--entries" && i + 1 < argc) {
      counts.push_back(std::strtoull(argv[++i], nullptr, 10));
    } else {
      std::fprintf(stderr, "usage: kalvo-filing-bench [--entries N]...\n");
      return 2;
    }
  }
  if (counts.empty()) counts = {10000, 100000};
  const fs::path self = fs::read_symlink("/proc/self/exe");
  const std::string kalvo14 = (self.parent_path() / "kalvo14").string();
  const fs::path& scratch = pavu::bench::scratch_folder("kalvo-filing-bench");
  std::cout << "load average before: " << pavu::bench::load_average() << "\n";
  for (std::size_t entries : counts) {
    const fs::path work = scratch / ("filing-" + std::to_string(entries));
    const fs::path floor_dir = scratch / ("floor-" + std::to_string(entries));
    fs::create_directories(work);
    fs::create_directories(floor_dir);
    write_archive(work / "9612155.LZH", entries);
    const Measure filing = run_kalvo14(kalvo14, work);
    const Measure floor = floor_of(floor_dir, entries);
    std::printf("%7zu entries: kalvo14 %.2f s (CPU %.2f s), floor %.2f s (CPU %.2f s), ratio %.1f\n", entries,
                filing.wall, filing.cpu, floor.wall, floor.cpu, filing.wall / floor.wall);
    fs::remove_all(work);
    fs::remove_all(floor_dir);
  }
  std::cout << "load average after: " << pavu::bench::load_average() << "\n";
  return pavu::bench::printed_status("kalvo-filing-bench");
}
