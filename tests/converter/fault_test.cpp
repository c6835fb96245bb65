// The converter under faults: archives cut short at every length or with a bit flipped in any byte, a
// working directory that takes no change at all (read-only) or only small files (nearly full), odd
// and the unpacking folder left by a killed run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "converter/archive_filing.h"
#include "converter/filing_report.h"
#include "converter/console_memory.h"
#include "converter/converter_flow.h"
#include "converter/unpack_folder.h"
#include "converter/work_folder.h"
#include "converter_fixtures.h"

#include "tests/support/seccomp_arch.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;
using test::copy_fixture;
using test::fixtures;
using test::names_in;
using test::read_file;
using pavu::test::TempFolder;
using test::write_file;

// --- Working directories that refuse writes. As root neither permission bits nor a read-only mount
// are at hand, so the refusal is made for one child process: a seccomp filter answers every call that
// would change a file system with EROFS, as a read-only mount does; a file-size limit cuts every file
// short at a few bytes, as a disk that is nearly full does.

using pavu::test::kAuditArch;

bool refuse_every_change() {
  if (kAuditArch == 0) return false;
  constexpr std::uint32_t kRefuse = SECCOMP_RET_ERRNO | EROFS;
  constexpr std::uint32_t kWriteFlags = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
  auto arg_low = [](int i) { return static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * i); };
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  // An open for writing is refused; an open for reading goes through.
  auto open_call = [&](std::uint32_t nr, int flags_arg) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 4));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, arg_low(flags_arg)));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kWriteFlags, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, kRefuse));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  };
  open_call(__NR_openat, 2);
#ifdef __NR_open
  open_call(__NR_open, 1);
#endif
  const std::vector<long> changes = {
      __NR_unlinkat, __NR_renameat2, __NR_mkdirat, __NR_linkat, __NR_symlinkat, __NR_truncate,
#ifdef __NR_renameat
      __NR_renameat,
#endif
#ifdef __NR_openat2
      __NR_openat2,
#endif
#ifdef __NR_open
      __NR_creat,   __NR_unlink,   __NR_rename,  __NR_mkdir,  __NR_rmdir,     __NR_link,     __NR_symlink,
#endif
  };
  for (long nr : changes) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, kRefuse));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) == 0;
}

// A filter that answers the given calls with `error` and lets every other call through.
bool refuse_calls(const std::vector<long>& calls, int error) {
  if (kAuditArch == 0) return false;
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (long nr : calls) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(nr), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<std::uint32_t>(error)));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) == 0;
}

// A filter that refuses (EPERM) every create that could follow a link or take a name that stands: an
// openat with O_CREAT but without both O_EXCL and O_NOFOLLOW.
bool refuse_loose_creates() {
  if (kAuditArch == 0) return false;
  constexpr std::uint32_t kBoth = O_EXCL | O_NOFOLLOW;
  std::vector<sock_filter> program = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(offsetof(seccomp_data, args) + 8 * 2)),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CREAT, 0, 3),
      BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kBoth),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kBoth, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) == 0;
}

bool limit_file_size(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  limit.rlim_cur = bytes;
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

// Runs body in a child process after `restrict` and gives back the text body returned; the parent
// sees the child's files on disk.
std::string in_child(const std::function<bool()>& restrict, const std::function<std::string()>& body) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) {
    ADD_FAILURE() << "no pipe";
    return {};
  }
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    if (!restrict()) ::_exit(3);
    std::string text;
    try {
      text = body();
    } catch (const std::exception& error) {
      text = std::string("exception: ") + error.what();
    }
    for (std::size_t done = 0; done < text.size();) {
      ssize_t n = ::write(pipe_ends[1], text.data() + done, text.size() - done);
      if (n <= 0) ::_exit(4);
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the restricted child ended with status " << status;
  return text;
}

const char* ending_name(Ending ending) {
  switch (ending) {
    case Ending::no_archive: return "no archive";
    case Ending::finished: return "finished";
    case Ending::goodbye: return "goodbye";
    case Ending::stopped: return "stopped";
    case Ending::busy: return "busy";
  }
  return "?";
}

// How a run of the converter ended, what row 1 showed then, rows 24 and 25 joined (a message with a
// long path runs on into row 25), then rows 2 to 23.
std::string ending_and_rows(Ending ending, const MemoryConsole& console) {
  std::string text = std::string(ending_name(ending)) + "\n" + console.row_utf8(1) + "\n" + console.row_utf8(24) +
                     console.row_utf8(25) + "\n";
  for (int row = 2; row <= 23; ++row) text += console.row_utf8(row) + "\n";
  return text;
}

TEST(ReadOnlyWorkingDirectory, EveryStepThatWritesStopsWithTheFileAndNothingClaimsSuccess) {
  if (kAuditArch == 0) GTEST_SKIP() << "no seccomp filter for this architecture";
  struct Case {
    const char* what;
    const char* done_log;  // left from an earlier run, or nullptr
    const char* batch_position;
    const char* answer;    // typed at the prompt, or nullptr when none is asked
    const char* said;      // a row that says what failed, with the system's reason
  } cases[] = {
      {"fresh start: the done-log cannot be made", nullptr, nullptr, nullptr,
       "ファイル tmp を使えません（Read-only file system）。"},
      {"a single choice cannot be unpacked", "0\r\n", nullptr, "1",
       "  作業用フォルダ .kalvo14-unpacking に展開できません（Read-only file system）。"},
      {"a batch cannot be started", "0\r\n", nullptr, "*", "ファイル ooo.tmp を使えません（Read-only file system）。"},
      {"a left-over batch cannot go on", "0\r\n1\r\n", "1\r\n", nullptr,
       "ファイル ooo.tmp を使えません（Read-only file system）。"},
      {"the end cannot delete the done-log", "0\r\n", nullptr, "", "ファイル tmp を消せません（Read-only file system）。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    for (const char* name : {"2405125.lzh", "9612155.LZH"}) copy_fixture(name, dir.path());
    if (c.done_log) write_file(dir / "tmp", c.done_log);
    if (c.batch_position) write_file(dir / "ooo.tmp", c.batch_position);
    const std::set<std::string> before = names_in(dir.path());

    const std::string seen = in_child(refuse_every_change, [&] {
      MemoryConsole console;
      if (c.answer) console.type_line(c.answer);
      Ending ending = run_converter(console, dir.path());
      return ending_and_rows(ending, console);
    });
    EXPECT_EQ(seen.substr(0, seen.find('\n')), "stopped") << seen;
    EXPECT_NE(seen.find("\n" + std::string(c.said) + "\n"), std::string::npos) << seen;
    EXPECT_EQ(names_in(dir.path()), before);
    if (c.done_log) {
      EXPECT_EQ(read_file(dir / "tmp"), c.done_log);
    }
  }
}

TEST(NearlyFullWorkingDirectory, DataFilesThatCannotBeWrittenAreReportedAsSuchAndTheOldPairStays) {
  TempFolder dir;
  copy_fixture("9612155.LZH", dir.path());
  write_file(dir / "R9612155.JRA", "old race cards");
  write_file(dir / "H9612155.JRA", "old horse records");
  const std::string seen = in_child([] { return limit_file_size(20); }, [&] {
    MemoryConsole console;
    FilingResult result = file_archive_shown(console, WorkFolder(dir.path()), "9612155.LZH");
    std::string text = result.filed ? "filed\n" : "not filed\n";
    for (int row = 6; row <= 11; ++row) text += console.row_utf8(row) + "\n";
    return text;
  });
  const std::string too_large = std::strerror(EFBIG);
  EXPECT_EQ(seen, "not filed\n"
                  "  JRA#DEN1.DAT                          66  書き込めません（" + too_large + "）\n"
                  "  JRA#UMAJ.DAT                          75  書き込めません（" + too_large + "）\n"
                  "書庫 9612155.LZH の出馬表と競走馬のファイルを登録できません:\n"
                  "  JRA#DEN1.DAT を書き込めません（" + too_large + "）。\n"
                  "  JRA#UMAJ.DAT を書き込めません（" + too_large + "）。\n"
                  "  R9612155.JRA と H9612155.JRA は元のままです。\n");
  EXPECT_EQ(read_file(dir / "R9612155.JRA"), "old race cards");
  EXPECT_EQ(read_file(dir / "H9612155.JRA"), "old horse records");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"9612155.LZH", "R9612155.JRA", "H9612155.JRA"}));
}

// A disk that fails to write out what it was given (EIO from fsync or syncfs) refuses the archive with
// the true reason; the old pair stays and nothing of the archive is left.
TEST(FailingDisk, WriteOutThatFailsRefusesTheArchiveAndKeepsTheOldPair) {
  if (kAuditArch == 0) GTEST_SKIP() << "no seccomp filter for this architecture";
  struct Case {
    const char* what;
    long call;
    const char* said;  // a row of the report
  } cases[] = {
      {"fsync", __NR_fsync, "  JRA#DEN1.DAT を書き込めません（Input/output error）。"},
      {"syncfs", __NR_syncfs, "  展開したファイルを書き出せません（Input/output error）。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    copy_fixture("2405125.lzh", dir.path());
    write_file(dir / "R2405125.JRA", "old race cards");
    write_file(dir / "H2405125.JRA", "old horse records");
    const std::string seen = in_child([&] { return refuse_calls({c.call}, EIO); }, [&] {
      MemoryConsole console;
      FilingResult result = file_archive_shown(console, WorkFolder(dir.path()), "2405125.lzh");
      std::string text = result.filed ? "filed\n" : "not filed\n";
      for (int row = 6; row <= kRows; ++row) text += console.row_utf8(row) + "\n";
      return text;
    });
    EXPECT_EQ(seen.substr(0, seen.find('\n')), "not filed") << seen;
    EXPECT_NE(seen.find("\n" + std::string(c.said) + "\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\n  R2405125.JRA と H2405125.JRA は元のままです。\n"), std::string::npos) << seen;
    EXPECT_EQ(read_file(dir / "R2405125.JRA"), "old race cards");
    EXPECT_EQ(read_file(dir / "H2405125.JRA"), "old horse records");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"2405125.lzh", "R2405125.JRA", "H2405125.JRA"}));
  }
}

// Every file the filing creates (the unpacked entries, the mark, the journal) is created exclusively and
// without following a link: with every other create refused, an archive still files whole.
TEST(Creates, EveryCreateOfAFilingIsExclusiveAndFollowsNoLink) {
  if (kAuditArch == 0) GTEST_SKIP() << "no seccomp filter for this architecture";
  TempFolder dir;
  copy_fixture("2405125.lzh", dir.path());
  write_file(dir / "R2405125.JRA", "old race cards");
  const std::string seen = in_child(refuse_loose_creates, [&] {
    MemoryConsole console;
    FilingResult result = file_archive_shown(console, WorkFolder(dir.path()), "2405125.lzh");
    std::string text = result.filed ? "filed\n" : "not filed\n";
    for (int row = 6; row <= kRows; ++row) text += console.row_utf8(row) + "\n";
    return text;
  });
  EXPECT_EQ(seen.substr(0, seen.find('\n')), "filed") << seen;
  EXPECT_EQ(read_file(dir / "R2405125.JRA"), read_file(fixtures() / "data/2405125/JRA#DEN1.DAT"));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"2405125.lzh", "R2405125.JRA", "H2405125.JRA", "readme.txt"}));
}

// A full disk at any step says so and names the file: the done-log that cannot be made, the unpacking
// folder, a data file. The disk is a small tmpfs of the test's own, filled up to the step's need.
TEST(FullDisk, EveryStepSaysTheDiskIsFullAndNamesTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  struct Case {
    const char* what;
    bool done_log;      // the done-log stands from an earlier run
    std::uintmax_t room;  // bytes left free
    const char* said;   // a row of the screen
  } cases[] = {
      {"the done-log cannot be made", false, 0,
       "ファイル tmp を使えません（ディスクがいっぱいです）。"},
      {"the unpacking folder cannot be marked", true, 0,
       "  作業用フォルダ .kalvo14-unpacking に展開できません（ディスクがいっぱいです）。"},
      {"the race cards find no room", true, 4096,
       "  JRA#DEN1.DAT を書き込めません（ディスクがいっぱいです）。\n  JRA#UMAJ.DAT は読んでいません（ディスクがいっぱいです）。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder base;
    const fs::path dir = base / "disk";
    fs::create_directory(dir);
    if (std::system(("mount -t tmpfs -o size=256k tmpfs " + dir.string()).c_str()) != 0)
      GTEST_SKIP() << "no tmpfs mount on this machine";
    copy_fixture("9612155.LZH", dir);
    write_file(dir / "R9612155.JRA", "old race cards");
    write_file(dir / "H9612155.JRA", "old horse records");
    if (c.done_log) write_file(dir / "tmp", "0 kalvo14\r\n");
    {
      // Filled to the last page, then the room given back.
      std::ofstream filler(dir / "filler", std::ios::binary);
      const std::string page(4096, 'x');
      while (filler.write(page.data(), static_cast<std::streamsize>(page.size())) && filler.flush()) {
      }
    }
    std::error_code error;
    fs::resize_file(dir / "filler", fs::file_size(dir / "filler") / 4096 * 4096 - c.room, error);
    MemoryConsole console;
    console.type_line("1");
    const Ending ending = run_converter(console, dir);
    std::string rows;
    for (int row = 1; row <= kRows; ++row) rows += console.row_utf8(row) + "\n";
    EXPECT_EQ(ending, Ending::stopped) << rows;
    EXPECT_NE(rows.find(std::string(c.said) + "\n"), std::string::npos) << rows;
    EXPECT_EQ(read_file(dir / "R9612155.JRA"), "old race cards");
    EXPECT_EQ(read_file(dir / "H9612155.JRA"), "old horse records");
    EXPECT_EQ(std::system(("umount " + dir.string()).c_str()), 0);
  }
}

// --- Damaged archives: every length an archive can be cut to, and a bit flipped in each of its bytes.
// Whatever the damage, the pair is filed with exactly the archive's data or not at all; the old pair
// stays otherwise; no temporary file, no data file under its stored name and nothing outside the
// working directory is left; and a pair not filed is explained on screen.

struct Damage {
  std::string archive;  // fixture name
  std::string bytes;    // the damaged content
  std::string label;
};

std::vector<Damage> every_cut_and_flipped_bit(const std::string& archive) {
  const std::string whole = read_file(fixtures() / archive);
  std::vector<Damage> damages;
  for (std::size_t length = 0; length < whole.size(); ++length)
    damages.push_back({archive, whole.substr(0, length), archive + " cut to " + std::to_string(length) + " bytes"});
  for (std::size_t at = 0; at < whole.size(); ++at) {
    // Each byte has one bit flipped, the bit moving along so that every bit of every field is hit
    // somewhere.
    const int bit = 1 << (at % 8);
    std::string flipped = whole;
    flipped[at] = static_cast<char>(flipped[at] ^ bit);
    damages.push_back({archive, flipped, archive + " byte " + std::to_string(at) + " ^ " + std::to_string(bit)});
  }
  return damages;
}

TEST(DamagedArchive, AnyCutOrFlippedBitFilesTheTrueDataOrNothing) {
  int filed = 0, refused = 0;
  for (const char* archive : {"9612155.LZH", "2405125.lzh", "2412010.lzh"}) {
    const std::string code = std::string(archive).substr(0, 7);
    const std::string cards = read_file(fixtures() / "data" / code / "JRA#DEN1.DAT");
    const std::string horses = read_file(fixtures() / "data" / code / "JRA#UMAJ.DAT");
    for (const Damage& damage : every_cut_and_flipped_bit(archive)) {
      SCOPED_TRACE(damage.label);
      TempFolder base;
      const fs::path work = base / "work";
      fs::create_directory(work);
      write_file(work / damage.archive, damage.bytes);
      write_file(work / ("R" + code + ".JRA"), "old race cards");
      write_file(work / ("H" + code + ".JRA"), "old horse records");
      MemoryConsole console;
      FilingResult result = file_archive_shown(console, WorkFolder(work), damage.archive);

      const std::string now_cards = read_file(work / ("R" + code + ".JRA"));
      const std::string now_horses = read_file(work / ("H" + code + ".JRA"));
      if (result.filed) {
        ++filed;
        EXPECT_TRUE(now_cards == cards && now_horses == horses);
      } else {
        ++refused;
        EXPECT_EQ(now_cards, "old race cards");
        EXPECT_EQ(now_horses, "old horse records");
        bool explained = false;
        for (int row = 6; row <= kRows; ++row)
          explained |= console.row_utf8(row).find("の出馬表と競走馬のファイルを登録できません") != std::string::npos;
        EXPECT_TRUE(explained);
      }
      for (const std::string& name : names_in(work)) {
        EXPECT_NE(name.rfind(".kalvo14-", 0), 0u) << name;
        EXPECT_NE(name, "JRA#DEN1.DAT");
        EXPECT_NE(name, "JRA#UMAJ.DAT");
      }
      EXPECT_EQ(names_in(base.path()), std::set<std::string>{"work"});
      if (::testing::Test::HasFailure()) return;  // one damage shown is enough
    }
  }
  // Both outcomes occur: some damage (a flipped time stamp, the end mark cut off) leaves the data whole.
  EXPECT_GT(filed, 0);
  EXPECT_GT(refused, 0);
}

// --- What a killed converter left: its unpacking folder is removed at the next start; a user's files
// that only look like the converter's, and a user's folder under the unpacking folder's name, stay.

// A folder the converter was killed making: empty, or with its mark file only partly written.
TEST(LeftoverUnpackingFolder, AHalfMadeOneIsTheConvertersAndIsRemovedWithANotice) {
  for (const char* mark : {"<none>", "", "kal", "kalvo14\n"}) {
    SCOPED_TRACE(mark);
    TempFolder dir;
    copy_fixture("9612155.LZH", dir.path());
    fs::create_directory(dir / kUnpackFolder);
    if (std::string(mark) != "<none>") write_file(dir / kUnpackFolder / "kalvo14-unpacking", mark);
    MemoryConsole console;
    std::string notice;
    console.when_waiting([&] { notice = console.row_utf8(24); });
    console.type_line("");
    EXPECT_EQ(run_converter(console, dir.path()), Ending::finished);
    EXPECT_EQ(notice, "前回は書庫の展開の途中で終わりました。登録してあったファイルは元のままです。");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"9612155.LZH"});
  }
}

TEST(LeftoverUnpackingFolder, TheConvertersOwnIsRemovedAndAUsersIsLeftAlone) {
  {
    TempFolder dir;
    copy_fixture("9612155.LZH", dir.path());
    {
      WorkFolder work(dir.path());
      UnpackFolder left(work);  // as a killed converter leaves it, with an entry half written
      std::string name;
      const int fd = left.create_entry(name);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::write(fd, "half", 4), 4);
      ::close(fd);
      std::error_code error;
      fs::copy(dir / kUnpackFolder, dir / "copy", fs::copy_options::recursive, error);
    }
    fs::rename(dir / "copy", dir / kUnpackFolder);
    for (const char* name : {".kalvo14-999999999-1", ".kalvo14-1-1"}) write_file(dir / name, "the user's");
    MemoryConsole console;
    console.type_line("1");
    console.press_other_key();
    EXPECT_EQ(run_converter(console, dir.path()), Ending::finished);
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"9612155.LZH", "R9612155.JRA", "H9612155.JRA",
                                                           ".kalvo14-999999999-1", ".kalvo14-1-1"}));
  }
  {
    TempFolder dir;
    copy_fixture("9612155.LZH", dir.path());
    fs::create_directory(dir / kUnpackFolder);
    write_file(dir / kUnpackFolder / "entry-1", "the user's own");
    MemoryConsole console;
    EXPECT_EQ(run_converter(console, dir.path()), Ending::stopped);
    EXPECT_NE((console.row_utf8(24) + console.row_utf8(25)).find("kalvo14 の作業用フォルダではありません"),
              std::string::npos);
    EXPECT_EQ(read_file(dir / kUnpackFolder / "entry-1"), "the user's own");
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"9612155.LZH", kUnpackFolder}));
  }
}

}  // namespace
}  // namespace kalvo
