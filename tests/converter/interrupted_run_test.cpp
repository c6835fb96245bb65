// The real kalvo14, in a terminal of its own (a pseudo-terminal of 80 × 25), killed while it unpacks a
// large race-card file: nothing half-written stands under a filed name, the old pair of the day is
// untouched, and the next start carries on as after any interrupted run.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/sjis.h"
#include "converter/console_memory.h"
#include "converter/converter_flow.h"
#include "converter/lzh_reader.h"
#include "converter/unpack_folder.h"
#include "converter/work_folder.h"
#include "converter_fixtures.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::copy_fixture;
using test::names_in;
using test::read_file;
using pavu::test::TempFolder;
using test::write_file;

constexpr std::string_view kTemporaryPrefix = ".kalvo14-";

// An LZH entry stored without compression (-lh0-) under a level-0 header.
std::string stored_entry(const std::string& name, const std::string& data) {
  auto little = [](std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
  };
  const std::uint16_t crc =
      update_crc16(0, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  std::string body = "-lh0-" + little(data.size(), 4) + little(data.size(), 4) + little(0x5A8C6000, 4) +
                     std::string("\x20\x00", 2) + static_cast<char>(name.size()) + name + little(crc, 2);
  unsigned sum = 0;
  for (char c : body) sum += static_cast<unsigned char>(c);
  return static_cast<char>(body.size()) + std::string(1, static_cast<char>(sum & 0xFF)) + body + data;
}

// kalvo14 running in a pseudo-terminal, its output drained as it comes so that it never blocks.
class Kalvo14 {
 public:
  // ignore_hangup: started as under nohup, SIGHUP ignored; environment: set for it besides.
  explicit Kalvo14(const fs::path& dir, bool ignore_hangup = false,
                   const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      if (ignore_hangup) std::signal(SIGHUP, SIG_IGN);
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      ::setenv("TERM", "xterm", 1);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      const std::string program = std::string(PAVU_BIN_DIR) + "/kalvo14";
      ::execl(program.c_str(), "kalvo14", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    reader_ = std::thread([this] {
      char buffer[4096];
      // Polls, so that the terminal can be closed while nothing comes (a read still waiting would keep
      // it open).
      for (;;) {
        pollfd master{master_, POLLIN, 0};
        if (::poll(&master, 1, 20) == 0) {
          if (stop_reading_) break;
          continue;
        }
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        std::lock_guard<std::mutex> lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(n));
      }
    });
  }
  ~Kalvo14() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    stop_reading_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) ::close(master_);
  }
  Kalvo14(const Kalvo14&) = delete;
  Kalvo14& operator=(const Kalvo14&) = delete;

  bool started() const { return pid_ > 0; }
  bool wait_for_output(const std::string& text) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (output_.find(text) != std::string::npos) return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  void type(const std::string& keys) const { EXPECT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }
  void stop() const { ::kill(pid_, SIGSTOP); }
  // Closes the terminal, as closing its window does, and waits up to ten seconds for the program to end;
  // its exit status, or nullopt when it did not end.
  std::optional<int> close_terminal() {
    stop_reading_ = true;
    if (reader_.joinable()) reader_.join();
    ::close(master_);
    master_ = -1;
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }
  // Waits up to ten seconds for the program to end: its exit status (128 + the signal when one ended
  // it), or nullopt.
  std::optional<int> wait_end() {
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(5ms);
    }
    return std::nullopt;
  }
  // SIGKILL; true when the program died of it.
  bool kill() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ended_ = true;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  bool ended_ = false;
  std::atomic<bool> stop_reading_{false};
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
};

// Waits until the first entry being unpacked in dir has been written to; its path, or nullopt after ten
// seconds.
std::optional<fs::path> first_write_to_temporary(const fs::path& dir) {
  const fs::path entry = dir / kUnpackFolder / "entry-1";
  for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
    std::error_code error;
    if (fs::file_size(entry, error) > 0 && !error) return entry;
    std::this_thread::sleep_for(100us);
  }
  return std::nullopt;
}

TEST(InterruptedRun, KilledWhileUnpackingLeavesNoHalfFileAndTheNextStartOffersItAgain) {
  struct Case {
    const char* answer;
    bool batch;
  } cases[] = {{"*", true}, {"1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("answer ") + c.answer);
    TempFolder dir;
    // Archive 1 (of 1995, so first in date order) holds race cards of 60 MB (as much as the converter
    // takes), so that it is surely still being unpacked when it is killed; archive 2 is a small real one.
    std::string cards;
    const std::string line = "9507015 01R 芝1200 出馬表の見本 大きな書庫のための行を繰り返します\r\n";
    while (cards.size() + line.size() <= (60u << 20)) cards += line;
    write_file(dir / "9507015.lzh", stored_entry("JRA#DEN1.DAT", cards) +
                                        stored_entry("JRA#UMAJ.DAT", "9507015 01 ミホンホース\r\n") + '\0');
    copy_fixture("9612155.LZH", dir.path());
    write_file(dir / "R9507015.JRA", "old race cards");
    write_file(dir / "H9507015.JRA", "old horse records");

    {
      Kalvo14 kalvo(dir.path());
      ASSERT_TRUE(kalvo.started());
      ASSERT_TRUE(kalvo.wait_for_output("KALVO Ver1.4"));
      kalvo.type(std::string(c.answer) + "\r");
      std::optional<fs::path> temporary = first_write_to_temporary(dir.path());
      ASSERT_TRUE(temporary) << "kalvo14 never started unpacking";
      kalvo.stop();
      // Stopped part of the way through the race cards.
      const std::uintmax_t written = fs::file_size(*temporary);
      EXPECT_GT(written, 0u);
      EXPECT_LT(written, cards.size());
      ASSERT_TRUE(kalvo.kill());
    }

    // Only whole files under filed names: the old pair, and the half-written entry in the unpacking
    // folder.
    EXPECT_EQ(read_file(dir / "R9507015.JRA"), "old race cards");
    EXPECT_EQ(read_file(dir / "H9507015.JRA"), "old horse records");
    std::set<std::string> names = names_in(dir.path());
    int temporaries = 0;
    for (const std::string& name : names) temporaries += name.starts_with(kTemporaryPrefix) ? 1 : 0;
    EXPECT_EQ(temporaries, 1);
    EXPECT_FALSE(names.count("JRA#DEN1.DAT"));
    EXPECT_EQ(read_file(dir / "tmp"), "0 kalvo14\r\n");  // nothing was filed, so nothing is marked
    EXPECT_EQ(fs::exists(dir / "ooo.tmp"), c.batch);

    // The next start: the killed archive is not done; a batch goes on by itself with it and then archive
    // 2, a single choice asks again. The leftover is gone once it starts.
    MemoryConsole console;
    bool seen_prompt = false;
    console.when_waiting([&] {
      seen_prompt = true;
      EXPECT_EQ(console.row_utf8(2), "  0  /  2");
      EXPECT_EQ(console.row_utf8(8).find("完了"), std::string::npos) << console.row_utf8(8);
      for (const std::string& name : names_in(dir.path())) EXPECT_FALSE(name.starts_with(kTemporaryPrefix)) << name;
    });
    if (!c.batch) console.type_line("");
    const Ending ending = run_converter(console, dir.path());
    EXPECT_EQ(seen_prompt, !c.batch);
    EXPECT_EQ(ending, Ending::finished);
    EXPECT_EQ(fs::exists(dir / "R9612155.JRA"), c.batch);
    EXPECT_EQ(read_file(dir / "R9507015.JRA") == cards, c.batch);
    EXPECT_EQ(read_file(dir / "H9507015.JRA"), c.batch ? "9507015 01 ミホンホース\r\n" : "old horse records");
    std::set<std::string> expected = {"9507015.lzh", "9612155.LZH", "R9507015.JRA", "H9507015.JRA"};
    if (c.batch) expected.insert({"R9612155.JRA", "H9612155.JRA"});
    EXPECT_EQ(names_in(dir.path()), expected);
  }
}

// A closed terminal ends the converter even when SIGHUP is ignored, at the prompt and at the key wait
// after a filing; the state files stay as they stood, so the next start shows what was filed.
TEST(InterruptedRun, ClosedTerminalEndsTheConverterEvenUnderNohup) {
  struct Case {
    const char* keys;    // typed before the terminal is closed
    const char* waiting; // what the screen shows then
    const char* done_log;
  } cases[] = {{"", "KALVO Ver1.4", "0 kalvo14\r\n"}, {"1\r", "ﾘﾀｰﾝ", "0 kalvo14\r\n1 9612155.LZH\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TempFolder dir;
    copy_fixture("9612155.LZH", dir.path());
    copy_fixture("2405125.lzh", dir.path());
    Kalvo14 kalvo(dir.path(), true);
    ASSERT_TRUE(kalvo.started());
    ASSERT_TRUE(kalvo.wait_for_output("KALVO Ver1.4"));
    kalvo.type(c.keys);
    ASSERT_TRUE(kalvo.wait_for_output(c.waiting));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(kalvo.close_terminal(), std::optional<int>(1));
    EXPECT_EQ(read_file(dir / "tmp"), c.done_log);
  }
}

// Killed at every call that changes the working directory or writes it out, in turn, while it files a
// batch over an old pair: after the next start's recovery the pair is the whole old one or the whole new
// one and nothing of the converter's own is left, and a restart then files the archive.
// Every name in a folder with a regular file's bytes ("" for anything else).
std::map<std::string, std::string> contents_of(const fs::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& entry : fs::directory_iterator(dir))
    all[entry.path().filename().string()] = entry.is_regular_file() ? read_file(entry.path()) : "";
  return all;
}

// A working directory holding `archive` (under the name `name`) and an old pair of its day.
void set_up_day(const fs::path& dir, const std::string& name, const std::string& archive) {
  write_file(dir / name, archive);
  write_file(dir / ("R" + name.substr(0, 7) + ".JRA"), "old race cards");
  write_file(dir / ("H" + name.substr(0, 7) + ".JRA"), "old horse records");
}

// Files `archive` in a batch, killing kalvo14 at each of its calls of each kind in turn, under `base`.
// After each kill, what the next start does first (its recovery) must leave the old pair or the pair a
// run that is not killed files; a restart must then end where such a run ends. The count of kills is
// printed for each kind.
void kill_at_each_step(const fs::path& base, const std::string& name, const std::string& archive,
                       const std::vector<std::string>& calls) {
  const std::string cards_name = "R" + name.substr(0, 7) + ".JRA", horses_name = "H" + name.substr(0, 7) + ".JRA";
  std::map<std::string, std::string> whole;
  Ending whole_ending;
  {
    TempFolder dir("kalvo-crash", base);
    set_up_day(dir.path(), name, archive);
    MemoryConsole console;
    console.type_line("*");
    whole_ending = run_converter(console, dir.path());
    whole = contents_of(dir.path());
  }
  for (const std::string& call : calls) {
    int killed = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(call + " " + std::to_string(n));
      ASSERT_LT(n, 200) << "never got past the calls";
      TempFolder dir("kalvo-crash", base);
      set_up_day(dir.path(), name, archive);
      std::optional<int> status;
      {
        Kalvo14 kalvo(dir.path(), false,
                      {{"LD_PRELOAD", KILL_AT_CALL}, {"KALVO_KILL_CALL", call}, {"KALVO_KILL_AT", std::to_string(n)},
                       {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
        ASSERT_TRUE(kalvo.started());
        kalvo.type("*\r");
        status = kalvo.wait_end();
      }
      ASSERT_TRUE(status.has_value());
      {
        WorkFolder work(dir.path());  // what the next start does first
        work.remove_unfinished_write();
        EXPECT_NE(UnpackFolder::recover(work).kind, UnpackFolder::Leftover::Kind::not_ours);
      }
      const std::string r = read_file(dir / cards_name), h = read_file(dir / horses_name);
      const bool old_pair = r == "old race cards" && h == "old horse records";
      EXPECT_TRUE(old_pair || (r == whole[cards_name] && h == whole[horses_name])) << "a mixed pair";
      for (const std::string& left : names_in(dir.path())) EXPECT_FALSE(left.starts_with(kTemporaryPrefix)) << left;

      MemoryConsole console;
      console.type_line("*");
      EXPECT_EQ(run_converter(console, dir.path()), whole_ending);
      std::map<std::string, std::string> after = contents_of(dir.path());
      // A refused archive leaves the done-log for the next start; it is the same either way.
      EXPECT_EQ(after, whole);
      if (::testing::Test::HasFailure()) return;
      if (*status != 128 + SIGKILL) break;  // the n-th call never came: every one before it was tried
      ++killed;
    }
    std::printf("%s: kalvo14 killed at each of its %d calls of %s\n", name.c_str(), killed, call.c_str());
  }
}

const std::vector<std::string> kEveryCall = {"openat", "mkdirat", "fsync", "syncfs",
                                             "renameat", "renameat2", "linkat", "unlinkat"};

TEST(InterruptedRun, KilledAtAnyStepTheNextStartHasTheOldOrTheNewPairAndFilesIt) {
  TempFolder base;
  kill_at_each_step(base.path(), "2405125.lzh", read_file(test::fixtures() / "2405125.lzh"), kEveryCall);
}

// The same over every input of the unpacking fuzz corpus (sound, damaged and hostile archives), killed
// at each call that changes the working directory or writes it out. It takes a few minutes, so it runs
// when PAVU_CRASH_CORPUS is set (scripts or a developer), not in every test run.
TEST(InterruptedRun, OverTheFuzzCorpusAKillAtAnyStepKeepsTheOldOrTheNewPair) {
  if (!std::getenv("PAVU_CRASH_CORPUS")) GTEST_SKIP() << "set PAVU_CRASH_CORPUS=1 to run it";
  TempFolder base;
  for (const auto& input : fs::directory_iterator(fs::path(PAVU_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_unpack")) {
    SCOPED_TRACE(input.path().filename().string());
    kill_at_each_step(base.path(), "9612155.LZH", read_file(input.path()),
                      {"mkdirat", "fsync", "syncfs", "renameat", "renameat2", "linkat", "unlinkat"});
    if (::testing::Test::HasFailure()) return;
  }
}

// An exFAT file system of the test's own, through FUSE on a loop device (as a USB stick is mounted):
// no hard links, no exclusive rename. Needs root, /dev/fuse, losetup, mkfs.exfat and mount.exfat-fuse;
// ok() is false where the machine has not got them.
class ExfatMount {
 public:
  ExfatMount() {
    if (::geteuid() != 0 || !fs::exists("/dev/fuse")) return;
    const fs::path image = folder_ / "exfat.img";
    std::ofstream(image, std::ios::binary).close();
    fs::resize_file(image, 32u << 20);
    fs::create_directory(folder_ / "mnt");
    if (!run("mkfs.exfat " + image.string() + " >/dev/null 2>&1")) return;
    FILE* pipe = ::popen(("losetup -f --show " + image.string() + " 2>/dev/null").c_str(), "r");
    if (!pipe) return;
    char line[256] = {};
    if (std::fgets(line, sizeof line, pipe)) device_ = line;
    ::pclose(pipe);
    while (!device_.empty() && device_.back() == '\n') device_.pop_back();
    if (device_.empty()) return;
    mounted_ = run("mount.exfat-fuse " + device_ + " " + (folder_ / "mnt").string() + " >/dev/null 2>&1");
  }
  ~ExfatMount() {
    if (mounted_) run("umount " + (folder_ / "mnt").string());
    if (!device_.empty()) run("losetup -d " + device_);
  }
  ExfatMount(const ExfatMount&) = delete;
  ExfatMount& operator=(const ExfatMount&) = delete;

  bool ok() const { return mounted_; }
  fs::path path() const { return folder_ / "mnt"; }

 private:
  static bool run(const std::string& command) { return std::system(command.c_str()) == 0; }
  TempFolder folder_;
  std::string device_;
  bool mounted_ = false;
};

// The same on exFAT: moving the old pair aside and the other entries in works without links and
// without an exclusive rename; a kill at any step leaves the old pair or completes the new one.
TEST(InterruptedRun, OnExfatAKillAtAnyStepKeepsTheOldOrTheNewPair) {
  ExfatMount exfat;
  if (!exfat.ok()) GTEST_SKIP() << "no FUSE exFAT mount on this machine (needs root, exfat-fuse, exfatprogs)";
  kill_at_each_step(exfat.path(), "2405125.lzh", read_file(test::fixtures() / "2405125.lzh"), kEveryCall);
}

// A file system that cannot write a folder out answers its fsync with EINVAL or ENOTSUP: filing goes on.
// A disk that fails (EIO) refuses the archive before the working directory changes.
TEST(InterruptedRun, AFolderWriteOutThatIsNotSupportedIsNoFailureButEioIs) {
  struct Case {
    int error;
    bool filed;
  } cases[] = {{EINVAL, true}, {ENOTSUP, true}, {EIO, false}};
  const std::string cards = read_file(test::fixtures() / "data/2405125/JRA#DEN1.DAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.error));
    TempFolder dir;
    set_up_day(dir.path(), "2405125.lzh", read_file(test::fixtures() / "2405125.lzh"));
    std::optional<int> status;
    {
      Kalvo14 kalvo(dir.path(), false,
                    {{"LD_PRELOAD", KILL_AT_CALL}, {"KALVO_FOLDER_FSYNC_ERRNO", std::to_string(c.error)},
                     {"ASAN_OPTIONS", "verify_asan_link_order=0"}});
      ASSERT_TRUE(kalvo.started());
      kalvo.type("*\r");
      status = kalvo.wait_end();
    }
    EXPECT_EQ(status, std::optional<int>(c.filed ? 0 : 1));
    EXPECT_EQ(read_file(dir / "R2405125.JRA"), c.filed ? cards : "old race cards");
    EXPECT_EQ(read_file(dir / "H2405125.JRA") == "old horse records", !c.filed);
    EXPECT_EQ(fs::exists(dir / "readme.txt"), c.filed);
    for (const std::string& left : names_in(dir.path())) EXPECT_FALSE(left.starts_with(kTemporaryPrefix)) << left;
  }
}

}  // namespace
}  // namespace kalvo
