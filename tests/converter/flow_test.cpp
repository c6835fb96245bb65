// The converter's main flow on the in-memory console, over directories of real fixture archives:
// what the user sees at every wait, the state files, single choices, batches and both endings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "converter/console_memory.h"
#include "converter/converter_flow.h"
#include "converter/work_folder.h"
#include "converter_fixtures.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;
using test::copy_fixture;
using test::read_file;
using pavu::test::TempFolder;
using test::write_file;

// What the screen showed when the program started waiting for the keyboard.
struct Seen {
  std::vector<std::string> rows;  // rows[r] is row r (UTF-8, no trailing blanks)
  // Indexed as colours[row][column], both from 1 as on the console; index 0 is padding.
  std::vector<std::vector<int>> colours;
  int cursor_row = 0, cursor_column = 0;
  bool cursor_visible = false;
  int cursor_first_line = 0, cursor_last_line = 0;
  // Holds "(none)" when the file did not exist, so a missing log differs from an empty one.
  std::string done_log;  // the done-log as it stood
  bool batch_file = false;
  // Both indexes are unchecked: row 1 to kRows, column 1 to kColumns.
  int colour(int row, int column) const { return colours[row][column]; }
};

// A working directory with archives and a console that remembers every screen it waited on.
struct Converter {
  TempFolder dir;
  MemoryConsole console;
  std::vector<Seen> seen;

  Converter() {
    console.when_waiting([this] {
      Seen s;
      s.rows.push_back({});
      s.colours.push_back({});
      for (int r = 1; r <= kRows; ++r) {
        s.rows.push_back(console.row_utf8(r));
        std::vector<int> colours(kColumns + 1);
        for (int c = 1; c <= kColumns; ++c) colours[c] = console.cell(r, c).colour;
        s.colours.push_back(colours);
      }
      s.cursor_row = console.cursor_row();
      s.cursor_column = console.cursor_column();
      s.cursor_visible = console.cursor_visible();
      s.cursor_first_line = console.cursor_first_line();
      s.cursor_last_line = console.cursor_last_line();
      const bool log_file = fs::is_regular_file(fs::symlink_status(dir / "tmp")) && fs::file_size(dir / "tmp") < 4096;
      s.done_log = log_file ? read_file(dir / "tmp") : "(none)";
      s.batch_file = fs::exists(dir / "ooo.tmp");
      seen.push_back(std::move(s));
    });
  }

  // The three real archives of the single-choice and batch tests and a name that is not accepted.
  // In date order they list as 1 = 9612155.LZH (1996), 2 = 2405125.lzh, 3 = 2412010.lzh.
  void three_archives() {
    for (const char* name : {"9612155.LZH", "2405125.lzh", "2412010.lzh"}) copy_fixture(name, dir.path());
    // The list count stays at 3 with this file present, which shows that the extension alone does
    // not get a file listed.
    write_file(dir / "TEST.LZH", "not a race-data archive");
  }

  Ending run() { return run_converter(console, dir.path()); }
  // True only when both files of the pair are there; a lone R or H file counts as not filed.
  bool filed(const std::string& code) const {
    return fs::exists(dir / ("R" + code + ".JRA")) && fs::exists(dir / ("H" + code + ".JRA"));
  }
  // Counts the prompt in the log of printed texts, by its exact Shift-JIS bytes including the
  // closing blank. A change to the prompt's wording makes this 0 without any error.
  int prompts() const {
    int n = 0;
    for (const MemoryConsole::Printed& p : console.printed())
      if (p.sjis == pavu::sjis("  リネームするファイルの番号を入力してください ")) ++n;
    return n;
  }
};

// Gives the row from a 1-based column on, or an empty string when the row ends before it. It cuts
// by bytes of UTF-8, so the column is right only if all that stands to its left is ASCII, as the
// blanks before the prompt are. Column 0 must not be passed: column - 1 would wrap round and
// substr would throw.
std::string column_text(const std::string& row, std::size_t column) {
  return row.size() >= column ? row.substr(column - 1) : std::string();
}

TEST(FlowTest, NoArchiveRingsSevenTimesAndCreatesNoDoneLog) {
  Converter c;
  write_file(c.dir / "notes.txt", "x");
  EXPECT_EQ(c.run(), Ending::no_archive);
  // The message has to be the last thing printed, since only the last entry is looked at.
  const MemoryConsole::Printed& p = c.console.printed().back();
  EXPECT_EQ(p.sjis, pavu::sjis("出馬＋競走馬のファイルがありません"));
  EXPECT_EQ(p.row, 12);
  EXPECT_EQ(p.column, 23);
  EXPECT_EQ(p.colour, text_colour::red);
  EXPECT_EQ(c.console.bells(), 7);
  // A wait with a time limit is recorded with its length, a wait without one as nullopt. Here
  // there is one wait, of a second, and no key is needed to end the program.
  EXPECT_EQ(c.console.waits(), (std::vector<std::optional<std::chrono::milliseconds>>{std::chrono::seconds(1)}));
  // The message stays on the screen, so that it is still in the terminal after the end.
  EXPECT_EQ(c.console.row_utf8(12), std::string(22, ' ') + "出馬＋競走馬のファイルがありません");
  EXPECT_FALSE(fs::exists(c.dir / "tmp"));
}

TEST(FlowTest, NoAcceptedArchiveCountsZeroAndFinishes) {
  Converter c;
  // Each name breaks one part of the pattern year, month, day, one more digit: no digits at all,
  // month 13, month 00, day 32, and a letter within the day.
  for (const char* name : {"TEST.LZH", "2413015.lzh", "2400015.lzh", "2405325.lzh", "24051A5.lzh"})
    write_file(c.dir / name, "x");
  // Files with the archive extension are present, so this ends as finished and not as no_archive,
  // although none of them can be listed.
  EXPECT_EQ(c.run(), Ending::finished);
  bool counter = false;
  // Searches the texts printed during the run, not the final screen, so it does not matter what
  // the ending leaves on row 2.
  for (const MemoryConsole::Printed& p : c.console.printed())
    counter |= p.row == 2 && p.column == 2 && p.sjis == " 0  /  0 ";
  EXPECT_TRUE(counter);
  EXPECT_EQ(c.console.row_utf8(1), "おわり");
  EXPECT_FALSE(fs::exists(c.dir / "tmp"));
  EXPECT_EQ(c.prompts(), 0);
}

TEST(FlowTest, SingleChoiceShowsTheScreenFilesAndMarksDone) {
  Converter c;
  c.three_archives();
  c.console.type_line("2");
  c.console.press_other_key();  // the key for "[ ﾘﾀｰﾝ ]"
  c.console.type_line("");
  EXPECT_EQ(c.run(), Ending::finished);
  ASSERT_EQ(c.seen.size(), 3u);

  const Seen& first = c.seen[0];
  EXPECT_EQ(column_text(first.rows[1], 65), "KALVO Ver1.4");
  EXPECT_EQ(first.rows[2], "  0  /  3");
  EXPECT_EQ(column_text(first.rows[5], 16), "  リネームするファイルの番号を入力してください");
  EXPECT_EQ(first.rows[8], std::string(22, ' ') + "( 1) ９６年１２月１５日（東京）");
  EXPECT_EQ(first.rows[9], std::string(22, ' ') + "( 2) ２４年　５月１２日（東京）");
  EXPECT_EQ(first.rows[10], std::string(22, ' ') + "( 3) ２４年１２月　１日（小倉）");
  EXPECT_EQ(first.rows[11], "");
  EXPECT_EQ(first.colour(1, 65), text_colour::white);
  EXPECT_EQ(first.colour(2, 3), text_colour::white);
  EXPECT_EQ(first.colour(5, 18), text_colour::white);
  EXPECT_EQ(first.colour(8, 28), text_colour::white);
  EXPECT_EQ(first.cursor_row, 5);
  EXPECT_EQ(first.cursor_column, 62);
  EXPECT_TRUE(first.cursor_visible);
  EXPECT_EQ(first.cursor_first_line, 13);
  EXPECT_EQ(first.cursor_last_line, 14);
  EXPECT_EQ(first.done_log, "0 kalvo14\r\n");
  EXPECT_FALSE(first.batch_file);

  const Seen& after_filing = c.seen[1];
  EXPECT_EQ(column_text(after_filing.rows[23], 37), "[ ﾘﾀｰﾝ ]");
  EXPECT_FALSE(after_filing.cursor_visible);
  EXPECT_EQ(column_text(after_filing.rows[5], 24), "     リネーム終了しました 　");
  EXPECT_EQ(after_filing.colour(5, 29), text_colour::red);
  EXPECT_EQ(after_filing.done_log, "0 kalvo14\r\n2 2405125.lzh\r\n");
  EXPECT_TRUE(c.filed("2405125"));
  EXPECT_FALSE(c.filed("9612155"));

  const Seen& second = c.seen[2];
  EXPECT_EQ(second.rows[2], "  1  /  3");
  EXPECT_EQ(second.rows[9], std::string(22, ' ') + "( 2) ２４年　５月１２日（東京） 完了");
  EXPECT_EQ(second.colour(9, 23), text_colour::red);
  EXPECT_EQ(second.rows[8], std::string(22, ' ') + "( 1) ９６年１２月１５日（東京）");
  EXPECT_EQ(second.colour(8, 23), text_colour::white);

  EXPECT_EQ(c.console.row_utf8(1), "おわり");
  EXPECT_FALSE(fs::exists(c.dir / "tmp"));
  EXPECT_FALSE(fs::exists(c.dir / "ooo.tmp"));
  EXPECT_EQ(c.console.discards(), 1);
  EXPECT_EQ(c.console.waits(), (std::vector<std::optional<std::chrono::milliseconds>>{std::nullopt}));
}

TEST(FlowTest, TheFrameIsDrawnOnTheGraphicsPlane) {
  Converter c;
  c.three_archives();
  // Proves that the callback ran. Without it the test would pass with no dot checked if the
  // program never waited.
  bool looked = false;
  c.console.when_waiting([&] {
    looked = true;
    // The first two dots are opposite corners of a 640 by 400 plane. The others pin the box: white
    // at x 139 and 501, black inside from (140,100) to (500,380), and red again at x 502.
    EXPECT_EQ(c.console.dot(0, 0), graphics_colour::red);
    EXPECT_EQ(c.console.dot(639, 399), graphics_colour::red);
    EXPECT_EQ(c.console.dot(139, 99), graphics_colour::white);
    EXPECT_EQ(c.console.dot(501, 240), graphics_colour::white);
    EXPECT_EQ(c.console.dot(140, 100), graphics_colour::black);
    EXPECT_EQ(c.console.dot(500, 380), graphics_colour::black);
    EXPECT_EQ(c.console.dot(502, 240), graphics_colour::red);
  });
  c.console.type_line("");
  c.run();
  EXPECT_TRUE(looked);
}

TEST(FlowTest, BatchTakesEveryArchiveWithoutWaiting) {
  Converter c;
  c.three_archives();
  c.console.type_line("*");
  EXPECT_EQ(c.run(), Ending::finished);
  EXPECT_TRUE(c.filed("9612155"));
  EXPECT_TRUE(c.filed("2405125"));
  EXPECT_TRUE(c.filed("2412010"));
  EXPECT_EQ(c.prompts(), 1);
  // A batch does not stop for a key after each archive, so only the line with the star had to be
  // queued.
  EXPECT_TRUE(c.console.waits().empty());
  std::vector<std::string> counters;
  for (const MemoryConsole::Printed& p : c.console.printed())
    if (p.row == 2 && p.column == 2) counters.push_back(p.sjis);
  // Printed once before the first archive and once after each of the three.
  EXPECT_EQ(counters, (std::vector<std::string>{" 0  /  3 ", " 1  /  3 ", " 2  /  3 ", " 3  /  3 "}));
  EXPECT_EQ(c.console.row_utf8(1), "おわり");
  EXPECT_FALSE(fs::exists(c.dir / "tmp"));
  EXPECT_FALSE(fs::exists(c.dir / "ooo.tmp"));
}

TEST(FlowTest, AnswersThatNameNoArchiveAskAgainAndLogNothing) {
  Converter c;
  c.three_archives();
  // With three archives, 4 is past the end and 3.6 rounds to it, while 0.4 and 0.5 both round to
  // 0, the half going to the even number. The full-width digit is not taken as a number.
  const std::vector<std::string> answers = {"abc", "0", "-1", "4", "3.6", "0.4", "0.5", "１", std::string(40, '7'), "  "};
  for (const std::string& answer : answers) c.console.type_line(answer);
  EXPECT_EQ(c.run(), Ending::finished);  // the last answer is blank: the end
  // One wait for each answer shows that none of them was filed, as a filing would add a wait for
  // its key.
  ASSERT_EQ(c.seen.size(), answers.size());
  for (const Seen& s : c.seen) {
    EXPECT_EQ(s.done_log, "0 kalvo14\r\n");
    EXPECT_EQ(s.rows[2], "  0  /  3");
    EXPECT_EQ(column_text(s.rows[5], 16), "  リネームするファイルの番号を入力してください");  // the old answer is gone
  }
  EXPECT_FALSE(c.filed("9612155"));
  EXPECT_FALSE(c.filed("2412010"));
}

// Each answer files the archive it names (its leading number rounded, halves to the even neighbour), and
// that archive is the one marked done: by its list number and name in the done-log.
TEST(FlowTest, EachAnswerFilesTheArchiveItNamesAndMarksThatOne) {
  const std::string codes[] = {"9612155", "2405125", "2412010"};
  const std::string names[] = {"9612155.LZH", "2405125.lzh", "2412010.lzh"};
  struct Case {
    const char* answer;
    int filed;  // list number, 0 for none: the prompt is shown again
  } cases[] = {{"1", 1}, {"1.6", 2}, {"1.5", 2}, {"2.5", 2}, {"0.6", 1}, {"0.5", 0}, {" 2 ", 2}, {"1 2", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.answer);
    Converter c;
    c.three_archives();
    c.console.type_line(k.answer);
    if (k.filed != 0) c.console.press_other_key();
    c.console.type_line("");
    EXPECT_EQ(c.run(), Ending::finished);
    ASSERT_EQ(c.seen.size(), k.filed != 0 ? 3u : 2u);
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(c.filed(codes[n - 1]), n == k.filed) << n;
      EXPECT_EQ(c.seen.back().rows[7 + n].find("完了") != std::string::npos, n == k.filed) << n;
    }
    const std::string logged = k.filed != 0 ? std::to_string(k.filed) + " " + names[k.filed - 1] + "\r\n" : "";
    EXPECT_EQ(c.seen.back().done_log, "0 kalvo14\r\n" + logged);
    EXPECT_EQ(c.seen.back().rows[2], k.filed != 0 ? "  1  /  3" : "  0  /  3");
  }
}

// Marks follow the archive's name: archives added before it in the list, or removed, leave the mark on it.
TEST(FlowTest, MarksFollowTheArchiveWhenTheListChanges) {
  Converter c;
  c.three_archives();
  write_file(c.dir / "tmp", "0 kalvo14\r\n1 2405125.lzh\r\n3 2601015.lzh\r\n");  // 2601015 is no longer there
  c.console.type_line("");
  EXPECT_EQ(c.run(), Ending::finished);
  ASSERT_EQ(c.seen.size(), 1u);
  EXPECT_EQ(c.seen[0].rows[2], "  1  /  3");
  EXPECT_EQ(c.seen[0].rows[8].find("完了"), std::string::npos);
  EXPECT_NE(c.seen[0].rows[9].find("完了"), std::string::npos);
  EXPECT_EQ(c.seen[0].rows[10].find("完了"), std::string::npos);
}
TEST(FlowTest, BatchAfterSingleChoicesStopsWhenTheLogCountReachesTheList) {
  Converter c;
  c.three_archives();
  c.console.type_line("3");
  c.console.press_other_key();
  c.console.type_line("*");
  EXPECT_EQ(c.run(), Ending::finished);
  // The batch took 1 and 2; then three choices were logged for three archives.
  EXPECT_TRUE(c.filed("9612155"));
  EXPECT_TRUE(c.filed("2405125"));
  EXPECT_TRUE(c.filed("2412010"));
  EXPECT_EQ(c.prompts(), 2);
}

TEST(FlowTest, ChoosingAFiledArchiveAgainFilesItAgainAndCountsOnce) {
  Converter c;
  c.three_archives();
  for (int i = 0; i < 2; ++i) {
    c.console.type_line("1");
    c.console.press_other_key();
  }
  c.console.type_line("");
  EXPECT_EQ(c.run(), Ending::finished);
  EXPECT_EQ(c.prompts(), 3);
  EXPECT_EQ(c.seen.back().done_log, "0 kalvo14\r\n1 9612155.LZH\r\n1 9612155.LZH\r\n");
  EXPECT_EQ(c.seen.back().rows[2], "  1  /  3");
  EXPECT_FALSE(c.filed("2405125"));
}
TEST(FlowTest, LeftOverBatchContinuesWithoutAskingAndEndsWithGoodbye) {
  Converter c;
  c.three_archives();
  write_file(c.dir / "tmp", "0\r\n");
  write_file(c.dir / "ooo.tmp", "1\r\n");
  // No keys: the converter must not ask. It takes 2 and 3, then position 4 lies past the list while
  // only two choices are logged.
  EXPECT_EQ(c.run(), Ending::goodbye);
  EXPECT_FALSE(c.filed("9612155"));
  EXPECT_TRUE(c.filed("2405125"));
  EXPECT_TRUE(c.filed("2412010"));
  EXPECT_EQ(c.console.row_utf8(1), "さいなら");
  EXPECT_FALSE(fs::exists(c.dir / "tmp"));
  EXPECT_FALSE(fs::exists(c.dir / "ooo.tmp"));
}

// A refused archive is never marked done: a single choice stops with the done-log as it was, a batch
// goes on with the next archive and names the refused ones at its end; the next start asks, and the
// refused archive, replaced by a whole copy, is filed.
TEST(FlowTest, RefusedArchiveIsNeverMarkedAndIsOfferedAgain) {
  Converter c;
  // Lacks the horse records; named for 1995, so that it is list number 1.
  fs::copy_file(test::fixtures() / "2502014.lzh", c.dir / "9502014.lzh");
  copy_fixture("9612155.LZH", c.dir.path());
  c.console.type_line("1");
  EXPECT_EQ(c.run(), Ending::stopped);
  EXPECT_EQ(read_file(c.dir / "tmp"), "0 kalvo14\r\n");

  Converter batch;
  for (const auto& entry : fs::directory_iterator(c.dir.path()))
    fs::copy_file(entry.path(), batch.dir / entry.path().filename().string());
  batch.console.type_line("*");
  EXPECT_EQ(batch.run(), Ending::stopped);
  EXPECT_TRUE(batch.filed("9612155"));
  EXPECT_FALSE(fs::exists(batch.dir / "R9502014.JRA"));
  EXPECT_EQ(read_file(batch.dir / "tmp"), "0 kalvo14\r\n2 9612155.LZH\r\n");
  EXPECT_FALSE(fs::exists(batch.dir / "ooo.tmp"));
  EXPECT_EQ(batch.console.row_utf8(2), "登録できなかった書庫: 9502014.lzh");

  Converter again;
  for (const auto& entry : fs::directory_iterator(batch.dir.path()))
    fs::copy_file(entry.path(), again.dir / entry.path().filename().string());
  fs::copy_file(test::fixtures() / "9612155.LZH", again.dir / "9502014.lzh", fs::copy_options::overwrite_existing);
  again.console.type_line("1");
  again.console.press_other_key();
  EXPECT_EQ(again.run(), Ending::finished);
  ASSERT_EQ(again.seen.size(), 2u);
  EXPECT_EQ(again.seen[0].rows[2], "  1  /  2");
  EXPECT_EQ(again.seen[0].rows[8].find("完了"), std::string::npos);
  EXPECT_NE(again.seen[0].rows[9].find("完了"), std::string::npos);
  EXPECT_TRUE(again.filed("9502014"));
}

// Two files of one meeting day, names differing in letter case, are one line, and neither is filed.
TEST(FlowTest, TwoArchivesOfOneDayAreOneLineAndNeitherIsFiled) {
  Converter c;
  copy_fixture("9612155.LZH", c.dir.path());
  fs::copy_file(test::fixtures() / "9612155.LZH", c.dir / "9612155.lzh");
  copy_fixture("2405125.lzh", c.dir.path());
  c.console.type_line("1");
  EXPECT_EQ(c.run(), Ending::stopped);
  ASSERT_EQ(c.seen.size(), 1u);
  EXPECT_EQ(c.seen[0].rows[2], "  0  /  2");
  EXPECT_EQ(c.seen[0].rows[10], "");
  EXPECT_FALSE(fs::exists(c.dir / "R9612155.JRA"));
  EXPECT_NE(c.console.row_utf8(7).find("9612155.LZH と 9612155.lzh は同じ開催日の書庫です"), std::string::npos)
      << c.console.row_utf8(7);
}
TEST(FlowTest, StateFilesOfAnEarlierBuildWithoutTheMarkStillResume) {
  {
    Converter c;  // a done-log "0" and its answers: list number 2 is marked done
    c.three_archives();
    write_file(c.dir / "tmp", "0\r\n2\r\n");
    c.console.type_line("");
    EXPECT_EQ(c.run(), Ending::finished);
    ASSERT_EQ(c.seen.size(), 1u);
    EXPECT_EQ(c.seen[0].rows[2], "  1  /  3");
    EXPECT_NE(c.seen[0].rows[9].find("完了"), std::string::npos);
    EXPECT_FALSE(fs::exists(c.dir / "tmp"));
  }
  {
    Converter c;  // a batch position alone: the batch goes on at 3 and ends
    c.three_archives();
    write_file(c.dir / "tmp", "0\r\n1\r\n2\r\n");
    write_file(c.dir / "ooo.tmp", "2\r\n");
    EXPECT_EQ(c.run(), Ending::finished);
    EXPECT_TRUE(c.filed("2412010"));
    EXPECT_FALSE(c.filed("9612155"));
    EXPECT_FALSE(fs::exists(c.dir / "ooo.tmp"));
  }
}

TEST(FlowTest, OverSixteenArchivesWarnsAndStillListsByNumber) {
  Converter c;
  for (int day = 1; day <= 18; ++day) {
    char name[16];
    std::snprintf(name, sizeof name, "2405%02d5.lzh", day);
    // The content is no archive at all: the list is built from the names, and nothing is unpacked
    // until a choice is made.
    write_file(c.dir / name, "x");
  }
  c.console.type_line("");
  EXPECT_EQ(c.run(), Ending::finished);
  ASSERT_EQ(c.seen.size(), 1u);
  EXPECT_EQ(c.seen[0].rows[2], "  0  /  18");
  // The list starts at row 8, so number 16 is at row 23 and is the last one shown.
  EXPECT_EQ(c.seen[0].rows[23], std::string(22, ' ') + "(16) ２４年　５月１６日（東京）");
  EXPECT_EQ(c.seen[0].rows[24], "競馬詳細データーが多すぎます");
  // 18 archives less the 16 that fit leaves 2.
  EXPECT_EQ(c.seen[0].rows[25], " 2 個 取り除いて下さい");
}

// A file under a state file's name that the converter did not write is the user's: the converter says
// so, names it and ends, and no file is created, changed or deleted.
// A file under a state file's name that is not the converter's is never written or removed and does not
// stop it: the converter keeps its state under reserved names, says so once, and files as asked.
TEST(FlowTest, StateFilesThatAreNotTheConvertersAreLeftAloneAndReservedNamesServe) {
  struct Case {
    const char* what;
    const char* name;
    // A regular file's content; "<link>" to a file elsewhere that looks like a done-log, "<text link>" to a
    // user's text, "<dangling>", "<folder>", "<fifo>", "<sparse>" for the others.
    std::string content;
  } cases[] = {
      {"a shopping list", "tmp", "milk\neggs\n"},
      {"a shopping list in CR LF lines", "tmp", "0\r\nmilk\r\n"},
      {"an empty file", "tmp", ""},
      {"binary bytes", "tmp", std::string("0\r\n\x01\xff\xfe\x00x\r\n", 10)},
      {"LF line ends", "tmp", "0\n3\n"},
      {"a link to a file like a done-log", "tmp", "<link>"},
      {"a link to a user's text", "tmp", "<text link>"},
      {"a dangling link", "tmp", "<dangling>"},
      {"a folder", "tmp", "<folder>"},
      {"a FIFO", "tmp", "<fifo>"},
      {"a sparse terabyte", "tmp", "<sparse>"},
      {"a number with an exponent", "ooo.tmp", "1e300\r\n"},
      {"a negative position", "ooo.tmp", "-5\r\n"},
      {"two lines", "ooo.tmp", "2\r\n3\r\n"},
      {"an empty file", "ooo.tmp", ""},
      {"a link to a file like a batch position", "ooo.tmp", "<link>"},
      {"a link to a user's text", "ooo.tmp", "<text link>"},
      {"a dangling link", "ooo.tmp", "<dangling>"},
      {"a folder", "ooo.tmp", "<folder>"},
      {"a FIFO", "ooo.tmp", "<fifo>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + ": " + k.what);
    TempFolder outside;
    write_file(outside / "state.txt", std::string(k.name) == "tmp" ? "0 kalvo14\r\n1 9612155.LZH\r\n" : "1 kalvo14\r\n");
    write_file(outside / "notes.txt", "someone else's notes");
    Converter c;
    c.three_archives();
    const fs::path path = c.dir / k.name;
    if (k.content == "<link>") {
      fs::create_symlink(outside / "state.txt", path);
    } else if (k.content == "<text link>") {
      fs::create_symlink(outside / "notes.txt", path);
    } else if (k.content == "<dangling>") {
      fs::create_symlink(outside / "absent", path);
    } else if (k.content == "<folder>") {
      fs::create_directory(path);
      write_file(path / "inside.txt", "kept");
    } else if (k.content == "<fifo>") {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else if (k.content == "<sparse>") {
      write_file(path, "0\r\n");
      fs::resize_file(path, std::uintmax_t{1} << 40);
    } else {
      write_file(path, k.content);
    }
    auto standing = [&] {
      std::map<std::string, std::string> all;
      for (const auto& entry : fs::directory_iterator(c.dir.path())) {
        const fs::path& p = entry.path();
        std::string what = entry.is_symlink()     ? "link to " + fs::read_symlink(p).string()
                           : entry.is_directory() ? "folder"
                           : !entry.is_regular_file() ? "other"
                           : fs::file_size(p) < 1000000 ? read_file(p)
                                                        : "large " + std::to_string(fs::file_size(p));
        all[p.filename().string()] = what;
      }
      return all;
    };
    const std::map<std::string, std::string> before = standing();
    c.console.type_line("*");
    EXPECT_EQ(c.run(), Ending::finished);
    EXPECT_TRUE(c.filed("9612155") && c.filed("2405125") && c.filed("2412010"));
    ASSERT_FALSE(c.seen.empty());
    EXPECT_NE(c.seen[0].rows[24].find(".kalvo14-tmp"), std::string::npos) << c.seen[0].rows[24];
    std::map<std::string, std::string> after = standing();
    for (const auto& [name, what] : before) EXPECT_EQ(after[name], what) << name;
    for (const auto& [name, what] : after) EXPECT_FALSE(name.starts_with(".kalvo14")) << name;
    if (k.content == "<folder>") {
      EXPECT_EQ(read_file(path / "inside.txt"), "kept");
    }
    EXPECT_EQ(read_file(outside / "state.txt"), std::string(k.name) == "tmp" ? "0 kalvo14\r\n1 9612155.LZH\r\n" : "1 kalvo14\r\n");
    EXPECT_EQ(read_file(outside / "notes.txt"), "someone else's notes");
    EXPECT_FALSE(fs::exists(outside / "absent"));
  }
}

// A "tmp" this user cannot read is not known to be the converter's: it is left as it is, and the
// converter files under the reserved names as it does beside any state file that is not its own.
TEST(FlowTest, StateFileThatCannotBeReadIsLeftAloneAndReservedNamesServe) {
  if (::geteuid() == 0) GTEST_SKIP() << "as root every file can be read";
  Converter c;
  c.three_archives();
  write_file(c.dir / "tmp", "0 kalvo14\r\n");
  fs::permissions(c.dir / "tmp", fs::perms::none);
  c.console.type_line("*");
  const Ending ending = c.run();
  fs::permissions(c.dir / "tmp", fs::perms::owner_all);
  EXPECT_EQ(ending, Ending::finished);
  EXPECT_TRUE(c.filed("9612155") && c.filed("2405125") && c.filed("2412010"));
  ASSERT_FALSE(c.seen.empty());
  EXPECT_NE(c.seen[0].rows[24].find(".kalvo14-tmp"), std::string::npos) << c.seen[0].rows[24];
  EXPECT_EQ(read_file(c.dir / "tmp"), "0 kalvo14\r\n");
}

TEST(FlowTest, ASecondConverterInTheSameFolderSaysSoAndTouchesNothing) {
  Converter first;
  first.three_archives();
  write_file(first.dir / "tmp", "0 kalvo14\r\n1\r\n");
  // Stands for the other converter and must live until run() has returned. Both are in one
  // process, so the lock has to conflict between two WorkFolder objects; a POSIX record lock,
  // which belongs to the whole process, would not make this test pass.
  WorkFolder running(first.dir.path());
  ASSERT_TRUE(running.lock());
  EXPECT_EQ(first.run(), Ending::busy);
  EXPECT_NE(first.console.row_utf8(24).find("別の kalvo14 が動いています"), std::string::npos)
      << first.console.row_utf8(24);
  // The log has to keep its exact bytes: being busy is found out before any state file is written
  // or deleted.
  EXPECT_EQ(read_file(first.dir / "tmp"), "0 kalvo14\r\n1\r\n");
  EXPECT_FALSE(first.filed("9612155"));
}

}  // namespace
}  // namespace kalvo
