// Finding archives, reading LZH entries and filing the data files, over the committed fixture archives
// (made once by tests/converter/fixtures/make_fixtures.py).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/sjis.h"
#include "common/text_file.h"
#include "converter/archive_filing.h"
#include "converter/filing_report.h"
#include "converter/archive_list.h"
#include "converter/console_memory.h"
#include "converter/entry_name.h"
#include "converter/lzh_reader.h"
#include "converter/work_folder.h"
#include "converter_fixtures.h"

namespace kalvo {
namespace {

namespace fs = std::filesystem;
using test::copy_fixture;
using test::fixtures;
using test::names_in;
using test::read_file;
using pavu::test::TempFolder;
using test::write_file;

TEST(ArchiveListTest, PatternTakesUpToSevenCharactersBeforeLzh) {
  struct Case {
    const char* name;
    bool matches;
  } cases[] = {
      {"9612155.LZH", true}, {"2405125.lzh", true}, {"2405125.Lzh", true}, {"TEST.LZH", true},
      {"1.lzh", true},       {"東京.lzh", true},    {"東京東京.lzh", false},  // eight Shift-JIS bytes
      {"24051250.lzh", false}, {".lzh", false},     {"a.b.lzh", false},   {"2405125.lzh.bak", false},
      {"2405125.lha", false}, {"2405125lzh", false},
  };
  for (const Case& c : cases) EXPECT_EQ(matches_archive_pattern(c.name), c.matches) << c.name;
}

TEST(ArchiveListTest, RegularFilesOnlyInDateOrder) {
  TempFolder dir;
  for (const char* name : {"9612155.LZH", "2412010.lzh", "TEST.LZH", "2405125.lzh", "notes.txt"})
    write_file(dir / name, "x");
  fs::create_directory(dir / "2501063.lzh");
  fs::create_symlink(dir / "notes.txt", dir / "2502014.lzh");
  fs::create_symlink(dir / "missing", dir / "2503015.lzh");
  EXPECT_EQ(find_archives(dir.path()),
            (std::vector<std::string>{"9612155.LZH", "2405125.lzh", "2412010.lzh", "2502014.lzh", "TEST.LZH"}));
  EXPECT_THROW(find_archives(dir / "absent"), pavu::FileError);
}

std::vector<ArchiveEntry> entries_of(const std::string& archive) {
  LzhReader reader(WorkFolder(fixtures()), archive);
  std::vector<ArchiveEntry> entries;
  while (auto entry = reader.next()) entries.push_back(*entry);
  return entries;
}

TEST(LzhReaderTest, NamesComeAsStoredWithTheirFolders) {
  std::vector<ArchiveEntry> level0 = entries_of("9612155.LZH");
  ASSERT_EQ(level0.size(), 2u);
  EXPECT_EQ(level0[0].shown_name(), "JRA#DEN1.DAT");  // the library would give it in lower case
  EXPECT_EQ(level0[0].length, 66u);
  EXPECT_EQ(entries_of("2405125.lzh")[2].shown_name(), "readme.txt");
  std::vector<ArchiveEntry> nested = entries_of("2501063.lzh");
  EXPECT_EQ(nested[1].name.parts, (std::vector<std::string>{"DATA", "JRA#UMAJ.DAT"}));

  std::vector<ArchiveEntry> hostile = entries_of("2504015.lzh");
  ASSERT_EQ(hostile.size(), 10u);
  EXPECT_EQ(hostile[0].name.parts, (std::vector<std::string>{"..", "escape0.txt"}));
  EXPECT_EQ(hostile[1].name.parts, (std::vector<std::string>{"..", "escape2.txt"}));
  EXPECT_TRUE(hostile[2].name.absolute);
  EXPECT_EQ(hostile[2].shown_name(), "/tmp/kalvo14-absolute-probe.txt");
  EXPECT_EQ(hostile[3].kind, EntryKind::link);
  EXPECT_EQ(hostile[3].shown_name(), "JRA#DEN1.DAT");
  EXPECT_EQ(hostile[4].kind, EntryKind::special);
  EXPECT_EQ(hostile[5].shown_name(), "TMP");
  EXPECT_EQ(hostile[7].kind, EntryKind::folder);
}

TEST(LzhReaderTest, AnythingButAnArchiveHasNoEntries) {
  EXPECT_TRUE(entries_of("2503035.lzh").empty());  // a web page
  EXPECT_TRUE(entries_of("2503045.lzh").empty());  // an empty file
  EXPECT_THROW(LzhReader(WorkFolder(fixtures()), "0000000.lzh"), pavu::FileError);
}

TEST(LzhReaderTest, OpensTheSystemsNameAsTheDirectoryGivesIt) {
  // The Shift-JIS bytes of 東京 as a system name, beside a file whose UTF-8 name spells the same
  // text: the reader opens the first, not the name it would get through Shift-JIS and back.
  TempFolder dir;
  const std::string raw = "\x93\x8c\x8b\x9e.lzh";
  fs::copy_file(fixtures() / "9612155.LZH", dir / raw);
  write_file(dir / pavu::sjis_to_utf8(raw), "not a race-data archive");
  LzhReader reader(WorkFolder(dir.path()), raw);
  std::optional<ArchiveEntry> first = reader.next();
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->shown_name(), "JRA#DEN1.DAT");
}

TEST(LzhReaderTest, Crc16OfTheCheckString) {
  const std::string check = "123456789";
  EXPECT_EQ(update_crc16(0, reinterpret_cast<const unsigned char*>(check.data()), check.size()), 0xBB3D);
}

ArchiveEntry entry_named(std::vector<std::string> parts, EntryKind kind = EntryKind::regular, bool absolute = false) {
  ArchiveEntry entry;
  entry.name.reading = NameReading::sjis;
  entry.name.parts = std::move(parts);
  if (!entry.name.parts.empty()) entry.name.system_last = pavu::sjis_to_utf8(entry.name.parts.back());
  entry.kind = kind;
  entry.name.absolute = absolute;
  return entry;
}

TEST(PlanEntryTest, DataFilesOtherFilesAndSkips) {
  struct Case {
    ArchiveEntry entry;
    EntryOutcome outcome;
  } cases[] = {
      {entry_named({"JRA#DEN1.DAT"}), EntryOutcome::race_cards},
      {entry_named({"jra#umaj.dat"}), EntryOutcome::horse_records},
      {entry_named({"DATA", "Jra#Den1.Dat"}), EntryOutcome::race_cards},
      {entry_named({"readme.txt"}), EntryOutcome::unpacked},
      {entry_named({pavu::sjis("予想表.txt")}), EntryOutcome::unpacked},
      {entry_named({"..", "JRA#DEN1.DAT"}), EntryOutcome::skipped_outside},
      {entry_named({"a", "..", "b"}), EntryOutcome::skipped_outside},
      {entry_named({"etc", "passwd"}, EntryKind::regular, true), EntryOutcome::skipped_outside},
      {entry_named({"DATA", "JRA#DEN1.DAT"}, EntryKind::regular, true), EntryOutcome::race_cards},  // \DATA\…
      {entry_named({"C:", "DATA", "JRA#UMAJ.DAT"}, EntryKind::regular, true), EntryOutcome::horse_records},
      {entry_named({"JRA#DEN1.DAT"}, EntryKind::link), EntryOutcome::skipped_link},
      {entry_named({"SUB"}, EntryKind::folder), EntryOutcome::skipped_folder},
      {entry_named({"dev"}, EntryKind::special), EntryOutcome::skipped_special},
      {entry_named({}), EntryOutcome::skipped_no_name},
      {entry_named({"bad\nname"}), EntryOutcome::skipped_no_name},
      {entry_named({"TMP"}), EntryOutcome::skipped_reserved},
      {entry_named({"ooo.tmp"}), EntryOutcome::skipped_reserved},
      {entry_named({"9612155.lzh"}), EntryOutcome::skipped_reserved},
      {entry_named({"r2405125.jra"}), EntryOutcome::skipped_reserved},
      {entry_named({"H2405125.JRA"}), EntryOutcome::skipped_reserved},
      // Another day's filed name would replace that day's data.
      {entry_named({"R9612155.JRA"}), EntryOutcome::skipped_reserved},
      {entry_named({"h9701055.jra"}), EntryOutcome::skipped_reserved},
      {entry_named({"R9613155.JRA"}), EntryOutcome::unpacked},  // no meeting code: an ordinary file
      {entry_named({".kalvo14-1-1"}), EntryOutcome::skipped_reserved},
  };
  for (const Case& c : cases) {
    EntryPlan plan = plan_entry(c.entry);
    EXPECT_EQ(plan.outcome, c.outcome) << c.entry.shown_name();
  }
}

// A working directory inside a directory of its own, so that a test can see nothing was written
// beside it.
struct Workspace {
  TempFolder base;
  fs::path work = base / "work";
  Workspace() { fs::create_directory(work); }
};

std::string data_of(const std::string& code, const std::string& file) {
  return read_file(fixtures() / "data" / code / file);
}

// An archive filed over an old pair of its day that it must not replace: the old pair must stand as it
// was and nothing of the archive may stay behind; the result and the screen are kept for the test's own
// checks.
struct RefusedFiling {
  explicit RefusedFiling(const char* archive) : code(std::string(archive).substr(0, 7)) {
    copy_fixture(archive, ws.work);
    write_file(ws.work / ("R" + code + ".JRA"), "old race cards");
    write_file(ws.work / ("H" + code + ".JRA"), "old horse records");
    result = file_archive_shown(console, WorkFolder(ws.work), archive);
    EXPECT_FALSE(result.filed);
    EXPECT_EQ(read_file(ws.work / ("R" + code + ".JRA")), "old race cards");
    EXPECT_EQ(read_file(ws.work / ("H" + code + ".JRA")), "old horse records");
    EXPECT_EQ(names_in(ws.work), (std::set<std::string>{archive, "R" + code + ".JRA", "H" + code + ".JRA"}));
  }
  Workspace ws;
  std::string code;
  MemoryConsole console;
  FilingResult result;
};

TEST(FileArchiveTest, EveryMethodAndHeaderLevelFilesBothDataFiles) {
  struct Case {
    const char* archive;
    std::set<std::string> others;  // files besides the archive and the filed pair
  } cases[] = {
      {"9612155.LZH", {}},                // level 0, -lh5-, upper-case names
      {"2405125.lzh", {"readme.txt"}},    // level 1, -lh6-, lower-case names, a note beside them
      {"2412010.lzh", {}},                // level 2, -lh7-
      {"2501063.lzh", {}},                // level 2, stored -lh0-, under a folder name
      {"2611015.lzh", {}},                // level 2 of OS-9/68k: header sizes two bytes short
      {"2612015.lzh", {}},                // self-extracting: a program before the first header
      {"2701015.lzh", {}},                // the data files under DOS paths, one with a drive
  };
  for (const Case& c : cases) {
    Workspace ws;
    copy_fixture(c.archive, ws.work);
    MemoryConsole console;
    FilingResult result = file_archive_shown(console, WorkFolder(ws.work), c.archive);
    const std::string code = std::string(c.archive).substr(0, 7);
    EXPECT_TRUE(result.filed) << c.archive;
    EXPECT_EQ(read_file(ws.work / ("R" + code + ".JRA")), data_of(code, "JRA#DEN1.DAT")) << c.archive;
    EXPECT_EQ(read_file(ws.work / ("H" + code + ".JRA")), data_of(code, "JRA#UMAJ.DAT")) << c.archive;
    std::set<std::string> expected = c.others;
    expected.insert({c.archive, "R" + code + ".JRA", "H" + code + ".JRA"});
    EXPECT_EQ(names_in(ws.work), expected) << c.archive;
    for (const std::string& other : c.others)
      EXPECT_EQ(read_file(ws.work / other), data_of(code, other)) << c.archive;
    EXPECT_EQ(names_in(ws.base.path()), std::set<std::string>{"work"});

    EXPECT_EQ(console.text(5, 24, 28), pavu::sjis("     リネーム終了しました 　"));
    EXPECT_EQ(console.cell(5, 29).colour, text_colour::red);
    EXPECT_NE(console.row_utf8(6).find("66  展開しました"), std::string::npos) << console.row_utf8(6);
  }
}

TEST(FileArchiveTest, FilingAgainReplacesThePairAndLeavesOtherDays) {
  Workspace ws;
  copy_fixture("9612155.LZH", ws.work);
  write_file(ws.work / "R9612155.JRA", "old race cards");
  write_file(ws.work / "H9612155.JRA", "old horse records");
  write_file(ws.work / "R2405125.JRA", "another day");
  write_file(ws.work / "H2405125.JRA", "another day's horses");
  MemoryConsole console;
  ASSERT_TRUE(file_archive_shown(console, WorkFolder(ws.work), "9612155.LZH").filed);
  ASSERT_TRUE(file_archive_shown(console, WorkFolder(ws.work), "9612155.LZH").filed);
  EXPECT_EQ(read_file(ws.work / "R9612155.JRA"), data_of("9612155", "JRA#DEN1.DAT"));
  EXPECT_EQ(read_file(ws.work / "H9612155.JRA"), data_of("9612155", "JRA#UMAJ.DAT"));
  EXPECT_EQ(read_file(ws.work / "R2405125.JRA"), "another day");
  EXPECT_EQ(read_file(ws.work / "H2405125.JRA"), "another day's horses");
}

TEST(FileArchiveTest, BadArchiveKeepsTheOldPairAndLeavesNothingBehind) {
  struct Case {
    const char* archive;
    DataFileState race_cards, horse_records;
    std::vector<std::string> said;  // the lines of the report after its headline, each with its true reason
  } cases[] = {
      {"2502014.lzh", DataFileState::unpacked, DataFileState::missing,
       {"JRA#DEN1.DAT は正しく読めましたが、JRA#UMAJ.DAT が使えないので捨てました。", "JRA#UMAJ.DAT がありません。"}},
      {"2503015.lzh", DataFileState::unpacked, DataFileState::damaged,
       {"書庫が途中で切れています（2 番目の項目のデータの中）。",
        "JRA#DEN1.DAT は正しく読めましたが、JRA#UMAJ.DAT が使えないので捨てました。",
        "JRA#UMAJ.DAT が壊れています（長さが違います）。"}},
      {"2503025.lzh", DataFileState::damaged, DataFileState::unpacked,
       {"JRA#DEN1.DAT が壊れています（CRC が違います）。",
        "JRA#UMAJ.DAT は正しく読めましたが、JRA#DEN1.DAT が使えないので捨てました。"}},
      {"2503035.lzh", DataFileState::missing, DataFileState::missing, {"LZH 書庫ではありません。"}},
      {"2503045.lzh", DataFileState::missing, DataFileState::missing, {"LZH 書庫ではありません（空のファイルです）。"}},
      {"2503055.lzh", DataFileState::damaged, DataFileState::unpacked,
       {"JRA#DEN1.DAT は上限の 64 MiB を超えています。",
        "JRA#UMAJ.DAT は正しく読めましたが、JRA#DEN1.DAT が使えないので捨てました。"}},
      {"2504025.lzh", DataFileState::missing, DataFileState::missing,
       {"JRA#DEN1.DAT がありません。", "JRA#UMAJ.DAT がありません。"}},
      {"2702015.lzh", DataFileState::empty, DataFileState::unpacked,
       {"JRA#DEN1.DAT が空です（0 バイト）。",
        "JRA#UMAJ.DAT は正しく読めましたが、JRA#DEN1.DAT が使えないので捨てました。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    RefusedFiling filing(c.archive);
    auto& [ws, code, console, result] = filing;
    EXPECT_EQ(result.race_cards, c.race_cards);
    EXPECT_EQ(result.horse_records, c.horse_records);
    EXPECT_EQ(names_in(ws.base.path()), std::set<std::string>{"work"});

    // The report names the archive and what is wrong, below the entries, and rings the bell.
    int row = 6 + static_cast<int>(result.entries.size());
    EXPECT_EQ(console.row_utf8(row), "書庫 " + std::string(c.archive) + " の出馬表と競走馬のファイルを登録できません:");
    for (const std::string& line : c.said) EXPECT_EQ(console.row_utf8(++row), "  " + line);
    EXPECT_EQ(console.row_utf8(++row), "  R" + code + ".JRA と H" + code + ".JRA は元のままです。");
    EXPECT_EQ(console.cell(row, 3).colour, text_colour::white);
    EXPECT_EQ(console.bells(), 1);
    EXPECT_EQ(console.text(5, 24, 28), pavu::sjis("　　　　　解凍中です　　　　"));
    // Nothing of a refused archive is shown as unpacked: what was read soundly was thrown away.
    for (const EntryReport& entry : result.entries) {
      EXPECT_NE(entry.outcome, EntryOutcome::race_cards) << entry.shown_name;
      EXPECT_NE(entry.outcome, EntryOutcome::horse_records) << entry.shown_name;
      EXPECT_NE(entry.outcome, EntryOutcome::unpacked) << entry.shown_name;
    }
  }
}

TEST(FileArchiveTest, HostileEntriesAreSkippedAndShownAndTheDataFilesStillFiled) {
  const fs::path absolute_probe = "/tmp/kalvo14-absolute-probe.txt";
  fs::remove(absolute_probe);
  Workspace ws;
  copy_fixture("2504015.lzh", ws.work);
  MemoryConsole console;
  FilingResult result = file_archive_shown(console, WorkFolder(ws.work), "2504015.lzh");
  EXPECT_TRUE(result.filed);
  EXPECT_EQ(read_file(ws.work / "R2504015.JRA"), data_of("2504015", "JRA#DEN1.DAT"));
  EXPECT_EQ(names_in(ws.work), (std::set<std::string>{"2504015.lzh", "R2504015.JRA", "H2504015.JRA"}));
  EXPECT_EQ(names_in(ws.base.path()), std::set<std::string>{"work"});
  EXPECT_FALSE(fs::exists(absolute_probe));

  std::vector<EntryOutcome> outcomes;
  for (const EntryReport& report : result.entries) outcomes.push_back(report.outcome);
  EXPECT_EQ(outcomes, (std::vector<EntryOutcome>{
                          EntryOutcome::skipped_outside, EntryOutcome::skipped_outside, EntryOutcome::skipped_outside,
                          EntryOutcome::skipped_link, EntryOutcome::skipped_special, EntryOutcome::skipped_reserved,
                          EntryOutcome::skipped_reserved, EntryOutcome::skipped_folder, EntryOutcome::race_cards,
                          EntryOutcome::horse_records}));
  EXPECT_EQ(console.row_utf8(6), "  ../escape0.txt                        37  取り出しません（作業フォルダの外）");
  EXPECT_EQ(console.row_utf8(9), "  JRA#DEN1.DAT                           0  取り出しません（リンク）");
  EXPECT_EQ(console.cell(9, 3).colour, text_colour::yellow);
  EXPECT_EQ(console.cell(14, 3).colour, text_colour::green);
}

TEST(FileArchiveTest, LinksStandingInTheWorkingDirectoryAreReplacedNotFollowed) {
  Workspace ws;
  copy_fixture("2405125.lzh", ws.work);
  const fs::path outside_note = ws.base / "note-outside.txt", outside_cards = ws.base / "cards-outside.txt";
  write_file(outside_note, "must stay");
  write_file(outside_cards, "must stay too");
  fs::create_symlink(outside_note, ws.work / "readme.txt");
  fs::create_symlink(outside_cards, ws.work / "R2405125.JRA");
  MemoryConsole console;
  FilingResult result = file_archive_shown(console, WorkFolder(ws.work), "2405125.lzh");
  EXPECT_TRUE(result.filed);
  EXPECT_EQ(read_file(outside_note), "must stay");
  EXPECT_EQ(read_file(outside_cards), "must stay too");
  // Another entry never takes a name that stands, a link included; the filed name is replaced.
  EXPECT_TRUE(fs::is_symlink(ws.work / "readme.txt"));
  EXPECT_EQ(result.entries[2].outcome, EntryOutcome::skipped_existing);
  EXPECT_FALSE(fs::is_symlink(ws.work / "R2405125.JRA"));
  EXPECT_EQ(read_file(ws.work / "R2405125.JRA"), data_of("2405125", "JRA#DEN1.DAT"));
}

TEST(FileArchiveTest, NamesThatCannotBeWrittenAreReported) {
  Workspace ws;
  copy_fixture("2405125.lzh", ws.work);
  write_file(ws.work / "H2405125.JRA", "old horse records");
  // Folders that are not empty cannot be replaced by a file.
  fs::create_directories(ws.work / "readme.txt" / "inside");
  fs::create_directories(ws.work / "R2405125.JRA" / "inside");
  MemoryConsole console;
  FilingResult result = file_archive_shown(console, WorkFolder(ws.work), "2405125.lzh");
  EXPECT_FALSE(result.filed);
  EXPECT_EQ(result.entries[2].outcome, EntryOutcome::skipped_existing);
  EXPECT_FALSE(result.rename_failure.empty());
  EXPECT_EQ(read_file(ws.work / "H2405125.JRA"), "old horse records");
  EXPECT_EQ(names_in(ws.work), (std::set<std::string>{"2405125.lzh", "readme.txt", "R2405125.JRA", "H2405125.JRA"}));
  EXPECT_NE(console.row_utf8(10).find("R2405125.JRA にできません"), std::string::npos) << console.row_utf8(10);
}

// When the horse records cannot take their name, the race-card file just filed gives way to the old
// one again (or goes when there was none): the pair is replaced whole or not at all.
TEST(FileArchiveTest, PairIsReplacedWholeOrNotAtAll) {
  for (bool old_cards : {true, false}) {
    SCOPED_TRACE(old_cards ? "an old race-card file" : "no race-card file yet");
    Workspace ws;
    copy_fixture("9612155.LZH", ws.work);
    if (old_cards) write_file(ws.work / "R9612155.JRA", "old race cards");
    fs::create_directories(ws.work / "H9612155.JRA" / "inside");
    MemoryConsole console;
    FilingResult result = file_archive_shown(console, WorkFolder(ws.work), "9612155.LZH");
    EXPECT_FALSE(result.filed);
    EXPECT_FALSE(result.race_cards_renamed);
    if (old_cards) {
      EXPECT_EQ(read_file(ws.work / "R9612155.JRA"), "old race cards");
    } else {
      EXPECT_FALSE(fs::exists(ws.work / "R9612155.JRA"));
    }
    EXPECT_TRUE(fs::is_directory(ws.work / "H9612155.JRA" / "inside"));
    EXPECT_NE(console.row_utf8(9).find("H9612155.JRA にできません"), std::string::npos) << console.row_utf8(9);
    EXPECT_EQ(console.row_utf8(10), "  R9612155.JRA と H9612155.JRA は元のままです。");
    EXPECT_FALSE(fs::exists(ws.work / ".kalvo14-unpacking"));
  }
}

TEST(FileArchiveTest, MissingArchiveIsReportedByName) {
  Workspace ws;
  MemoryConsole console;
  FilingResult result = file_archive_shown(console, WorkFolder(ws.work), "2405125.lzh");
  EXPECT_FALSE(result.filed);
  EXPECT_FALSE(result.open_failure.empty());
  EXPECT_EQ(console.row_utf8(6), "書庫 2405125.lzh の出馬表と競走馬のファイルを登録できません:");
  EXPECT_EQ(console.row_utf8(7).rfind("  書庫を開けません（", 0), 0u) << console.row_utf8(7);
}

}  // namespace
}  // namespace kalvo

namespace kalvo {
namespace {

// Names whose bytes lead elsewhere or drive the terminal: only plain files directly in the working
// directory, a user's files and what a link points at stay as they were.
TEST(FileArchiveTest, NamesAreOneCheckedComponentAndNeverReplaceAUsersFile) {
  Workspace ws;
  copy_fixture("2601015.lzh", ws.work);
  fs::create_directory(ws.work / "古い");
  write_file(ws.work / "古い" / "keep.txt", "the user's keep.txt in a folder");
  write_file(ws.work / "keep.txt", "the user's keep.txt");
  fs::create_directory(ws.base / "elsewhere");
  fs::create_directory_symlink(ws.base / "elsewhere", ws.work / "あ");
  MemoryConsole console;
  FilingResult result = file_archive_shown(console, WorkFolder(ws.work), "2601015.lzh");
  EXPECT_TRUE(result.filed);
  std::vector<EntryOutcome> outcomes;
  for (const EntryReport& report : result.entries) outcomes.push_back(report.outcome);
  EXPECT_EQ(outcomes, (std::vector<EntryOutcome>{
                          EntryOutcome::skipped_existing,  // 古い/keep.txt: read as UTF-8, filed as keep.txt
                          EntryOutcome::unpacked,          // あ/evil.txt: as evil.txt, not through the link
                          EntryOutcome::unpacked,          // 予想表.txt: its 5C byte is part of 表
                          EntryOutcome::skipped_no_name,   // C1 controls
                          EntryOutcome::skipped_no_name,   // a right-to-left override
                          EntryOutcome::skipped_no_name,   // neither Shift-JIS nor UTF-8
                          EntryOutcome::race_cards, EntryOutcome::horse_records}));
  EXPECT_EQ(read_file(ws.work / "keep.txt"), "the user's keep.txt");
  EXPECT_EQ(read_file(ws.work / "古い" / "keep.txt"), "the user's keep.txt in a folder");
  EXPECT_TRUE(fs::is_empty(ws.base / "elsewhere"));
  EXPECT_EQ(read_file(ws.work / "evil.txt"), "through a link\r\n");
  EXPECT_EQ(read_file(ws.work / "予想表.txt"), "sjis name\r\n");
  EXPECT_EQ(names_in(ws.work), (std::set<std::string>{"2601015.lzh", "R2601015.JRA", "H2601015.JRA", "keep.txt",
                                                      "古い", "あ", "evil.txt", "予想表.txt"}));
  EXPECT_EQ(console.row_utf8(6).rfind("  古い/keep.txt ", 0), 0u);
  EXPECT_NE(console.row_utf8(6).find("取り出しません（同名のファイルあり）"), std::string::npos);
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) EXPECT_GE(console.cell(row, column).byte, 0x20);
}

// Damage anywhere refuses the whole archive with its true reason; nothing of it stays behind.
TEST(FileArchiveTest, DamageAfterASoundPairRefusesTheWholeArchive) {
  struct Case {
    const char* archive;
    ArchiveProblem problem;
    const char* said;  // the report line after the headline
  } cases[] = {
      {"2602015.lzh", ArchiveProblem::none, "JRA#DEN1.DAT は正しく読めましたが、書庫を登録しないので捨てました。"},
      {"2603015.lzh", ArchiveProblem::cut_in_header, "書庫が途中で切れています（3 番目の項目の見出しの中、"},
      {"2604015.lzh", ArchiveProblem::damaged_header, "書庫の 3 番目の項目の見出しが壊れています（213 バイト目から）。"},
      {"2605015.lzh", ArchiveProblem::no_header, "書庫の 3 番目の見出しがあるべき 213 バイト目に見出しがありません。"},
      {"2606015.lzh", ArchiveProblem::damaged_header, "書庫の 3 番目の項目の見出しが壊れています（165 バイト目から）。"},
      {"2608015.lzh", ArchiveProblem::none, "JRA#DEN1.DAT は展開できません（圧縮方式 -lhz- を知りません）。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    RefusedFiling filing(c.archive);
    EXPECT_EQ(filing.result.problem, c.problem);
    const int row = 6 + static_cast<int>(filing.result.entries.size());
    const std::string said = filing.console.row_utf8(row + 1);
    EXPECT_EQ(said.rfind("  " + std::string(c.said), 0), 0u) << said;
  }
}

// An archive that unpacks to more than the limit is refused as too large once the next entry would
// pass it, and what it had written is removed.
TEST(FileArchiveTest, ArchiveBeyondTheUnpackLimitIsRefusedAndLeavesNothing) {
  Workspace ws;
  copy_fixture("2607015.lzh", ws.work);
  MemoryConsole console;
  FilingResult result = file_archive_shown(console, WorkFolder(ws.work), "2607015.lzh", UnpackLimits{64u << 20, 1u << 20});
  EXPECT_FALSE(result.filed);
  EXPECT_EQ(result.problem, ArchiveProblem::too_large);
  EXPECT_EQ(result.problem_entry, 5u);  // the pair and two entries of 400 KB fit
  EXPECT_EQ(names_in(ws.work), std::set<std::string>{"2607015.lzh"});
  const int row = 6 + static_cast<int>(result.entries.size());
  EXPECT_EQ(console.row_utf8(row + 1), "  書庫が大きすぎます（展開すると 1 MiB の上限を超えます）。");
  // Within the limit the same archive is sound.
  EXPECT_TRUE(file_archive_shown(console, WorkFolder(ws.work), "2607015.lzh").filed);
}

TEST(FileArchiveTest, MacintoshArchiveWithMacBinaryHeadersIsFiled) {
  Workspace ws;
  copy_fixture("2609015.lzh", ws.work);
  MemoryConsole console;
  FilingResult result = file_archive_shown(console, WorkFolder(ws.work), "2609015.lzh");
  EXPECT_TRUE(result.filed);
  EXPECT_EQ(read_file(ws.work / "R2609015.JRA"), data_of("2609015", "JRA#DEN1.DAT"));
  EXPECT_EQ(read_file(ws.work / "H2609015.JRA"), data_of("2609015", "JRA#UMAJ.DAT"));
}

// With thirty entries before the damaged one, the report still stands whole on the screen; the first
// entries give way.
TEST(FileArchiveTest, FailureReportOfAManyEntryArchiveStaysReadable) {
  Workspace ws;
  copy_fixture("2610015.lzh", ws.work);
  MemoryConsole console;
  FilingResult result = file_archive_shown(console, WorkFolder(ws.work), "2610015.lzh");
  EXPECT_FALSE(result.filed);
  EXPECT_EQ(console.row_utf8(22), "書庫 2610015.lzh の出馬表と競走馬のファイルを登録できません:");
  EXPECT_EQ(console.row_utf8(23), "  JRA#DEN1.DAT は正しく読めましたが、JRA#UMAJ.DAT が使えないので捨てました。");
  EXPECT_EQ(console.row_utf8(24), "  JRA#UMAJ.DAT が壊れています（CRC が違います）。");
  EXPECT_EQ(console.row_utf8(25), "  R2610015.JRA と H2610015.JRA は元のままです。");
  EXPECT_NE(console.row_utf8(21).find("JRA#UMAJ.DAT"), std::string::npos) << console.row_utf8(21);
  EXPECT_NE(console.row_utf8(20).find("JRA#DEN1.DAT"), std::string::npos) << console.row_utf8(20);
  EXPECT_NE(console.row_utf8(20).find("捨てました"), std::string::npos) << console.row_utf8(20);
  EXPECT_EQ(names_in(ws.work), std::set<std::string>{"2610015.lzh"});
}

TEST(FileArchiveTest, ArchiveThatIsNoRegularFileIsReportedWithoutWaiting) {
  Workspace ws;
  ASSERT_EQ(::mkfifo((ws.work / "2405125.lzh").c_str(), 0600), 0);
  MemoryConsole console;
  FilingResult result = file_archive_shown(console, WorkFolder(ws.work), "2405125.lzh");
  EXPECT_FALSE(result.filed);
  EXPECT_EQ(console.row_utf8(7), "  書庫を開けません（普通のファイルではありません）。");
}

}  // namespace
}  // namespace kalvo

namespace kalvo {
namespace {

TEST(StoredNameTest, ReadAsShiftJisOrUtf8AndSplitByThatReading) {
  struct Case {
    std::string folder, name;
    NameReading reading;
    std::vector<std::string> parts;  // UTF-8 for readability
    bool usable;                     // the last part makes a usable file name
  } cases[] = {
      {"", pavu::sjis("予想表.txt"), NameReading::sjis, {"予想表.txt"}, true},  // 95 5C: no separator
      {"", "古い/keep.txt", NameReading::utf8, {"古い", "keep.txt"}, true},
      {"DATA\xff", "JRA#DEN1.DAT", NameReading::sjis, {"DATA", "JRA#DEN1.DAT"}, true},
      {"", "a\\b\\c.txt", NameReading::sjis, {"a", "b", "c.txt"}, true},
      // C1 and C0 controls: C2 9B 5D is also valid Shift-JIS, so it is read so, and the BEL still shows.
      {"", "\xc2\x9b]0;x\x07.txt", NameReading::sjis, {}, false},
      {"", "\xc2\x85.txt", NameReading::utf8, {}, false},  // U+0085 alone: 85 2E is no Shift-JIS
      {"", "\xe3\x81\x84 \xe2\x80\xaetxt.exe", NameReading::utf8, {}, false},  // right-to-left override
      {"", "ok\x85.txt", NameReading::unusable, {"ok?.txt"}, false},
      {"", "..", NameReading::sjis, {".."}, false},
      {"", "한글.txt", NameReading::utf8, {"??.txt"}, true},  // kept under its UTF-8 name, shown with "?"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoredName stored = read_stored_name(c.folder, c.name);
    EXPECT_EQ(stored.reading, c.reading);
    if (!c.parts.empty()) {
      std::vector<std::string> parts;
      for (const std::string& part : stored.parts) parts.push_back(pavu::sjis_to_utf8(part));
      EXPECT_EQ(parts, c.parts);
    }
    EXPECT_EQ(is_usable_file_name(stored.system_last), c.usable) << stored.system_last;
  }
}

}  // namespace
}  // namespace kalvo
