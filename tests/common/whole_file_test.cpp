// Output files written whole or not at all, the leftovers of killed runs, and what an interrupt removes.
#include "common/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "common/interrupt_cleanup.h"
#include "common/text_file.h"
#include "tests/support/file_error.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace pavu {
namespace {

namespace fs = std::filesystem;

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The number of a process that has ended.
pid_t ended_process() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST(WholeFile, TheNamedFileIsEitherAsItWasOrComplete) {
  test::TempFolder folder;
  const fs::path rows = folder / "rows.csv";
  std::ofstream(rows) << "the user's rows";
  {
    WholeFile abandoned(rows.string());
    abandoned.write("half of the new rows");
    EXPECT_EQ(test::read_file(rows), "the user's rows");
    EXPECT_EQ(names_in(folder.path()).size(), 2u) << "the partial file stands beside the named one";
  }
  EXPECT_EQ(test::read_file(rows), "the user's rows") << "abandoned: nothing changes, nothing is left";
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"rows.csv"});

  WholeFile complete(rows.string());
  const std::string partial = complete.partial_path();
  EXPECT_EQ(partial, rows.string() + "." + std::to_string(::getpid()) + ".pavu-part");
  complete.write("new ");
  complete.write("rows");
  EXPECT_EQ(test::read_file(rows), "the user's rows") << "nothing changes before the commit";
  complete.commit();
  EXPECT_EQ(test::read_file(rows), "new rows");
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"rows.csv"});

  write_whole_file((folder / "new.svg").string(), "<svg/>");
  EXPECT_EQ(test::read_file(folder / "new.svg"), "<svg/>");

  // The file replaced keeps its permissions.
  fs::permissions(rows, fs::perms::owner_read | fs::perms::owner_write);
  write_whole_file(rows.string(), "private rows");
  EXPECT_EQ(fs::status(rows).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// What stands at the name and is no regular file is refused at once, named, and left as it is; nothing
// is created beside it.
TEST(WholeFile, RefusesANameThatIsNoRegularFile) {
  test::TempFolder folder;
  std::ofstream(folder / "mine.txt") << "the user's own text";
  struct Case {
    const char* what;
    void (*make)(const fs::path& at, const fs::path& folder);
    std::string_view failure;
  } cases[] = {
      {"a folder", [](const fs::path& at, const fs::path&) { fs::create_directories(at / "inside"); }, std::string_view("Is a directory")},
      {"a link to a file", [](const fs::path& at, const fs::path& f) { fs::create_symlink(f / "mine.txt", at); }, kLinkNotFollowed},
      {"a dangling link", [](const fs::path& at, const fs::path& f) { fs::create_symlink(f / "not-there", at); }, kLinkNotFollowed},
      {"a pipe", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, kNotARegularFile},
      {"a socket", [](const fs::path& at, const fs::path&) {
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, at.c_str(), sizeof address.sun_path - 1);
         ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(s);
       }, kNotARegularFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path at = folder / "out.csv";
    fs::remove_all(at);
    c.make(at, folder.path());
    const auto before = fs::symlink_status(at).type();
    EXPECT_EQ(test::file_error_of([&] { WholeFile file(at.string()); }),
              (test::ThrownFileError{at.string(), std::string(c.failure)}));
    EXPECT_EQ(fs::symlink_status(at).type(), before);
    EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"mine.txt", "out.csv"}));
    EXPECT_EQ(test::read_file(folder / "mine.txt"), "the user's own text");
  }
  EXPECT_EQ(test::file_error_of([&] { WholeFile file((folder / "missing" / "rows.csv").string()); }),
            (test::ThrownFileError{(folder / "missing" / "rows.csv").string(), "No such file or directory"}));
}

// A full disk part of the way, and a folder that takes the name while the file is written: the failure
// names the user's file, the named file is as it was and no partial file is left.
TEST(WholeFile, AFailedWriteOrRenameNamesTheUsersFileAndLeavesNothing) {
  test::TempFolder folder;
  const fs::path rows = folder / "rows.csv";
  std::ofstream(rows) << "the user's rows";
  {
    WholeFile file(rows.string());
    test::FileSizeLimit limit(10);
    EXPECT_EQ(test::file_error_of([&] { file.write(std::string(40, 'x')); }),
              (test::ThrownFileError{rows.string(), "File too large"}));
  }
  EXPECT_EQ(test::read_file(rows), "the user's rows");
  EXPECT_EQ(names_in(folder.path()), std::set<std::string>{"rows.csv"});

  const fs::path chart = folder / "chart.svg";
  {
    WholeFile file(chart.string());
    file.write("<svg/>");
    fs::create_directories(chart / "the user's");
    EXPECT_EQ(test::file_error_of([&] { file.commit(); }), (test::ThrownFileError{chart.string(), std::string("Is a directory")}));
  }
  EXPECT_TRUE(fs::is_directory(chart / "the user's"));
  EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"chart.svg", "rows.csv"}));
}

// A killed run's partial file is removed by the next run that writes into its folder, and only that: a
// partial file that a live run holds (locked, or its process running) and a name of another form stay.
TEST(WholeFile, RemovesOnlyTheLeftoversThatNoRunHolds) {
  test::TempFolder folder;
  const std::string dead = std::to_string(ended_process());
  const std::string live = std::to_string(::getppid());
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"rows.csv." + dead + ".pavu-part", true},
      {"rows.csv." + dead + "-3.pavu-part", true},
      {"rows.csv." + live + ".pavu-part", false},       // its process is running
      {"rows.csv." + dead + ".tmp", false},
      {"rows.csv." + dead + "x.pavu-part", false},
      {"rows.csv.pavu-part", false},
      {"other.csv." + dead + ".pavu-part", true},
      {"." + dead + ".pavu-part", false},
      {"rows.csv." + dead + "-.pavu-part", false},
  };
  for (const Case& c : cases) std::ofstream(folder / c.name) << "left";
  // A partial file of an ended process, held by a live run's lock.
  const std::string held = "rows.csv." + std::to_string(ended_process()) + ".pavu-part";
  std::ofstream(folder / held) << "held";
  const int holder = ::open((folder / held).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  // A folder with a leftover's name is no file of ours.
  const std::string folder_name = "rows.csv." + dead + "-4.pavu-part";
  fs::create_directories(folder / folder_name);
  // The lock is taken by another process: flock locks of one process's descriptors would not stop it.
  const pid_t locker = fork();
  if (locker == 0) {
    WholeFile file((folder / "rows.csv").string());
    file.write("new rows");
    file.commit();
    _exit(test::read_file(folder / "rows.csv") == "new rows" ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(locker, &status, 0), locker);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(holder);

  const std::set<std::string> left = names_in(folder.path());
  for (const Case& c : cases) EXPECT_EQ(left.count(c.name), c.removed ? 0u : 1u) << c.name;
  EXPECT_EQ(left.count(held), 1u);
  EXPECT_EQ(left.count(folder_name), 1u);
  EXPECT_EQ(left.count("rows.csv"), 1u);

  // Once nothing holds it, the next clearing of the folder removes it.
  remove_leftover_partial_files((folder / "rows.csv").string());
  EXPECT_EQ(names_in(folder.path()).count(held), 0u);
}

// A child process that registers a folder and a file, then is ended by Ctrl-C or by writing to a
// closed pipe: both are gone, and the child ended by that signal.
TEST(InterruptCleanup, CtrlCAndAClosedPipeRemoveWhatWasRegistered) {
  for (int signal_number : {SIGINT, SIGTERM, SIGPIPE}) {
    SCOPED_TRACE(signal_number);
    test::TempFolder folder;
    const fs::path generated = folder / "generated", temporary = folder / "rows.csv.tmp", kept = folder / "kept";
    fs::create_directories(generated / "days");
    std::ofstream(generated / "days" / "R9612155.JRA") << "cards";
    std::ofstream(temporary) << "half";
    fs::create_directories(kept);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      start_interrupt_cleanup();
      remove_on_interrupt(generated);
      remove_on_interrupt(temporary);
      remove_on_interrupt(kept);
      keep_on_interrupt(kept);
      if (signal_number == SIGPIPE) {
        int ends[2];
        if (pipe(ends) != 0) _exit(3);
        close(ends[0]);
        for (int i = 0; i < 100; ++i) {
          if (write(ends[1], "x", 1) < 0) sleep(1);
        }
      } else {
        kill(getpid(), signal_number);
      }
      sleep(10);
      _exit(4);  // not ended by the signal
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal_number);
    // The helper removes them just after the child has ended.
    for (int wait = 0; wait < 500 && (fs::exists(generated) || fs::exists(temporary)); ++wait) usleep(10000);
    EXPECT_FALSE(fs::exists(generated));
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_TRUE(fs::exists(kept));
  }
}

// The process goes on working for a moment after the signal, while the cleaner makes its helper: a file
// that a thread makes and registers in that moment must not be written into unknown to the cleaner.
// Writers make file after file, registering each before writing into it, until the process ends:
// none is left with anything in it.
TEST(InterruptCleanup, NothingRegisteredAfterTheSignalIsWrittenInto) {
  // The moment is short: three tries, so that a fault is seldom missed.
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    test::TempFolder folder;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      start_interrupt_cleanup();
      // Memory in use, in small pages, makes the cleaner's fork take as long as it does in a real run.
      const std::size_t held_size = std::size_t{128} << 20;
      void* held = ::mmap(nullptr, held_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (held == MAP_FAILED) _exit(3);
      ::madvise(held, held_size, MADV_NOHUGEPAGE);
      std::memset(held, 'x', held_size);
      // Eight writers, so that something is being registered at that moment.
      std::vector<std::thread> writers;
      for (int w = 0; w < 8; ++w)
        writers.emplace_back([&folder, w] {
          for (int i = 0;; ++i) {
            const fs::path name = folder / ("S" + std::to_string(w) + "-" + std::to_string(i) + ".SHO");
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
            if (fd < 0) _exit(3);
            remove_on_interrupt(name);
            if (::write(fd, "block", 5) != 5) _exit(3);
            ::close(fd);
          }
        });
      usleep(20000);
      kill(getpid(), SIGTERM);
      for (std::thread& writer : writers) writer.join();
      _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    auto written = [&folder] {
      std::vector<std::string> names;
      // The helper may be removing them meanwhile.
      for (const auto& entry : fs::directory_iterator(folder.path())) {
        std::error_code gone;
        if (fs::file_size(entry.path(), gone) > 0 && !gone) names.push_back(entry.path().filename().string());
      }
      return names;
    };
    for (int wait = 0; wait < 300 && !written().empty(); ++wait) usleep(10000);
    const std::vector<std::string> left = written();
    EXPECT_TRUE(left.empty()) << left.size() << " files written after the signal were left, such as " << left.front();
    // The helper may still be removing files that were registered before anything went into them.
    std::error_code busy;
    for (int wait = 0; wait < 300 && (fs::remove_all(folder.path(), busy), busy); ++wait) usleep(10000);
  }
}

}  // namespace
}  // namespace pavu
