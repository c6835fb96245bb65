// The converter's unpacking and filing of arbitrary archive bytes in a working directory of its own,
// among files of a user's: after every input the only files created or changed are plain files
// directly in the working directory, nothing was written through a link, and no file that stood there
// before changed, except the meeting day's filed pair, replaced whole by a complete new pair or not at all.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "common/text_file.h"
#include "converter/archive_filing.h"
#include "converter/filing_report.h"
#include "converter/console_memory.h"
#include "converter/work_folder.h"
#include "finding.h"
#include "fuzz_targets.h"
#include "scratch_folder.h"
#include "tests/support/temp_folder.h"

namespace pavu::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kArchive = "9612155.LZH";
constexpr std::string_view kRaceCards = "R9612155.JRA", kHorseRecords = "H9612155.JRA";

// What stands under one path: its kind and content (a link's target, a file's bytes).
struct Standing {
  char kind = '?';
  std::string content;
  bool operator==(const Standing&) const = default;
};

std::string content(const fs::path& path) {
  return test::read_file(path);
}

void put(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// Every path under root (not following links), with what stands there.
std::map<std::string, Standing> snapshot(const fs::path& root) {
  std::map<std::string, Standing> all;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    Standing s;
    struct stat status {};
    ::lstat(path.c_str(), &status);
    if (S_ISLNK(status.st_mode)) {
      s.kind = 'l';
      s.content = fs::read_symlink(path).string();
    } else if (S_ISDIR(status.st_mode)) {
      s.kind = 'd';
    } else if (S_ISREG(status.st_mode)) {
      s.kind = 'f';
      s.content = content(path);
    }
    all[fs::relative(path, root).string()] = s;
  }
  return all;
}

// The working directory as a user left it: the archive, the day's old pair and another day's file,
// the user's own files (some with names that archives hold), a folder, and links to a folder and a
// file outside.
void set_up(const fs::path& parent, const fs::path& work, const std::string& archive) {
  fs::remove_all(parent);
  fs::create_directories(work);
  fs::create_directories(parent / "outside");
  put(parent / "outside" / "target.txt", "outside file\n");
  put(work / kArchive, archive);
  put(work / kRaceCards, "old race cards\r\n");
  put(work / kHorseRecords, "old horse records\r\n");
  put(work / "R9701055.JRA", "another day\r\n");
  for (const char* name : {"readme.txt", "keep.txt", "tmp", "ooo.tmp", "TMP", "a.txt", "JRA#DEN1.DAT"})
    put(work / name, std::string("the user's ") + name + "\n");
  fs::create_directories(work / "古い");
  put(work / "古い" / "keep.txt", "the user's keep.txt in a folder\n");
  fs::create_directory_symlink(parent / "outside", work / "あ");
  fs::create_directory_symlink(parent / "outside", work / "sub");
  fs::create_symlink(parent / "outside" / "target.txt", work / "link.txt");
}

}  // namespace

int fuzz_unpack(const std::uint8_t* data, std::size_t size) {
  static const fs::path parent = scratch_folder("unpack");
  static const fs::path work = parent / "work";
  const std::string archive(reinterpret_cast<const char*>(data), size);
  set_up(parent, work, archive);
  const std::map<std::string, Standing> before = snapshot(parent);
  const fs::path cwd = fs::current_path();

  kalvo::FilingResult result;
  {
    kalvo::WorkFolder folder(work);
    kalvo::MemoryConsole console;
    result = kalvo::file_archive_shown(console, folder, kArchive);
  }
  expect(fs::current_path() == cwd, "filing changed the current directory");

  const std::map<std::string, Standing> after = snapshot(parent);
  const std::string cards = (fs::path("work") / kRaceCards).string(), horses = (fs::path("work") / kHorseRecords).string();
  for (const auto& [path, standing] : before) {
    auto it = after.find(path);
    expect(it != after.end(), "a file that stood there was removed: " + path);
    if (path == cards || path == horses) continue;
    expect(it->second == standing, "a file that stood there was changed: " + path);
  }
  std::uint64_t cards_length = 0, horses_length = 0;
  for (const kalvo::EntryReport& entry : result.entries) {
    if (entry.outcome == kalvo::EntryOutcome::race_cards) cards_length = entry.unpacked;
    if (entry.outcome == kalvo::EntryOutcome::horse_records) horses_length = entry.unpacked;
  }
  std::size_t unpacked = 0;
  for (const kalvo::EntryReport& entry : result.entries)
    if (entry.outcome == kalvo::EntryOutcome::unpacked) ++unpacked;
  std::size_t created = 0;
  for (const auto& [path, standing] : after) {
    if (before.count(path)) continue;
    ++created;
    const fs::path p(path);
    expect(p.parent_path() == "work", "a file was made outside the working directory itself: " + path);
    expect(standing.kind == 'f', "something other than a plain file was made: " + path);
  }
  expect(created <= unpacked, "files were made that no entry was reported unpacked as");
  if (!result.filed) expect(created == 0, "a refused archive left files behind");

  const bool both = result.race_cards == kalvo::DataFileState::unpacked &&
                    result.horse_records == kalvo::DataFileState::unpacked;
  if (result.filed) {
    expect(both && result.problem == kalvo::ArchiveProblem::none, "an archive that is not sound was filed");
    for (const kalvo::EntryReport& entry : result.entries)
      expect(entry.unpacked <= entry.length, "an entry unpacked to more than it declares: " + entry.shown_name);
    expect(after.at(cards).kind == 'f' && after.at(cards).content.size() == cards_length &&
               after.at(horses).kind == 'f' && after.at(horses).content.size() == horses_length,
           "a filed data file is not the complete entry");
  } else {
    if (!result.race_cards_renamed) expect(after.at(cards) == before.at(cards), "old race-card file lost");
    expect(after.at(horses) == before.at(horses), "old horse-record file lost when the pair was not filed");
  }
  return 0;
}

}  // namespace pavu::fuzz
