// Two tables written by hand in the shape of a site's tables, a day of results and the next day's
// entries at 中山, together using every form the importer takes (three date forms, 1回中山1日, 稍 and 不,
// ダート, GⅠ, the English column names, code page 932 told apart by itself, a horse id, a scratched
// runner, a steeplechase, a dead heat), and the race-card and horse-record lines they must give,
// worked out by hand field by field.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/sjis.h"
#include "tests/support/fixed_line.h"
#include "tests/support/temp_folder.h"
#include "tools/import/import_command.h"

namespace pavu::import {
namespace {

namespace fs = std::filesystem;
using test::FixedLine;

// Day 1, 2024-01-06, 1回中山1日: results, in code page 932 with CR LF.
const char* const kResults =
    "日付,競馬場,R,レース名,発走,コース,馬場,クラス,条件,馬番,馬名,馬ID,着順,タイム,斤量,人気,単勝\r\n"
    "2024/01/06,1回中山1日,1,３歳未勝利,10:05,ダート1200,稍,未勝利,3歳,1,アカイイト,2021100001,1,1:12.5,56,2,3.4\r\n"
    "2024-01-06,1回中山1日,1,３歳未勝利,10:05,ダート1200,稍,未勝利,3歳,2,アオイソラ,2021100002,2,1:12.8,56,1,2.1\r\n"
    "2024/01/06,1回中山1日,1,３歳未勝利,10:05,ダート1200,稍,未勝利,3歳,3,キイロイハナ,2021100003,2,1:12.8,54,3,5.6\r\n"
    "2024/01/06,1回中山1日,1,３歳未勝利,10:05,ダート1200,稍,未勝利,3歳,4,シロイクモ,2021100004,取消,,56,,\r\n"
    "2024/01/06,1回中山1日,2,障害オープン,10:40,障3000,不,オープン,障害3歳以上,1,ミドリノモリ,2018100005,1,3:20.1,60,1,1.8\r\n"
    "2024/01/06,1回中山1日,2,障害オープン,10:40,障3000,不,オープン,障害3歳以上,2,クロイウマ,2018100006,中止,,60,2,3.0\r\n";

// Day 2, 2024-01-07: the entries of its 11th race, in UTF-8 with a byte-order mark, LF, English names.
const char* const kEntries =
    "\xEF\xBB\xBF"
    "date,course,meeting,day,race,race_name,start,track,direction,class,condition,number,name,horse_id,weight\n"
    "2024年1月7日,中山,1,2,11,ニューイヤーＳ,15:45,芝2000,右,GⅠ,4歳以上,1,アカイイト,2021100001,57\n"
    "2024年1月7日,中山,1,2,11,ニューイヤーＳ,15:45,芝2000,右,GⅠ,4歳以上,2,アオイソラ,2021100002,57\n"
    "2024年1月7日,中山,1,2,11,ニューイヤーＳ,15:45,芝2000,右,GⅠ,4歳以上,3,キイロイハナ,2021100003,55\n"
    "2024年1月7日,中山,1,2,11,ニューイヤーＳ,15:45,芝2000,右,GⅠ,4歳以上,4,シロイクモ,2021100004,57\n"
    "2024年1月7日,中山,1,2,11,ニューイヤーＳ,15:45,芝2000,右,GⅠ,4歳以上,5,ミドリノモリ,2018100005,58\n";

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// A horse name in its 18 bytes: padded with full-width blanks.
std::string name18(const char* utf8) {
  std::string name = sjis(utf8);
  while (name.size() + 2 <= 18) name += sjis("　");
  return name;
}

// The horse-record line of today's runner, without past races: race and horse number, name, weight
// carried today, exclusion code 0 and sixteen counts.
FixedLine horse(const char* race_and_number, const char* name, const char* weight, const std::string& counts) {
  FixedLine line;
  line.put(1, race_and_number).put(10, name18(name)).put(30, "00").put(32, weight).put(166, "0").put(362, counts);
  return line;
}

struct Block {
  const char* race;
  const char* distance;
  const char* track;
  const char* going_and_runners;  // offsets 31-33: the going code's one byte, then the runner count
  const char* name;
  const char* position_and_number;
  const char* time;
  const char* weight;
  const char* odds;
  const char* popularity;
};

// Past-race block 1 (bytes 638 to 773), a race of day 1 (中山, 24, 1回1日, 0106).
void put_block(FixedLine& line, const Block& b) {
  line.put(638, "06241").put(643, "1").put(644, b.race).put(648, "0106").put(655, b.distance).put(659, b.track)
      .put(669, b.going_and_runners).put(673, sjis(b.name)).put(713, b.position_and_number).put(717, "0")
      .put(718, b.time).put(722, b.weight).put(725, b.odds).put(758, b.popularity).extend_to(773);
}

struct Imported {
  int status;
  std::string err;
};

Imported import(const test::TempFolder& folder, const std::string& data, bool season) {
  std::ofstream(folder / "results.csv", std::ios::binary) << sjis(kResults);
  std::ofstream(folder / "entries.csv", std::ios::binary) << kEntries;
  std::vector<std::string> words = {"--data", (folder / data).string(), (folder / "results.csv").string(),
                                    (folder / "entries.csv").string()};
  if (season) words.insert(words.begin(), "--season");
  std::ostringstream out, err;
  int status = run_import(std::vector<std::string_view>(words.begin(), words.end()), out, err);
  return {status, err.str()};
}

TEST(HandMadeTables, EntriesGiveTheHandWorkedLines) {
  test::TempFolder folder;
  Imported result = import(folder, "days", false);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_FALSE(fs::exists(folder / "days" / "R2401066.JRA")) << "a day of results alone is no day to predict";

  const std::vector<std::string> cards = lines(test::read_file(folder / "days" / "R2401076.JRA"));
  ASSERT_EQ(cards.size(), 11u);
  // Races 1 to 10 are not in the table: the day's fields and no runners.
  EXPECT_EQ(cards[0], FixedLine().put(1, "062412").put(7, "01").put(9, "0107").put(106, "00").str(107));
  EXPECT_EQ(cards[9], FixedLine().put(1, "062412").put(7, "10").put(9, "0107").put(106, "00").str(107));
  // 4歳以上 of 2024 is the old 5歳以上 (code 14), whose class code is the third; GⅠ is open (999); turf
  // right-handed is track code 17; the five entered runners.
  EXPECT_EQ(cards[10], FixedLine()
                           .put(1, "062412")
                           .put(7, "11")
                           .put(9, "0107")
                           .put(14, "1545")
                           .put(18, sjis("ニューイヤーＳ"))
                           .put(81, "14")
                           .put(87, "      999   ")
                           .put(99, "2000")
                           .put(103, "17")
                           .put(106, "05")
                           .str(107));

  const std::vector<std::string> horses = lines(test::read_file(folder / "days" / "H2401076.JRA"));
  ASSERT_EQ(horses.size(), 5u);
  // Counts: turf on good going, turf on soft, dirt on good, dirt on soft; each 1st, 2nd, 3rd, the rest.
  // 稍 is good going; the dirt race had three starters, the scratched runner left out; 3.4 is 00034.
  FixedLine a = horse("1101", "アカイイト", "570", "000000000000000000000000001000000000000000000000");
  put_block(a, {"01", "12", "24", "2 3", "３歳未勝利", " 1 1", "1125", "560", "00034", " 2"});
  EXPECT_EQ(horses[0], a.str());
  // The dead heat: both second, in the same time.
  FixedLine b = horse("1102", "アオイソラ", "570", "000000000000000000000000000001000000000000000000");
  put_block(b, {"01", "12", "24", "2 3", "３歳未勝利", " 2 2", "1128", "560", "00021", " 1"});
  EXPECT_EQ(horses[1], b.str());
  FixedLine c = horse("1103", "キイロイハナ", "550", "000000000000000000000000000001000000000000000000");
  put_block(c, {"01", "12", "24", "2 3", "３歳未勝利", " 2 3", "1128", "540", "00056", " 3"});
  EXPECT_EQ(horses[2], c.str());
  // Scratched on day 1, so no start: a record without past races.
  EXPECT_EQ(horses[3], horse("1104", "シロイクモ", "570", std::string(48, '0')).str(637));
  // The steeplechase (track code 51) on 不 (going 4, soft): counted with turf on soft going.
  FixedLine e = horse("1105", "ミドリノモリ", "580", "000000000000001000000000000000000000000000000000");
  put_block(e, {"02", "30", "51", "4 2", "障害オープン", " 1 1", "3201", "600", "00018", " 1"});
  EXPECT_EQ(horses[4], e.str());
}

TEST(HandMadeTables, AsASeasonTheResultsAreADayOfTheirOwn) {
  test::TempFolder folder;
  Imported result = import(folder, "season", true);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> cards = lines(test::read_file(folder / "season" / "R2401066.JRA"));
  ASSERT_EQ(cards.size(), 2u);
  // 3歳 of 2024 is the old 4歳 (code 12), class code second; dirt right-handed 24; three entered.
  EXPECT_EQ(cards[0], FixedLine()
                          .put(1, "062411")
                          .put(7, "01")
                          .put(9, "0106")
                          .put(14, "1005")
                          .put(18, sjis("３歳未勝利"))
                          .put(81, "12")
                          .put(87, "   703      ")
                          .put(99, "1200")
                          .put(103, "24")
                          .put(106, "03")
                          .str(107));
  // 障害3歳以上 is the old 障害4才以上 (code 18).
  EXPECT_EQ(cards[1], FixedLine()
                          .put(1, "062411")
                          .put(7, "02")
                          .put(9, "0106")
                          .put(14, "1040")
                          .put(18, sjis("障害オープン"))
                          .put(81, "18")
                          .put(87, "   999      ")
                          .put(99, "3000")
                          .put(103, "51")
                          .put(106, "02")
                          .str(107));
  const std::vector<std::string> horses = lines(test::read_file(folder / "season" / "H2401066.JRA"));
  ASSERT_EQ(horses.size(), 5u);
  // Blanks up to the first past-race block.
  EXPECT_EQ(horses[0], horse("0101", "アカイイト", "560", std::string(48, '0')).str(637));
  EXPECT_EQ(horses[4], horse("0202", "クロイウマ", "600", std::string(48, '0')).str(637));
  EXPECT_TRUE(fs::exists(folder / "season" / "R2401076.JRA"));
}

}  // namespace
}  // namespace pavu::import
