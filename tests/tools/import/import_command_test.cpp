// pavu-import over small tables: a bad row spoils its own day only and is named by file, line and
// column; tracks outside the JRA are counted and left out; pairs the importer did not write are kept;
// the converter's lock keeps the importer out.
#include "tools/import/import_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/sjis.h"
#include "tests/support/temp_folder.h"
#include "tools/import/data_folder_filing.h"

namespace pavu::import {
namespace {

namespace fs = std::filesystem;
using test::read_file;

struct Outcome {
  int status;
  std::string out, err;
};

Outcome import(const test::TempFolder& folder, std::vector<std::string> words) {
  std::vector<std::string> all = {"--data", (folder / "days").string()};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<std::string_view> views(all.begin(), all.end());
  std::ostringstream out, err;
  int status = run_import(views, out, err);
  return {status, out.str(), err.str()};
}

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

const std::string kHeader = "日付,競馬場,R,コース,クラス,条件,馬番,馬名,斤量\n";
// Two days of entries at 中山, one race each; line 2 to 5 are day 6, lines 6 to 9 day 7.
std::string entries(int bad_line = 0, const std::string& bad_row = {}) {
  std::string table = kHeader;
  const char* names[] = {"アカ", "アオ", "キイロ", "シロ"};
  int line = 2;
  for (int day : {6, 7})
    for (int h = 0; h < 4; ++h, ++line)
      table += line == bad_line ? bad_row + "\n"
                                : "2024/01/0" + std::to_string(day) + ",中山,1,芝1600,未勝利,3歳," + std::to_string(h + 1) +
                                      "," + names[h] + std::to_string(day) + ",56\n";
  return table;
}

TEST(PavuImport, EntriesBecomeDaysToPredict) {
  test::TempFolder folder;
  write(folder / "t.csv", entries());
  Outcome o = import(folder, {(folder / "t.csv").string()});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "中山24年01月06日  R2401066.JRA  H2401066.JRA\n中山24年01月07日  R2401076.JRA  H2401076.JRA\n"
                   "2 days written, 0 skipped\n");
  // The list holds the days written, in the order they were filed (by several threads at once).
  const std::string list = read_file(folder / "days" / std::string(kImportedDaysList));
  EXPECT_TRUE(list == "2401066\r\n2401076\r\n" || list == "2401076\r\n2401066\r\n") << list;
}

// Standard output that cannot be written is one line naming the cause, as from every tool, and exit 1.
TEST(PavuImport, StandardOutputThatCannotBeWrittenIsSaidWithItsCause) {
  test::TempFolder folder;
  write(folder / "t.csv", entries());
  const std::string command = "cd '" + folder.path().string() + "' && '" + std::string(PAVU_BIN_DIR) +
                              "/pavu-import' --data days t.csv >/dev/full 2>err.txt";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << raw;
  EXPECT_EQ(read_file(folder / "err.txt"), "pavu-import: standard output: No space left on device\n");
}

TEST(PavuImport, ADataFolderThatIsAFileIsNamedAsSuchAndKept) {
  test::TempFolder folder;
  write(folder / "t.csv", entries());
  write(folder / "days", "mine\n");
  Outcome o = import(folder, {(folder / "t.csv").string()});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "pavu-import: " + (folder / "days").string() + "/: a file, not a folder\n");
  EXPECT_EQ(read_file(folder / "days"), "mine\n");
}

TEST(PavuImport, ATableInCodePage932ReadAsUtf8IsNamedForItsBytes) {
  test::TempFolder folder;
  const std::string table = (folder / "t.csv").string();
  write(table, utf8_to_sjis(entries()));
  Outcome o = import(folder, {"--encoding", "utf-8", table});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "pavu-import: " + table +
                       ":1: the header row holds bytes that are no UTF-8 text (a table in code page 932 is read with "
                       "--encoding cp932)\n");
}

TEST(PavuImport, WithoutDataTheDaysGoWherePavuCfgSays) {
  test::TempFolder folder;
  write(folder / "t.csv", entries());
  write(folder / "PAVU.CFG", "filed/,output/\r\n");
  const fs::path before = fs::current_path();
  fs::current_path(folder.path());
  std::ostringstream out, err;
  const int status = run_import({"t.csv"}, out, err);
  fs::current_path(before);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_TRUE(fs::exists(folder / "filed" / "R2401066.JRA"));
}

TEST(PavuImport, ABadRowIsNamedAndSpoilsOnlyItsDay) {
  struct Case {
    int line;
    std::string row;
    std::string message;  // the start of the one line said, after the file name
  };
  const Case cases[] = {
      {3, "2024/13/06,中山,1,芝1600,未勝利,3歳,2,アオ6,56", ":3: 日付: \"2024/13/06\" is no date"},
      {3, "2024/01/06,中山,1,芝1600,未勝利,3歳,x,アオ6,56", ":3: 馬番: \"x\" is no horse number"},
      {3, "2024/01/06,中山,1,芝1600,未勝利,3歳,2,アカ6,56", ":3: 馬名: \"アカ6\" is entered twice in race 1"},
      {3, "2024/01/06,中山,1,芝1600,未勝利,3歳,1,アオ6,56", ":3: 馬番: horse number 1 is given twice"},
      {3, "2024/01/06,中山,1,芝1600,未勝利,3歳,2,アオ6,5.5.5", ":3: 斤量: \"5.5.5\" is no weight carried"},
      {3, "2024/01/06,中山,x,芝1600,未勝利,3歳,2,アオ6,56", ":3: R: \"x\" is no race number"},
      {3, "2024/01/06,中山,1,芝1600,未勝利,3歳,2,アオイソラノムコウニ,56", ":3: 馬名: \"アオイソラノムコウニ\" is longer than 18 bytes"},
      {2, "2024/01/06,中山,1,砂1600,未勝利,3歳,1,アカ6,56", ":2: コース: \"砂1600\" is no course"},
      {2, "2024/01/06,中山,1,芝1600,特別,3歳,1,アカ6,56", ":2: クラス: \"特別\" is no class"},
      {2, "2024/01/06,中山,1,芝1600,未勝利,5歳以上,1,アカ6,56", ":2: 条件: \"5歳以上\" is no age condition"},
  };
  for (const Case& c : cases) {
    test::TempFolder folder;
    const std::string table = (folder / "t.csv").string();
    write(table, entries(c.line, c.row));
    Outcome o = import(folder, {table});
    EXPECT_EQ(o.status, 1) << c.row;
    EXPECT_EQ(o.err.find("pavu-import: " + table + c.message), 0u) << o.err;
    // The row names its day; a row whose day cannot be told is followed by a line naming the day of the
    // rows beside it, which is not written.
    const bool day_told = c.message.find("日付") == std::string::npos;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), day_told ? 1 : 2) << o.err;
    EXPECT_NE(o.err.find(day_told ? "; 中山24年01月06日 is not written\n"
                                  : "\npavu-import: 中山24年01月06日 is not written (beside a row whose day cannot be told)\n"),
              std::string::npos)
        << o.err;
    EXPECT_FALSE(fs::exists(folder / "days" / "R2401066.JRA")) << c.row;
    EXPECT_TRUE(fs::exists(folder / "days" / "R2401076.JRA")) << c.row;
    EXPECT_NE(o.out.find("1 day written, 1 skipped"), std::string::npos) << o.out;
  }
}

TEST(PavuImport, HorsesOfOneNameAreToldApartByTheirId) {
  test::TempFolder folder;
  const std::string table = (folder / "t.csv").string();
  write(table, "日付,競馬場,R,コース,クラス,条件,馬番,馬名,馬ID,斤量\n"
               "2024/01/06,中山,1,芝1600,未勝利,3歳,1,アカ,2021100001,56\n"
               "2024/01/06,中山,1,芝1600,未勝利,3歳,2,アカ,2021100002,56\n");
  Outcome o = import(folder, {table});
  EXPECT_EQ(o.status, 0) << o.err;
  // One id entered twice is named as such, not as a name wanting an id.
  write(table, "日付,競馬場,R,コース,クラス,条件,馬番,馬名,馬ID,斤量\n"
               "2024/01/06,中山,1,芝1600,未勝利,3歳,1,アカ,2021100001,56\n"
               "2024/01/06,中山,1,芝1600,未勝利,3歳,2,アカ,2021100001,56\n");
  o = import(folder, {"--replace", table});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "pavu-import: " + table + ":3: 馬名: \"アカ\" is entered twice in race 1 (under one 馬ID); 中山24年01月06日 is not written\n");
}

// Results with a 馬ID column and entries without one (tables of two sources): an entered horse is the
// horse of its name in the results where one id bears that name, and a horse of its own where two do.
TEST(PavuImport, EntriesWithoutIdsTakeTheRecordOfTheOneHorseOfThatName) {
  struct Case {
    const char* other_name;  // the name of the results' other runner, id 2021100002
    bool past_race;          // whether the entered アカ gets a past-race block
  };
  const Case cases[] = {{"アオ", true}, {"アカ", false}};
  for (const Case& c : cases) {
    test::TempFolder folder;
    const std::string results = (folder / "results.csv").string(), entered = (folder / "entries.csv").string();
    write(results, std::string("日付,競馬場,R,コース,馬場,クラス,条件,馬番,馬名,着順,タイム,斤量,馬ID\n"
                               "2024/01/06,中山,1,芝1600,良,未勝利,3歳,1,アカ,1,1:34.5,56,2021100001\n"
                               "2024/01/06,中山,2,芝1600,良,未勝利,3歳,1,") +
                       c.other_name + ",1,1:35.0,56,2021100002\n");
    write(entered, kHeader + "2024/01/13,中山,1,芝1600,未勝利,3歳,1,アカ,56\n");
    Outcome o = import(folder, {results, entered});
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string records = read_file(folder / "days" / "H2401136.JRA");
    const std::size_t line_end = records.find("\r\n");
    ASSERT_NE(line_end, std::string::npos);
    // Block 1 starts at byte 638: course 06, year 24, 0106 at offset 10.
    if (c.past_race) {
      ASSERT_GE(line_end, 651u) << records;
      EXPECT_EQ(records.substr(637, 4), "0624") << records;
      EXPECT_EQ(records.substr(647, 4), "0106") << records;
    } else {
      EXPECT_LT(line_end, 638u) << records;
    }
  }
}

// A table naming the racecourse in 競馬場 and giving 1回中山2日 in 開催, in either order: the race card
// carries meeting 1, day 2 (bytes 5 and 6).
TEST(PavuImport, MeetingAndDayComeFromTheSecondRacecourseColumn) {
  const char* tables[] = {"競馬場,開催,日付,R,コース,クラス,条件,馬番,馬名,斤量\n中山,1回中山2日,2024/01/06,1,芝1600,未勝利,3歳,1,アカ,56\n",
                          "開催,競馬場,日付,R,コース,クラス,条件,馬番,馬名,斤量\n1回中山2日,中山,2024/01/06,1,芝1600,未勝利,3歳,1,アカ,56\n"};
  for (const char* text : tables) {
    test::TempFolder folder;
    write(folder / "t.csv", text);
    Outcome o = import(folder, {(folder / "t.csv").string()});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read_file(folder / "days" / "R2401066.JRA").substr(0, 6), "062412") << text;
  }
}

TEST(PavuImport, TracksOutsideTheJraAreCountedAndLeftOut) {
  test::TempFolder folder;
  const std::string table = (folder / "t.csv").string();
  write(table, "日付,競馬場,R,コース,馬場,クラス,条件,馬番,馬名,着順,タイム,斤量\n"
               "2024/01/03,大井,11,ダ2000,良,オープン,3歳以上,1,アカ,1,2:05.1,57\n"
               "2024/01/06,中山,11,芝2000,,オープン,3歳以上,1,アカ,,,57\n"
               "2024/01/06,中山,11,芝2000,,オープン,3歳以上,2,アオ,,,57\n");
  Outcome o = import(folder, {table});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("1 day written, 0 skipped; 1 race at tracks outside the JRA left out (1 day)"), std::string::npos)
      << o.out;
  // アカ's record holds no start: its race at 大井 cannot stand in a past-race block.
  const std::string horses = read_file(folder / "days" / "H2401066.JRA");
  EXPECT_EQ(horses.substr(361, 48), std::string(48, '0'));
  EXPECT_EQ(horses.find("\r\n"), 637u);
}

TEST(PavuImport, KeepsPairsItDidNotWriteUnlessAskedToReplace) {
  test::TempFolder folder;
  const std::string table = (folder / "t.csv").string();
  write(table, entries());
  fs::create_directories(folder / "days");
  write(folder / "days" / "R2401066.JRA", "the converter's\r\n");
  Outcome kept = import(folder, {table});
  EXPECT_EQ(kept.status, 1);
  EXPECT_NE(kept.err.find("R2401066.JRA: not written by pavu-import, kept as it is"), std::string::npos) << kept.err;
  EXPECT_EQ(read_file(folder / "days" / "R2401066.JRA"), "the converter's\r\n");
  EXPECT_FALSE(fs::exists(folder / "days" / "H2401066.JRA"));
  EXPECT_TRUE(fs::exists(folder / "days" / "R2401076.JRA"));
  // A day it wrote itself is replaced by a new import; the other only with --replace.
  EXPECT_EQ(import(folder, {table}).status, 1);
  Outcome replaced = import(folder, {"--replace", table});
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_NE(read_file(folder / "days" / "R2401066.JRA"), "the converter's\r\n");
  EXPECT_EQ(import(folder, {table}).status, 0);
  // No temporary or kept-aside file is left.
  for (const auto& entry : fs::directory_iterator(folder / "days"))
    EXPECT_TRUE(entry.path().extension() == ".JRA" || entry.path().extension() == ".LST") << entry.path();
}

TEST(PavuImport, AFailedRenameLeavesTheOldPairAndNoPartialFile) {
  test::TempFolder folder;
  const std::string table = (folder / "t.csv").string();
  write(table, entries());
  ASSERT_EQ(import(folder, {table}).status, 0);
  const std::string cards = read_file(folder / "days" / "R2401066.JRA"), horses = read_file(folder / "days" / "H2401066.JRA");
  // The same days with other weights, imported where every rename fails.
  std::string heavier = entries();
  for (std::size_t at = heavier.find(",56\n"); at != std::string::npos; at = heavier.find(",56\n", at)) heavier.replace(at, 4, ",57\n");
  write(table, heavier);
  const std::string command = "'" + std::string(PAVU_BIN_DIR) + "/refused-rename' '" + std::string(PAVU_BIN_DIR) +
                              "/pavu-import' --data '" + (folder / "days").string() + "' '" + table + "' >'" +
                              (folder / "out").string() + "' 2>'" + (folder / "err").string() + "'";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  if (WEXITSTATUS(raw) == 77) GTEST_SKIP() << "no seccomp filter for this architecture";
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::string err = read_file(folder / "err");
  EXPECT_NE(err.find("R2401066.JRA: Input/output error; 中山24年01月06日 is not written"), std::string::npos) << err;
  EXPECT_EQ(read_file(folder / "days" / "R2401066.JRA"), cards);
  EXPECT_EQ(read_file(folder / "days" / "H2401066.JRA"), horses);
  for (const auto& entry : fs::directory_iterator(folder / "days"))
    EXPECT_TRUE(entry.path().extension() == ".JRA" || entry.path().extension() == ".LST") << entry.path();
}

TEST(PavuImport, TheConvertersLockKeepsItOut) {
  test::TempFolder folder;
  const std::string table = (folder / "t.csv").string();
  write(table, entries());
  fs::create_directories(folder / "days");
  int fd = ::open((folder / "days").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  Outcome o = import(folder, {table});
  ::close(fd);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find(std::string(kFolderInUse)), std::string::npos) << o.err;
  EXPECT_FALSE(fs::exists(folder / "days" / "R2401066.JRA"));
}

}  // namespace
}  // namespace pavu::import
