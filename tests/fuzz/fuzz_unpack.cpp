// The converter's unpacking and filing of arbitrary archive bytes in a working directory of its own.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "common/text_file.h"
#include "converter/archive_filing.h"
#include "converter/console_memory.h"
#include "finding.h"
#include "fuzz_targets.h"
#include "scratch_folder.h"

namespace pavu::fuzz {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kArchive = "9612155.LZH";
constexpr std::string_view kRaceCards = "R9612155.JRA", kHorseRecords = "H9612155.JRA";
// Another meeting day's pair, which filing this archive must leave alone.
constexpr std::string_view kOtherDay = "R9701055.JRA";
constexpr std::string_view kOldCards = "old race cards\r\n", kOldHorses = "old horse records\r\n",
                           kOtherCards = "another day\r\n";

std::string content(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void put(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

}  // namespace

int fuzz_unpack(const std::uint8_t* data, std::size_t size) {
  // The working directory stands alone in its parent, so anything written beside it or above it shows.
  static const fs::path parent = scratch_folder("unpack");
  static const fs::path work = parent / "work";
  static const fs::path root = parent.parent_path().parent_path();
  static const std::set<std::string> root_names = [] {
    fs::create_directories(work);
    return names_in(root);
  }();

  fs::remove_all(work);
  fs::create_directories(work);
  const std::string archive(reinterpret_cast<const char*>(data), size);
  put(work / kArchive, archive);
  put(work / kRaceCards, kOldCards);
  put(work / kHorseRecords, kOldHorses);
  put(work / kOtherDay, kOtherCards);
  const fs::path cwd = fs::current_path();

  kalvo::MemoryConsole console;
  kalvo::FilingResult result = kalvo::file_archive(console, work, kArchive);

  expect(fs::current_path() == cwd, "filing changed the current directory");
  expect(names_in(parent) == std::set<std::string>{"work"}, "a file appeared beside the working directory");
  expect(names_in(root) == root_names, "a file appeared above the working directory");
  expect(content(work / kArchive) == archive, "the archive itself was changed");
  expect(content(work / kOtherDay) == kOtherCards, "another day's filed file was changed");

  // What may stand in the working directory: the files put there, and the entries reported unpacked
  // under their last name part, each as long as its header declares.
  std::map<std::string, std::uint64_t> unpacked;
  std::uint64_t cards_length = 0, horses_length = 0;
  for (const kalvo::EntryReport& entry : result.entries) {
    std::string base = entry.shown_name.substr(entry.shown_name.rfind('/') + 1);
    if (entry.outcome == kalvo::EntryOutcome::unpacked) unpacked[os_path(base).filename().string()] = entry.length;
    if (entry.outcome == kalvo::EntryOutcome::race_cards) cards_length = entry.length;
    if (entry.outcome == kalvo::EntryOutcome::horse_records) horses_length = entry.length;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
    const std::string name = entry.path().filename().string();
    expect(entry.is_regular_file() && !entry.is_symlink(), "something other than a regular file was made: " + name);
    if (name == kArchive || name == kRaceCards || name == kHorseRecords || name == kOtherDay) continue;
    auto it = unpacked.find(name);
    expect(it != unpacked.end(), "a file that no entry was reported unpacked as: " + name);
    expect(fs::file_size(entry.path()) == it->second, "an unpacked file of another length than declared: " + name);
  }

  const bool both = result.race_cards == kalvo::DataFileState::unpacked &&
                    result.horse_records == kalvo::DataFileState::unpacked;
  expect(result.filed == (both && result.rename_failure.empty()), "filed does not follow from the two data files");
  if (result.filed) {
    expect(fs::file_size(work / kRaceCards) == cards_length && fs::file_size(work / kHorseRecords) == horses_length,
           "a filed data file is not the complete entry");
  } else {
    if (!result.race_cards_renamed) expect(content(work / kRaceCards) == kOldCards, "old race-card file lost");
    expect(content(work / kHorseRecords) == kOldHorses, "old horse-record file lost when the pair was not filed");
  }
  return 0;
}

}  // namespace pavu::fuzz
